/*
 * Connects the victory rules to the running game: entering Victory rates the run and may record
 * it, while award_all_stars reacts to changes of the saved progress. LastVictory is created in
 * add_victory_recording, together with the system that writes it.
 */
#include "game_center/victory_systems.hpp"

#include "state/game_state.hpp"

namespace kestrune {

using namespace engine::prelude;

void record_victory(Res<state::HudStats> hud, Res<state::LevelState> level, Res<state::LoadedConfig> config,
                    std::optional<Res<state::GodMode>> god_mode,
                    std::optional<Res<state::Autopilot>> autopilot, ResMut<LastVictory> last,
                    ResMut<save::SaveData> save) {
  *last = LastVictory{level->challenge, star_rating(hud->lives, hud->max_lives)};
  // The rating above is already stored, so a run turned away here or below still has its stars for
  // the results screen.
  if (god_mode && (*god_mode)->on) return;
  if (autopilot && (*autopilot)->active) return;
  if (level->mode.kind != state::GameMode::Kind::Campaign) return;
  record_campaign_victory({.level = level->level,
                           .level_count = (*config)->levels.size(),
                           .difficulty = level->difficulty,
                           .challenge = level->challenge,
                           .lives = hud->lives,
                           .max_lives = hud->max_lives},
                          *save);
}

void award_all_stars(Res<state::LoadedConfig> config, ResMut<save::SaveData> save) {
  if (!save.is_changed()) return;
  const auto& current = save.get();
  // The insert below changes the save too, so the following run passes the change check and stops
  // here.
  if (current.achievements.contains("all_stars")) return;
  if (all_levels_three_stars(current, (*config)->levels.size())) save->achievements.insert("all_stars");
}

void add_victory_recording(App& app) {
  app.init_resource<LastVictory>();
  app.add_systems(OnEnter(state::GameState::Victory), record_victory);
}

}  // namespace kestrune
