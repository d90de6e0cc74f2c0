/*
 * Declares the system that fills the results panel and the group of resources it reads. RunOutcome
 * takes six resources as a single system parameter, and the SystemParam specialization at the end
 * tells the engine how to fetch it.
 */
#pragma once
// The results panel of a finished run: outcome, level, stars or challenge, the run's figures and
// the ways onward; rebuilt on every entry into Victory or GameOver.
#include "engine/ecs/param_bundle.hpp"
#include "engine/prelude.hpp"
#include "game_center/victory.hpp"
#include "save/save_data.hpp"
#include "state/game_state.hpp"
#include "state/resources.hpp"
#include "ui/screens/menu_screens.hpp"
#include "ui/theme/ui_assets.hpp"

namespace kestrune::ui::screens {

// Handed on by reference to the helpers in place of six separate arguments.
struct RunOutcome {
  engine::prelude::Res<state::HudStats> hud;
  engine::prelude::Res<state::WaveStatus> waves;
  engine::prelude::Res<state::LevelState> level;
  engine::prelude::Res<LastVictory> last_victory;
  engine::prelude::Res<save::SaveData> save;
  engine::prelude::Res<state::LoadedConfig> config;
};

void show_results(engine::prelude::Res<engine::prelude::State<state::GameState>> state, RunOutcome outcome,
                  engine::prelude::Res<theme::UiAssets> assets,
                  engine::prelude::Query<engine::prelude::Entity, engine::prelude::With<ResultContent>> content,
                  engine::prelude::Commands commands);

}  // namespace kestrune::ui::screens

// Lists the field types of RunOutcome in the order of its fields; a change to the struct needs the
// same change here. It stands at global scope because a specialization cannot be declared inside
// the unrelated namespace kestrune.
template <>
struct engine::ecs::SystemParam<kestrune::ui::screens::RunOutcome>
    : engine::ecs::ParamBundle<kestrune::ui::screens::RunOutcome, engine::prelude::Res<kestrune::state::HudStats>,
                               engine::prelude::Res<kestrune::state::WaveStatus>,
                               engine::prelude::Res<kestrune::state::LevelState>,
                               engine::prelude::Res<kestrune::LastVictory>,
                               engine::prelude::Res<kestrune::save::SaveData>,
                               engine::prelude::Res<kestrune::state::LoadedConfig>> {};
