#pragma once
// What the level effects of the current world keep between frames: the accent colour, the flood
// tiles standing, the shared flood assets, and the spots of shrines, bog and ice cells and graves.
#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/ecs/entity.hpp"
#include "engine/render/handle.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "kr_sim/grid/grid.hpp"
#include "visuals/mod/palette.hpp"

namespace kestrune::visuals::level_fx {

struct ShrineSpot {
  kr_sim::grid::Cell cell;
  glm::vec3 position{0.0f};  // the cell centre at the play height
};

struct TerrainCellSpot {
  glm::vec3 position{0.0f};
  bool slowing = false;  // a bog cell; else ice
};

struct GraveSpot {
  std::size_t path = 0;
  float distance = 0.0f;  // along the path
  glm::vec3 position{0.0f};
};

// One per assembled world, replaced by the next.
struct LevelFxState {
  glm::vec4 color{1.0f};  // the theme's accent, linear, alpha 1
  std::unordered_map<kr_sim::grid::Cell, engine::ecs::Entity, kr_sim::grid::CellHash> flood_tiles;
  std::optional<std::pair<engine::render::Handle<engine::render::Mesh>,
                          engine::render::Handle<engine::render::StandardMaterial>>>
      flood_assets;
  std::string theme;
  std::vector<ShrineSpot> shrines;
  std::vector<TerrainCellSpot> terrain_cells;
  std::vector<GraveSpot> graves;
  float cell_size = 0.0f;
};

// The state a world starts from: its accent colour, theme and cell size, nothing else yet.
inline LevelFxState start_level_fx_state(const ThemePalette& palette, std::string theme, float cell_size) {
  LevelFxState state;
  state.color = {palette.accent_color.r, palette.accent_color.g, palette.accent_color.b, 1.0f};
  state.theme = std::move(theme);
  state.cell_size = cell_size;
  return state;
}

}  // namespace kestrune::visuals::level_fx
