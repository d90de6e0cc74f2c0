#pragma once
// The battle behind the main menu: once a world stands, a few upgraded towers along the path,
// and the camera gliding to a low view of the path's end.
#include "input/main_camera.hpp"
#include "map/map_grid.hpp"
#include "sim_bridge/frame_events.hpp"
#include "state/game_state.hpp"
#include "state/resources.hpp"
#include "visuals/cinematics/cinematics.hpp"
#include "visuals/environment/pending.hpp"

#include "engine/prelude.hpp"
#include "kr_sim/sim/sim.hpp"

#include <glm/vec3.hpp>

#include <vector>

namespace kestrune::visuals::cinematics {

inline constexpr std::size_t most_staged_towers = 6;
inline constexpr std::int32_t staging_gold = 1000000;

// Free cells whose centres lie within 1.6 cells of the main path, nearest to `keep` first
// (ties in column-then-row order).
std::vector<kr_sim::grid::Cell> staging_candidates(const kr_sim::grid::Grid& grid, glm::vec3 keep);

// Places, upgrades and specialises the staged towers on every second candidate; returns their
// ids in placing order.
std::vector<std::uint32_t> stage_towers(kr_sim::sim::Sim& sim, glm::vec3 keep);

void stage_menu_battle(engine::prelude::Res<engine::prelude::State<state::GameState>> state,
                       engine::prelude::Res<environment::LevelLoading> loading,
                       engine::prelude::Res<engine::time::RealTime> real_time,
                       engine::prelude::Res<map::MapGrid> map, engine::prelude::Res<state::LoadedConfig> config,
                       engine::prelude::ResMut<Cinematics> cinematics, engine::prelude::ResMut<kr_sim::sim::Sim> sim,
                       engine::prelude::ResMut<sim_bridge::SimEntities> entities,
                       engine::prelude::Query<input::MainCamera&> cameras, engine::prelude::Commands commands);

}  // namespace kestrune::visuals::cinematics
