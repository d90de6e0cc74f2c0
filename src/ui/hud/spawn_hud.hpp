#pragma once
// The in-game HUD: one tree spawned at start-up under HudRoot and never despawned.
#include "engine/prelude.hpp"
#include "kr_sim/config/game_config.hpp"
#include "state/resources.hpp"
#include "ui/hud/markers.hpp"
#include "ui/theme/builders.hpp"
#include "ui/theme/palette.hpp"

namespace kestrune::ui::hud {

using engine::render::Color;
namespace palette = theme::palette;

// Start-up: the root (hidden until a level runs) and every region below it.
void setup_hud(engine::prelude::Commands commands, engine::prelude::Res<theme::UiAssets> assets,
               engine::prelude::Res<state::LoadedConfig> config);

void spawn_hud(engine::prelude::ChildBuilder& root, const theme::UiAssets& assets,
               const kr_sim::config::GameConfig& config);

// A row of an icon and a value text; spawn_stat_chip queues it under `parent`.
void spawn_stat_chip(engine::prelude::ChildBuilder& parent, const theme::ImageHandle& icon, Color color,
                     HudTextKind kind, const theme::UiAssets& assets);

// The field-guide button of the wave preview row, with its icon and label.
void spawn_guide_button(engine::prelude::ChildBuilder& parent, const theme::UiAssets& assets);

}  // namespace kestrune::ui::hud
