#pragma once
// The small description of a level's ground that the ground-height function needs, and what is
// read from it: road depth, the sinking of blocked cells, their centres.
#include <glm/vec3.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kestrune::map {
struct MapGrid;
}

namespace kestrune::visuals::terrain {

struct TerrainShape {
  // width x depth entries, indexed x * depth + z: 1 on road cells, else 0.
  std::vector<std::uint8_t> path_mask;
  // Same indexing: 1 on blocked cells, else 0.
  std::vector<std::uint8_t> blocked_mask;
  // First and last point of every path, main path first; only x and z are used.
  std::vector<glm::vec3> path_ends;
  std::size_t width = 0;
  std::size_t depth = 0;
  float cell_size = 1.0f;
  float half_width = 0.0f;
  float half_depth = 0.0f;
  // How blocked cells sink: 0 not at all, 1 shallow basins, 2 deep chasms.
  std::uint8_t blocked_relief = 0;
};

// The shape of the level in `grid`, its blocked cells sunk as `blocked_relief` says.
TerrainShape build_terrain_shape(const map::MapGrid& grid, std::uint8_t blocked_relief);

// Whether cell (i, j) is set in `mask` (one of the shape's masks); cells off the grid are not.
bool in_mask(const TerrainShape& shape, const std::vector<std::uint8_t>& mask, std::int64_t i, std::int64_t j);

// Squared distance, in cell units, from (cx, cz) to the cell whose corner is (fi, fj); 0 inside it.
// Inline: the effects' height look-ups ask it for every vertex on a road's shoulder.
inline float cell_distance_squared(float cx, float cz, float fi, float fj) {
  const float dx = std::max({cx - (fi + 1.0f), fi - cx, 0.0f});
  const float dz = std::max({cz - (fj + 1.0f), fj - cz, 0.0f});
  return dx * dx + dz * dz;
}

// How deep the point (cx, cz), in cell coordinates, lies inside the road: 0 outside it, at most
// 1.5 cells.
float mask_distance(const TerrainShape& shape, float cx, float cz);

// 0 to 1: how far the world point lies inside a sunken blocked area, its noisy rim included.
float blocked_depth(const TerrainShape& shape, float x, float z);

// The centre of every blocked cell at the play height, x outer and z inner.
std::vector<glm::vec3> mask_cell_points(const TerrainShape& shape);

}  // namespace kestrune::visuals::terrain
