#pragma once
// Which screen roots are displayed for the game state and the screen resource.
#include "engine/prelude.hpp"
#include "engine/ui/node.hpp"
#include "state/game_state.hpp"
#include "ui/hud/markers.hpp"
#include "ui/screens/ui_screen.hpp"

namespace kestrune::ui::screens {

// When the state or the screen changed: the HUD is displayed in every state but the main menu.
void show_screen_roots(engine::prelude::Res<engine::prelude::State<state::GameState>> state,
                       engine::prelude::Res<UiScreen> screen,
                       engine::prelude::Query<engine::ui::Node&, engine::prelude::With<hud::HudRoot>> hud_roots);

}  // namespace kestrune::ui::screens
