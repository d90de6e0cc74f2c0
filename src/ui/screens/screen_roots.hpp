#pragma once
// Which screen roots are displayed for the game state and the screen resource.
#include "engine/ecs/param_bundle.hpp"
#include "engine/prelude.hpp"
#include "engine/ui/node.hpp"
#include "state/game_state.hpp"
#include "ui/hud/markers.hpp"
#include "ui/screens/menu_screens.hpp"
#include "ui/screens/ui_screen.hpp"

namespace kestrune::ui::screens {

template <class Marker>
using RootsWith = engine::prelude::Query<engine::prelude::Entity, engine::prelude::With<Marker>>;

// One query writes the nodes and the markers only name them: an entity may carry two markers,
// and two writing queries would then hand out its node twice.
struct ScreenRoots {
  engine::prelude::Query<engine::ui::Node&> nodes;
  RootsWith<MainMenuRoot> main_menu;
  RootsWith<LevelSelectRoot> level_select;
  RootsWith<CreditsRoot> credits;
  RootsWith<SettingsRoot> settings;
  RootsWith<PauseRoot> pause;
  RootsWith<ResultRoot> results;
  RootsWith<hud::HudRoot> hud;
};

// When the state or the screen changed: each root is displayed exactly when its screen belongs to them.
void show_screen_roots(engine::prelude::Res<engine::prelude::State<state::GameState>> state,
                       engine::prelude::Res<UiScreen> screen, ScreenRoots roots);

}  // namespace kestrune::ui::screens

template <>
struct engine::ecs::SystemParam<kestrune::ui::screens::ScreenRoots>
    : engine::ecs::ParamBundle<
          kestrune::ui::screens::ScreenRoots, engine::prelude::Query<engine::ui::Node&>,
          kestrune::ui::screens::RootsWith<kestrune::ui::screens::MainMenuRoot>,
          kestrune::ui::screens::RootsWith<kestrune::ui::screens::LevelSelectRoot>,
          kestrune::ui::screens::RootsWith<kestrune::ui::screens::CreditsRoot>,
          kestrune::ui::screens::RootsWith<kestrune::ui::screens::SettingsRoot>,
          kestrune::ui::screens::RootsWith<kestrune::ui::screens::PauseRoot>,
          kestrune::ui::screens::RootsWith<kestrune::ui::screens::ResultRoot>,
          kestrune::ui::screens::RootsWith<kestrune::ui::hud::HudRoot>> {};
