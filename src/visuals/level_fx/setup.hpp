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

// The grave of a variant (seed 17 + variant); any thread.
engine::render::Mesh grave_variant_mesh(std::uint32_t variant);

// Grave meshes for variants first to last, appended to `out`.
void add_grave_meshes(engine::assets::Assets<engine::render::Mesh>& meshes, std::uint32_t first,
                      std::uint32_t last, std::vector<engine::render::Handle<engine::render::Mesh>>& out);

// A point `fraction` (clamped to 0..0.95) along `path`: the point, its heading and the distance.
struct PathPlace {
  glm::vec3 point{0.0f};
  glm::vec3 direction{1.0f, 0.0f, 0.0f};
  float distance = 0.0f;
};
PathPlace place_along(const std::vector<glm::vec3>& path, float fraction);

// The distinct (path, spawn fraction) pairs of the waves' mid-path groups: one grave each.
std::vector<std::pair<std::size_t, float>> grave_places(const kr_sim::config::LevelConfig& level,
                                                        const map::MapGrid& grid);

// What the level's effects need painted or meshed, made on the world build's task: a decal per
// terrain modifier in order, the three grave variants when there are graves, the flood's ripple map.
struct LevelFxPieces {
  std::vector<TerrainDecal> decals;
  std::vector<engine::render::Mesh> graves;
  std::optional<engine::render::Image> flood_normal;
};
LevelFxPieces level_fx_pieces(const kr_sim::config::LevelConfig& level, const map::MapGrid& grid,
                              const terrain::TerrainShape& shape, std::string_view theme);

// Spawns the decals and graves (taken from `pieces`, made by level_fx_pieces of the same level
// and grid; whatever is missing there is made here) and fills the state the per-frame effects read.
LevelFxState build_level_fx(engine::prelude::Commands& commands,
                            engine::assets::Assets<engine::render::Mesh>& meshes,
                            engine::assets::Assets<engine::render::StandardMaterial>& materials,
                            engine::assets::Assets<engine::render::Image>& images,
                            const kr_sim::config::LevelConfig& level, const map::MapGrid& grid,
                            const terrain::TerrainShape& shape, const ThemePalette& palette,
                            std::string_view theme, LevelFxPieces pieces = {});

}  // namespace kestrune::visuals::level_fx
