#pragma once
// The systems that record a won run and the all-stars achievement.
#include "engine/prelude.hpp"
#include "game_center/victory.hpp"
#include "save/save_data.hpp"
#include "state/resources.hpp"

namespace kestrune {

// On entering Victory: rates the run for the results screen, and records it in the save unless
// god mode, the autopilot or a non-campaign mode played it.
void record_victory(engine::prelude::Res<state::HudStats> hud, engine::prelude::Res<state::LevelState> level,
                    engine::prelude::Res<state::LoadedConfig> config,
                    std::optional<engine::prelude::Res<state::GodMode>> god_mode,
                    std::optional<engine::prelude::Res<state::Autopilot>> autopilot,
                    engine::prelude::ResMut<LastVictory> last, engine::prelude::ResMut<save::SaveData> save);

// After any change of the save: grants "all_stars" once every level has three stars somewhere.
void award_all_stars(engine::prelude::Res<state::LoadedConfig> config,
                     engine::prelude::ResMut<save::SaveData> save);

// Creates LastVictory and records each win on entering Victory; the interface plugin calls it.
void add_victory_recording(engine::app::App& app);

}  // namespace kestrune
