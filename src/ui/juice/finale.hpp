#pragma once
// The end of a level: fireworks over the keep after a victory, smoke from it after a defeat, and
// the camera gliding into a slow orbit around it.
#include <cstdint>

#include "engine/prelude.hpp"
#include "input/main_camera.hpp"
#include "map/map_grid.hpp"
#include "state/game_state.hpp"
#include "visuals/vfx/mod/vfx.hpp"

namespace kestrune::ui::juice {

struct Finale {
  enum Outcome : std::uint8_t { defeat = 0, victory = 1, none = 2 };
  float time = 0.0f;  // real seconds since the result began
  float next = 0.0f;  // when the next firework or puff is due
  std::uint8_t outcome = none;
};

// Every frame, before the camera control: plays the finale of the result state shown, on the
// real clock. Does nothing without a main path; only the glide needs a camera.
void run_finale(engine::prelude::Res<engine::time::RealTime> time,
                engine::prelude::Res<engine::prelude::State<state::GameState>> game_state,
                engine::prelude::Res<map::MapGrid> map_grid, engine::prelude::ResMut<Finale> finale,
                engine::prelude::ResMut<visuals::vfx::Vfx> vfx,
                engine::prelude::Query<input::MainCamera&> cameras);

}  // namespace kestrune::ui::juice
