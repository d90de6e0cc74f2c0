/*
 * Reduces a map grid to two flat masks and the path ends, then answers depth questions from them.
 * Road depth and blocked depth both find the point's cell, reject it if it is not in the mask, and
 * measure how far the nearest neighbour outside the mask is. Road depth takes cell coordinates and
 * returns that distance as it is; blocked depth takes world coordinates, shifts the distance by
 * noise and turns it into a 0 to 1 ramp.
 */
#include "visuals/terrain/shape.hpp"

#include <algorithm>
#include <cmath>

#include "map/map_grid.hpp"
#include "visuals/terrain/height.hpp"
#include "visuals/terrain/surface_noise.hpp"

namespace kestrune::visuals::terrain {

TerrainShape build_terrain_shape(const map::MapGrid& grid, std::uint8_t blocked_relief) {
  TerrainShape shape;
  shape.width = grid.width;
  shape.depth = grid.depth;
  shape.cell_size = grid.cell_size;
  // The world origin is the middle of the grid, so adding these halves turns a world position into
  // one measured from the grid's corner.
  shape.half_width = static_cast<float>(grid.width) * grid.cell_size * 0.5f;
  shape.half_depth = static_cast<float>(grid.depth) * grid.cell_size * 0.5f;
  shape.blocked_relief = blocked_relief;
  // Zero-filled first, so cells that a missing or short column does not supply count as neither
  // road nor blocked.
  shape.path_mask.assign(grid.width * grid.depth, 0);
  shape.blocked_mask.assign(grid.width * grid.depth, 0);
  for (std::size_t x = 0; x < grid.width && x < grid.cells.size(); ++x) {
    const auto& column = grid.cells[x];
    for (std::size_t z = 0; z < grid.depth && z < column.size(); ++z) {
      const std::uint8_t kind = column[z];
      shape.path_mask[x * grid.depth + z] = kind >= 1 && kind <= 3 ? 1 : 0;
      shape.blocked_mask[x * grid.depth + z] = kind == 4 ? 1 : 0;
    }
  }
  // Each path that has points adds exactly two entries, so the ends stay in pairs; a path of one
  // point adds it twice.
  for (const auto& path : grid.paths) {
    if (path.empty()) continue;
    shape.path_ends.push_back(path.front());
    shape.path_ends.push_back(path.back());
  }
  return shape;
}

namespace {

// Saturated to 32 bits but returned as 64, so the i - 1 and i + 1 of the neighbour search cannot
// overflow.
std::int64_t cell_index(float c) { return textures::detail::saturate_i32(std::floor(c)); }

// Distance from (cx, cz) to the nearest of the eight neighbours of its cell that is outside the
// mask, capped at 1.5; 1.5 when all eight are inside.
float edge_distance(const TerrainShape& shape, const std::vector<std::uint8_t>& mask, float cx, float cz,
                    std::int64_t i, std::int64_t j) {
  // The farthest a neighbour can be from a point in the cell is a diagonal, about 1.414, so 1.5
  // can only mean that none was outside.
  float best = 1.5f;
  for (std::int64_t ni = i - 1; ni <= i + 1; ++ni) {
    for (std::int64_t nj = j - 1; nj <= j + 1; ++nj) {
      if (ni == i && nj == j) continue;
      // Cells off the grid are outside too, so the grid's border acts as an edge. For cx = 2.3 in
      // cell 2, a left neighbour outside the mask gives 0.3, a right one 0.7.
      if (in_mask(shape, mask, ni, nj)) continue;
      best = std::min(best, std::sqrt(cell_distance_squared(cx, cz, static_cast<float>(ni), static_cast<float>(nj))));
    }
  }
  return best;
}

float noise_at(float x, float z, float scale, std::uint32_t seed) {
  return noise1(x * scale, z * scale, seed);
}

}  // namespace

float mask_distance(const TerrainShape& shape, float cx, float cz) {
  const std::int64_t i = cell_index(cx);
  const std::int64_t j = cell_index(cz);
  if (!in_mask(shape, shape.path_mask, i, j)) return 0.0f;
  return edge_distance(shape, shape.path_mask, cx, cz, i, j);
}

float blocked_depth(const TerrainShape& shape, float x, float z) {
  if (shape.blocked_relief == 0) return 0.0f;
  const float cx = (x + shape.half_width) / shape.cell_size;
  const float cz = (z + shape.half_depth) / shape.cell_size;
  const std::int64_t i = cell_index(cx);
  const std::int64_t j = cell_index(cz);
  if (!in_mask(shape, shape.blocked_mask, i, j)) return 0.0f;
  const float d = edge_distance(shape, shape.blocked_mask, cx, cz, i, j);
  float rim = 0.0f;
  float softness = 0.0f;
  if (shape.blocked_relief == 2) {
    // Octave weights are divided by their sum, keeping a in 0..1; the seeds step by 131 as in
    // noise3.
    const float a = (0.5f * noise_at(x, z, 1.1f, 71) + 0.25f * noise_at(x, z, 2.2f, 202) +
                     0.125f * noise_at(x, z, 4.4f, 333)) /
                    0.875f;
    const float b = (0.5f * noise_at(x, z, 3.7f, 13) + 0.25f * noise_at(x, z, 7.4f, 144)) / 0.75f;
    // With a and b at 0.5 the rim is -0.1, so the ramp starts 0.1 cells inside the edge and is
    // full at 0.26: a steep wall.
    rim = (a - 0.5f) * 0.5f + (b - 0.5f) * 0.18f - 0.1f;
    softness = 0.16f;
  } else {
    const float a = (0.5f * noise_at(x, z, 0.9f, 71) + 0.25f * noise_at(x, z, 1.8f, 202) +
                     0.125f * noise_at(x, z, 3.6f, 333)) /
                    0.875f;
    // Any relief other than 0 and 2 lands here. At a = 0.5 the ramp runs from 0.12 to 0.67 cells,
    // a much gentler slope.
    rim = (a - 0.5f) * 0.7f - 0.12f;
    softness = 0.55f;
  }
  const float t = std::clamp((d + rim) / softness, 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

bool in_mask(const TerrainShape& shape, const std::vector<std::uint8_t>& mask, std::int64_t i, std::int64_t j) {
  // Must come before the casts, which would turn a negative index into a huge unsigned one.
  if (i < 0 || j < 0) return false;
  const auto x = static_cast<std::size_t>(i);
  const auto z = static_cast<std::size_t>(j);
  if (x >= shape.width || z >= shape.depth) return false;
  const std::size_t at = x * shape.depth + z;
  return at < mask.size() && mask[at] == 1;
}

std::vector<glm::vec3> mask_cell_points(const TerrainShape& shape) {
  std::vector<glm::vec3> points;
  for (std::size_t x = 0; x < shape.width; ++x) {
    for (std::size_t z = 0; z < shape.depth; ++z) {
      const std::size_t at = x * shape.depth + z;
      if (at >= shape.blocked_mask.size() || shape.blocked_mask[at] != 1) continue;
      // Inverse of the mapping in blocked_depth, at the cell's middle: with 4 cells of size 2, x =
      // 0 gives 1 - 4 = -3.
      points.emplace_back((static_cast<float>(x) + 0.5f) * shape.cell_size - shape.half_width, play_height,
                          (static_cast<float>(z) + 0.5f) * shape.cell_size - shape.half_depth);
    }
  }
  return points;
}

}  // namespace kestrune::visuals::terrain
