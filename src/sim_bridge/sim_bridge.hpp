#pragma once
// Where the frame loop meets the simulation: the fixed step, and each frame the events and counters
// handed to the world before any presentation system.
#include "engine/prelude.hpp"
#include "kr_sim/sim/sim.hpp"
#include "sim_bridge/frame_events.hpp"
#include "state/game_state.hpp"
#include "state/resources.hpp"

namespace kestrune::sim_bridge {

// The simulation's step, whatever the frame rate or game speed.
inline constexpr float sim_step = 1.0f / 60.0f;

// One step of exactly `sim_step`, only in Gameplay; elsewhere the Sim is not touched.
void step_simulation(engine::prelude::ResMut<kr_sim::sim::Sim> sim,
                     engine::prelude::Res<engine::prelude::State<state::GameState>> game_state);

// Refills FrameEvents with the events produced since the previous frame, in every state.
void drain_sim_events(engine::prelude::ResMut<kr_sim::sim::Sim> sim,
                      engine::prelude::ResMut<FrameEvents> frame);

// Copies the counters into HudStats and WaveStatus (every frame), keeps LevelState's level equal
// to the simulation's, and in Gameplay turns a won or lost run into Victory or GameOver.
void sync_sim_to_hud(engine::prelude::Res<kr_sim::sim::Sim> sim, engine::prelude::ResMut<state::HudStats> hud,
                     engine::prelude::ResMut<state::WaveStatus> waves,
                     engine::prelude::ResMut<state::LevelState> level,
                     engine::prelude::Res<engine::prelude::State<state::GameState>> game_state,
                     engine::prelude::ResMut<engine::prelude::NextState<state::GameState>> next_state);

class SimBridgePlugin final : public engine::app::Plugin {
 public:
  void build(engine::app::App& app) override;
};

}  // namespace kestrune::sim_bridge
