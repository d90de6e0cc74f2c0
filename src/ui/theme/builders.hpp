#pragma once
// The pieces every screen is built from: a framed panel, a button of one of three kinds, a text
// and an icon. Each builder returns its components as a tuple; spawn it with spawn_bundle.
#include <cstdint>
#include <string>
#include <tuple>
#include <utility>

#include "engine/ecs/commands.hpp"
#include "engine/ui/interaction.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/style.hpp"
#include "engine/ui/text.hpp"
#include "ui/actions/ui_action.hpp"
#include "ui/theme/ui_assets.hpp"

namespace kestrune::ui::theme {

using engine::render::Color;

enum class ButtonKind : std::uint8_t { Primary = 0, Secondary = 1, Ghost = 2 };

// The scale a button eases towards.
struct HoverScale {
  float value = 1.0f;
  friend bool operator==(const HoverScale&, const HoverScale&) = default;
};

// A greyed button: its presses are ignored and it neither grows nor shrinks.
struct Disabled {
  friend bool operator==(const Disabled&, const Disabled&) = default;
};

// The node takes the pointer from the 3-D world.
struct BlocksWorldInput {};

// The pointer is over a shown node that blocks world input.
struct PointerOverUi {
  bool value = false;
  friend bool operator==(const PointerOverUi&, const PointerOverUi&) = default;
};

// Gradient and border of a button kind at rest.
struct ButtonColors {
  Color top;
  Color bottom;
  Color border;
};
ButtonColors button_colors(ButtonKind kind);

engine::ui::BackgroundGradient vertical_gradient(Color top, Color bottom);

using PanelBundle = std::tuple<engine::ui::Node, engine::ui::BorderRadius, engine::ui::BackgroundGradient,
                               engine::ui::BorderColor, engine::ui::BoxShadow, engine::ui::Interaction,
                               BlocksWorldInput>;
PanelBundle panel(engine::ui::Node node);

using ButtonBundle =
    std::tuple<engine::ui::Interaction, engine::ui::FocusPolicy, engine::ui::Node, engine::ui::BorderRadius,
               UiAction, ButtonKind, engine::ui::BackgroundGradient, engine::ui::BorderColor,
               engine::ui::UiTransform, HoverScale, BlocksWorldInput>;
ButtonBundle button(UiAction action, ButtonKind kind, engine::ui::Node node);

using TextBundle = std::tuple<engine::ui::Text, engine::ui::TextFont, engine::ui::TextColor>;
TextBundle text_bundle(std::string text, const FontHandle& font, float size, Color color);

// Spawns a builder's tuple with any further components, through Commands, a ChildBuilder or a
// World; returns what their spawn returns.
template <class Spawner, class... Parts, class... Extra>
auto spawn_bundle(Spawner& spawner, std::tuple<Parts...> bundle, Extra... extra) {
  return std::apply(
      [&](Parts&... parts) { return spawner.spawn(std::move(parts)..., std::move(extra)...); }, bundle);
}

}  // namespace kestrune::ui::theme
