#pragma once
// A finished build turned into the level's world on the frame's thread, in a fixed order.
#include <cstddef>

#include "kr_sim/config/level.hpp"
#include "map/map_grid.hpp"
#include "save/save_data.hpp"
#include "visuals/environment/world_build.hpp"
#include "visuals/terrain/build.hpp"
#include "visuals/tower_models/tower_parts.hpp"

namespace kestrune::visuals::environment {

// Spawns the terrain (with the baked images already in `terrain_images`), the keep and gate, the
// sea, the sky dome and the hills (every entity with MapTile) and queues the level's TerrainShape
// and LevelFxState as resources.
void assemble_world(engine::prelude::Commands& commands, WorldStores& stores, WorldPieces pieces,
                    terrain::TerrainImages terrain_images, const terrain::TerrainShape& shape,
                    const kr_sim::config::LevelConfig& level,
                    const map::MapGrid& map_grid, const save::GameSettings& settings,
                    const tower_models::TowerParts& parts,
                    const engine::render::Handle<engine::render::Shader>& terrain_shader, std::size_t level_index);

}  // namespace kestrune::visuals::environment
