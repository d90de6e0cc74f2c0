/*
 * Derives one mood from the game state and the simulation and passes it to run_music with the
 * pause flag, frame time and volume; the MusicMemory is carried from call to call.
 */
#include "audio/music.hpp"

#include <algorithm>

namespace kestrune::audio {

using namespace engine::prelude;
using kr_sim::sim::Sim;
using state::GameState;

namespace {

bool battle_under_way(const Sim& sim) {
  // An enemy still listed at zero health does not keep the battle going.
  return !sim.wave_runs.empty() ||
         std::any_of(sim.enemies.begin(), sim.enemies.end(), [](const auto& e) { return e.health > 0.0f; });
}

bool boss_time(const Sim& sim) {
  const bool splitter_alive = std::any_of(sim.enemies.begin(), sim.enemies.end(), [&](const auto& e) {
    return e.health > 0.0f && sim.config->enemies[e.enemy_type].on_death_spawn.has_value();
  });
  // With 10 waves the second test holds from wave_index 8 on, whichever enemies are alive.
  return splitter_alive || sim.wave_index + 2 >= sim.wave_count();
}

}  // namespace

MusicMood choose_mood(GameState state, const Sim& sim) {
  if (state == GameState::MainMenu) return MusicMood::Menu;
  // Paused is not tested here, so a pause keeps the battle's mood and reaches run_music as a
  // separate flag.
  if (!battle_under_way(sim) || state == GameState::GameOver || state == GameState::Victory)
    return MusicMood::Build;
  return boss_time(sim) ? MusicMood::Boss : MusicMood::Battle;
}

void update_music(Res<State<GameState>> state, Res<Sim> sim, Res<MusicPlaylists> playlists,
                  Res<save::GameSettings> settings, Res<RealTime> clock, MusicTracks tracks,
                  Local<MusicMemory> memory, Commands commands) {
  const MusicFrame frame{choose_mood(state->get(), *sim), state->get() == GameState::Paused,
                         clock->delta_secs(), settings->music_volume};
  run_music(frame, *playlists, tracks, *memory, commands);
}

}  // namespace kestrune::audio
