#pragma once
// The small description of a level's ground that the ground-height function needs.
#include <glm/vec3.hpp>

#include <cstddef>
#include <cstdint>
#include <vector>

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

}  // namespace kestrune::visuals::terrain
