#include "sim_bridge/sim_bridge.hpp"

#include "map/map_grid.hpp"

namespace kestrune::sim_bridge {

using namespace engine::prelude;
using kr_sim::sim::RunState;
using kr_sim::sim::Sim;
using state::GameState;

void step_simulation(ResMut<Sim> sim, Res<State<GameState>> game_state) {
  if (game_state->get() != GameState::Gameplay) return;
  sim->tick(sim_step);
}

void drain_sim_events(ResMut<Sim> sim, ResMut<FrameEvents> frame) {
  frame->events.clear();
  // Only touch the Sim when there is something to take, so a frozen run is not marked changed.
  if (sim.get().events.empty()) return;
  for (const auto& event : sim->drain_events()) frame->events.push_back(event);
}

void sync_sim_to_hud(Res<Sim> sim, ResMut<state::HudStats> hud, ResMut<state::WaveStatus> waves,
                     ResMut<state::LevelState> level, Res<State<GameState>> game_state,
                     ResMut<NextState<GameState>> next_state) {
  *hud = state::HudStats{sim->lives, sim->max_lives, sim->gold, sim->score};
  *waves = state::WaveStatus{sim->wave_countdown, sim->wave_index, sim->wave_runs.size(), sim->wave_count(),
                             sim->wave_active};
  if (level.get().level != sim->level_index) level->level = sim->level_index;

  if (game_state->get() != GameState::Gameplay) return;
  if (sim->state == RunState::Won) next_state->set(GameState::Victory);
  if (sim->state == RunState::Lost) next_state->set(GameState::GameOver);
}

void SimBridgePlugin::build(App& app) {
  FixedTime fixed;
  fixed.set_timestep_hz(60.0);
  app.insert_resource(fixed);
  app.init_resource<FrameEvents>();
  app.init_resource<SimEntities>();
  // The first level's world is asked for at once, so it is built while the main menu shows.
  app.add_systems(Startup, system(map::build_map_grid_at_startup, "build_map_grid"));
  app.add_systems(FixedUpdate, system(step_simulation, "step_simulation"));
  app.add_systems(
      Update, chain(system(drain_sim_events, "drain_sim_events"), system(sync_sim_to_hud, "sync_sim_to_hud"))
                  .before(SimVisualsSet{}));
}

}  // namespace kestrune::sim_bridge
