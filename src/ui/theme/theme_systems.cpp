/*
 * Keeps the interface's scale, the pointer-over flag and the button looks in step with the window
 * and the pointer. Button feedback takes two stages: style_buttons turns an interaction into
 * colours and a HoverScale target through button_style, and animate_hover_scale then moves the
 * transform towards that target over the following frames. The systems write a value only when it
 * differs from the stored one, or by more than a small tolerance.
 */
#include "ui/theme/theme_systems.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kestrune::ui::theme {

using namespace engine::prelude;
using engine::ui::Interaction;

std::optional<float> ui_scale_for(glm::vec2 logical_size) {
  // The comparisons are negated so that a NaN side is refused as well. For 1920 x 1080 both ratios
  // are 1.2; 800 x 900 gives min(0.5, 1.0) = 0.5.
  if (!(logical_size.x > 1.0f) || !(logical_size.y > 1.0f)) return std::nullopt;
  return std::clamp(std::min(logical_size.x / 1600.0f, logical_size.y / 900.0f), 0.45f, 2.5f);
}

void update_ui_scale(std::optional<Res<engine::window::PrimaryWindow>> window,
                     ResMut<engine::ui::UiScale> scale) {
  if (!window) return;
  const auto& w = **window;
  // Dividing by the scale factor turns physical into logical pixels, and a factor of zero or less
  // counts as 1. So 2880 x 1800 at factor 2 is 1440 x 900, and the scale becomes 0.9.
  const float factor = w.scale_factor > 0.0f ? w.scale_factor : 1.0f;
  const auto wanted = ui_scale_for(glm::vec2(w.physical_size) / factor);
  if (!wanted || std::abs(*wanted - scale.get().value) <= 0.001f) return;
  scale->value = *wanted;
}

void track_pointer_over_ui(Query<const Interaction&, const engine::ui::ComputedNode&, With<BlocksWorldInput>> nodes,
                           ResMut<PointerOverUi> over) {
  bool any = false;
  for (auto [interaction, computed] : nodes) {
    // A hidden or zero-width node does not count, even while its Interaction is still set.
    if (interaction != Interaction::None && computed.visible && computed.size.x > 0.0f) {
      any = true;
      break;
    }
  }
  over.set_if_neq(PointerOverUi{any});
}

void animate_hover_scale(Query<engine::ui::UiTransform&, const HoverScale&> buttons,
                         Res<engine::time::RealTime> time) {
  // The share of the remaining gap closed in this frame: at 1/60 s it is 0.3, so 1.0 moves to
  // 1.012 on the way to 1.04. The cap at 1 keeps a frame longer than 1/18 s from overshooting the
  // target.
  const float k = std::min(18.0f * time->delta_secs(), 1.0f);
  buttons.for_each([k](Mut<engine::ui::UiTransform> transform, const HoverScale& target) {
    const float s = transform.get().scale.x;
    if (std::abs(s - target.value) <= 0.001f) return;
    const float next = s + (target.value - s) * k;
    transform->scale = glm::vec2(next);
  });
}

ButtonStyle button_style(ButtonKind kind, Interaction interaction, bool disabled) {
  const ButtonColors c = button_colors(kind);
  // Disabled outranks the interaction, so a disabled button shows no hover or press.
  if (disabled) {
    return {Color::srgb(0.16f, 0.15f, 0.14f, 1), Color::srgb(0.10f, 0.10f, 0.09f, 1),
            Color::srgb(0.28f, 0.26f, 0.23f, 1), 1.0f};
  }
  switch (interaction) {
    case Interaction::Hovered: {
      Color top = c.top.lighter(0.08f);
      Color bottom = c.bottom.lighter(0.06f);
      top.a = 1;
      bottom.a = 1;
      return {top, bottom, c.border.lighter(0.1f), 1.04f};
    }
    case Interaction::Pressed:
      // Pressing turns the gradient upside down and shrinks the button slightly.
      return {c.bottom, c.top.darker(0.03f), c.border, 0.97f};
    case Interaction::None:
      break;
  }
  return {c.top, c.bottom, c.border, 1.0f};
}

void style_buttons(Query<Entity, Changed<Interaction>, With<ButtonKind>> interacted,
                   Query<Entity, Changed<Disabled>, With<ButtonKind>> disabled_changed,
                   RemovedComponents<Disabled> enabled,
                   Query<const Interaction&, const ButtonKind&, Optional<const Disabled&>,
                         engine::ui::BackgroundGradient&, engine::ui::BorderColor&, HoverScale&>
                       buttons) {
  std::vector<Entity> restyle;
  for (Entity e : interacted) restyle.push_back(e);
  for (Entity e : disabled_changed) restyle.push_back(e);
  for (Entity e : enabled.read()) restyle.push_back(e);
  // A button can be reported by more than one source in a frame; unique drops only neighbouring
  // duplicates, hence the sort.
  std::sort(restyle.begin(), restyle.end());
  restyle.erase(std::unique(restyle.begin(), restyle.end()), restyle.end());
  for (Entity e : restyle) {
    // Removals are not filtered by ButtonKind, so an entity here may be no button or no longer
    // exist; the failed lookup skips it.
    auto button = buttons.get(e);
    if (!button) continue;
    auto& [interaction, kind, disabled, gradient, border, hover] = *button;
    const ButtonStyle style = button_style(kind, interaction, disabled != nullptr);
    gradient.set_if_neq(vertical_gradient(style.top, style.bottom));
    border.set_if_neq(engine::ui::BorderColor::all(style.border));
    hover.set_if_neq(HoverScale{style.hover_scale});
  }
}

}  // namespace kestrune::ui::theme
