#pragma once
// The menu screens, spawned once at start-up and afterwards only shown or hidden: the vignette,
// the main menu, the level select and results frames, the credits and the pause menu.
#include <string>

#include "engine/input/input.hpp"
#include "engine/prelude.hpp"
#include "engine/ui/ui_plugin.hpp"
#include "ui/actions/ui_action.hpp"
#include "ui/theme/builders.hpp"
#include "ui/theme/nodes.hpp"
#include "ui/theme/palette.hpp"
#include "ui/theme/ui_assets.hpp"

namespace kestrune::ui::screens {

struct MainMenuRoot {};
struct LevelSelectRoot {};
struct LevelSelectContent {};
struct CreditsRoot {};
struct SettingsRoot {};
struct PauseRoot {};
struct ResultRoot {};
struct ResultContent {};
// The credits' body, which scrolls by the wheel inside its panel.
struct CreditsScroll {};
// The pause buttons that mean nothing outside the campaign; nothing reads it.
struct NotInRun {};

// The button of a menu_button, without its label.
theme::ButtonBundle menu_button_bundle(UiAction action, theme::ButtonKind kind, float width);

// A button of `width` px with one label in the display font, spawned under `parent`.
template <class Parent>
engine::ecs::EntityCommands menu_button(Parent& parent, UiAction action, theme::ButtonKind kind, std::string label,
                                        const theme::UiAssets& fonts, float width) {
  auto button = theme::spawn_bundle(parent, menu_button_bundle(std::move(action), kind, width));
  button.with_children([&](engine::ecs::ChildBuilder& b) {
    theme::spawn_text(b, std::move(label), fonts.title_font, 20, theme::palette::parchment);
  });
  return button;
}

void spawn_menu_screens(engine::prelude::Res<theme::UiAssets> assets, engine::prelude::Commands commands);

// The wheel over the credits scrolls their body, 48 px a line, within its content.
void scroll_credits(engine::prelude::Res<engine::input::InputState> input,
                    engine::prelude::Res<engine::ui::UiContext> context,
                    engine::prelude::Query<engine::prelude::Entity, engine::ui::ScrollPosition&,
                                           const engine::ui::RelativeCursorPosition&,
                                           engine::prelude::With<CreditsScroll>>
                        bodies);

// The credits: fonts, music, sounds and every icon with its author.
std::string credits_text();

}  // namespace kestrune::ui::screens
