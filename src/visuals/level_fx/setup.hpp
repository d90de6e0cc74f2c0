#pragma once
// The level's modifier visuals prepared once with its world: terrain decals and grave props
// spawned, the flood's shared assets made, and the spots the per-frame effects need recorded.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/assets/assets.hpp"
#include "engine/prelude.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "kr_sim/config/level.hpp"
#include "map/map_grid.hpp"
#include "visuals/level_fx/decal.hpp"
#include "visuals/level_fx/level_fx_state.hpp"
#include "visuals/terrain/shape.hpp"

namespace kestrune::visuals::level_fx {

// The centre of cell (x, z) at height `y`.
glm::vec3 cell_centre(const map::MapGrid& grid, std::size_t x, std::size_t z, float y);

// The decal style of a terrain modifier's speed factor on a theme.
TerrainDecalStyle decal_style(float speed_mult, std::string_view theme);

// The map's shrine cells with their centres at the play height.
std::vector<ShrineSpot> collect_shrine_spots(const map::MapGrid& grid);

// Grave meshes for variants first to last (seeds 17 + variant), appended to `out`.
void add_grave_meshes(engine::assets::Assets<engine::render::Mesh>& meshes, std::uint32_t first,
                      std::uint32_t last, std::vector<engine::render::Handle<engine::render::Mesh>>& out);

// A point `fraction` (clamped to 0..0.95) along `path`: the point, its heading and the distance.
struct PathPlace {
  glm::vec3 point{0.0f};
  glm::vec3 direction{1.0f, 0.0f, 0.0f};
  float distance = 0.0f;
};
PathPlace place_along(const std::vector<glm::vec3>& path, float fraction);

LevelFxState build_level_fx(engine::prelude::Commands& commands,
                            engine::assets::Assets<engine::render::Mesh>& meshes,
                            engine::assets::Assets<engine::render::StandardMaterial>& materials,
                            engine::assets::Assets<engine::render::Image>& images,
                            const kr_sim::config::LevelConfig& level, const map::MapGrid& grid,
                            const terrain::TerrainShape& shape, const ThemePalette& palette,
                            std::string_view theme);

}  // namespace kestrune::visuals::level_fx
