/*
 * Assembles the component tuples for panels, buttons and texts, filling in the shared look. Layout
 * stays with the caller: the passed node is kept, and only a zero border or, for buttons, default
 * alignment is replaced. Nothing is spawned here; the tuples go to spawn_bundle.
 */
#include "ui/theme/builders.hpp"

#include <numbers>

#include "ui/theme/palette.hpp"

namespace kestrune::ui::theme {

using namespace engine::ui;

namespace {

// A zero border counts as not set, so a caller cannot ask for a borderless panel by passing zero.
bool no_border(const Node& node) { return node.border == UiRect::all(Val::px(0)); }

using palette::bronze;

}  // namespace

ButtonColors button_colors(ButtonKind kind) {
  switch (kind) {
    case ButtonKind::Primary:
      return {Color::srgb(0.58f, 0.18f, 0.14f, 1), Color::srgb(0.36f, 0.10f, 0.08f, 1),
              palette::gold};
    case ButtonKind::Secondary:
      return {Color::srgb(0.21f, 0.18f, 0.15f, 1), Color::srgb(0.12f, 0.10f, 0.09f, 1), bronze};
    case ButtonKind::Ghost:
      // Leaves the switch for the fully transparent colours below, which also serve any value
      // outside the enum.
      break;
  }
  return {Color::srgb(0.18f, 0.15f, 0.12f, 0), Color::srgb(0.10f, 0.08f, 0.07f, 0), Color::transparent()};
}

BackgroundGradient vertical_gradient(Color top, Color bottom) {
  LinearGradient g;
  // Half a turn, so the stop at 0% lies at the top edge and the one at 100% at the bottom.
  g.angle = std::numbers::pi_v<float>;
  g.stops = {ColorStop{top, Val::percent(0), 0.5f}, ColorStop{bottom, Val::percent(100), 0.5f}};
  return BackgroundGradient{{Gradient(std::move(g))}};
}

PanelBundle panel(Node node) {
  if (no_border(node)) node.border = UiRect::all(Val::px(1.5f));
  return {std::move(node),
          BorderRadius::all(8),
          vertical_gradient(Color::srgb(0.13f, 0.11f, 0.10f, 0.94f), Color::srgb(0.07f, 0.06f, 0.055f, 0.96f)),
          BorderColor::all(bronze),
          BoxShadow{Color::srgb(0, 0, 0, 0.55f), {0, 4}, 0, 14},
          Interaction::None,
          BlocksWorldInput{}};
}

ButtonBundle button(UiAction action, ButtonKind kind, Node node) {
  // Ghost keeps its zero border, in line with its transparent border colour.
  if (no_border(node) && kind != ButtonKind::Ghost) node.border = UiRect::all(Val::px(1.5f));
  // Only Default is replaced, so an alignment the caller chose survives.
  if (node.align_items == AlignItems::Default) node.align_items = AlignItems::Center;
  if (node.justify_content == JustifyContent::Default) node.justify_content = JustifyContent::Center;
  const ButtonColors colors = button_colors(kind);
  // The values must follow the order of ButtonBundle's types. The kind is stored as a component
  // too, so the button's resting colours can be looked up again with button_colors.
  return {Interaction::None,
          FocusPolicy::Block,
          std::move(node),
          BorderRadius::all(6),
          std::move(action),
          kind,
          vertical_gradient(colors.top, colors.bottom),
          BorderColor::all(colors.border),
          UiTransform{},
          HoverScale{1.0f},
          BlocksWorldInput{}};
}

TextBundle text_bundle(std::string text, const FontHandle& font, float size, Color color) {
  return {Text{std::move(text)}, TextFont{font, size}, TextColor{color}};
}

}  // namespace kestrune::ui::theme
