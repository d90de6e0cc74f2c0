#pragma once
// The level's modifiers brought to life every frame: shrine, bog, ice and grave glows, graves
// and eruptions answering the simulation's events, the flood rising and draining tile by tile,
// and the weather and ambient particles around the camera's focus.
#include <optional>

#include "engine/prelude.hpp"
#include "input/main_camera.hpp"
#include "kr_sim/config/level.hpp"
#include "kr_sim/sim/sim.hpp"
#include "map/map_grid.hpp"
#include "sim_bridge/frame_events.hpp"
#include "visuals/level_fx/level_fx_state.hpp"
#include "visuals/vfx/mod/vfx.hpp"

namespace kestrune::visuals::level_fx {

// On a flood tile: how far it has risen, and whether its cell has gone dry.
struct FloodTile {
  float level = 0.0f;  // 0 to 1
  bool draining = false;
};

// Rise and drain per second.
inline constexpr float flood_rate = 0.6f;

// The height of a tile at `level`: 0.07 empty, 0.37 full.
float flood_tile_height(float level);

// The two splash bursts of a cell that floods.
vfx::EmitterSpec flood_ripple();
vfx::EmitterSpec flood_droplets();

// The cells flooded at flood level `reached` of `flood` (the last level beyond the end).
kr_sim::grid::CellSet flooded_cells(const kr_sim::config::modifier_kind::Flood& flood, std::size_t reached);

using FloodTiles = engine::prelude::Query<engine::prelude::Entity, FloodTile&, engine::prelude::Transform&>;

// Per-frame, after the presentation's set and before the effect meshes. Does nothing without a
// LevelFxState; weather and ambience need a main camera.
void level_fx_tick(engine::prelude::Commands commands, engine::prelude::Res<engine::prelude::Time> time,
                   engine::prelude::Res<sim_bridge::FrameEvents> frame, engine::prelude::Res<kr_sim::sim::Sim> sim,
                   engine::prelude::Res<map::MapGrid> grid,
                   engine::prelude::Query<const input::MainCamera&> cameras,
                   std::optional<engine::prelude::ResMut<LevelFxState>> state,
                   engine::prelude::ResMut<vfx::Vfx> vfx, FloodTiles tiles);

// Registers the tick in its place in the frame.
void register_level_fx(engine::app::App& app);

}  // namespace kestrune::visuals::level_fx
