#include "visuals/terrain/height_lookup.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "visuals/terrain/height.hpp"

namespace kestrune::visuals::terrain {

namespace {

// The eight neighbours in bit order.
constexpr int neighbour_di[8] = {-1, -1, -1, 0, 0, 1, 1, 1};
constexpr int neighbour_dj[8] = {-1, 0, 1, -1, 1, -1, 0, 1};

// Far enough from a cell side that the shoulder is at its full depth (it is from 0.3 cells on).
constexpr float shoulder_margin = 0.31f;

}  // namespace

void HeightLookup::measure_road_edge(const TerrainShape& shape, std::int64_t i, std::int64_t j, Cell& cell) {
  bool off[8];
  for (int k = 0; k < 8; ++k) off[k] = !in_mask(shape, shape.path_mask, i + neighbour_di[k], j + neighbour_dj[k]);
  for (int k = 0; k < 8; ++k) {
    if (!off[k]) continue;
    const int di = neighbour_di[k], dj = neighbour_dj[k];
    // A corner is never nearer than an off-road side it touches: that side alone decides.
    if (di != 0 && dj != 0 && (off[1 + (di + 1) / 2 * 5] || off[dj < 0 ? 3 : 4])) continue;
    cell.off_road |= static_cast<std::uint8_t>(1u << k);
    if (di < 0) cell.flat_u0 = shoulder_margin;
    if (di > 0) cell.flat_u1 = 1.0f - shoulder_margin;
    if (dj < 0) cell.flat_v0 = shoulder_margin;
    if (dj > 0) cell.flat_v1 = 1.0f - shoulder_margin;
  }
}

void HeightLookup::assign(const TerrainShape& shape) {
  shape_ = &shape;
  half_width_ = shape.half_width;
  half_depth_ = shape.half_depth;
  cell_size_ = shape.cell_size;
  width_cells_ = static_cast<float>(shape.width);
  depth_cells_ = static_cast<float>(shape.depth);
  depth_ = shape.depth;
  int exponent = 0;
  inverse_cell_size_ = 1.0f / shape.cell_size;
  inverse_is_exact_ = std::frexp(shape.cell_size, &exponent) == 0.5f && std::isnormal(inverse_cell_size_);
  cells_.assign(shape.width * shape.depth, Cell{});
  const bool sinks = blocked_sink(shape) != 0.0f;
  for (std::size_t x = 0; x < shape.width; ++x) {
    for (std::size_t z = 0; z < shape.depth; ++z) {
      const auto i = static_cast<std::int64_t>(x);
      const auto j = static_cast<std::int64_t>(z);
      Cell& cell = cells_[x * shape.depth + z];
      const bool sunk = sinks && in_mask(shape, shape.blocked_mask, i, j);
      if (sunk) {
        cell.ground = Ground::Full;
      } else if (in_mask(shape, shape.path_mask, i, j)) {
        measure_road_edge(shape, i, j, cell);
        // A road cell with road all around lies at the full shoulder depth everywhere.
        cell.ground = cell.off_road != 0 ? Ground::RoadEdge : Ground::Flat;
      } else {
        cell.ground = Ground::Flat;
      }
      if (cell.ground != Ground::Full) {
        const float cx = (static_cast<float>(x) + 0.5f) * shape.cell_size - shape.half_width;
        const float cz = (static_cast<float>(z) + 0.5f) * shape.cell_size - shape.half_depth;
        cell.height = terrain_height(shape, cx, cz);
      }
    }
  }
}

float HeightLookup::shoulder_height(const Cell& cell, float cx, float cz, float i, float j) const {
  // The nearest off-road neighbour as terrain_height measures it, with one square root: the root
  // of the smallest square is the smallest root.
  // Only the set bits: a road edge has one to three such neighbours. The minimum of finite
  // squares does not depend on the order they come in.
  float nearest = std::numeric_limits<float>::infinity();
  for (unsigned bits = cell.off_road; bits != 0; bits &= bits - 1) {
    const int k = std::countr_zero(bits);
    nearest = std::min(nearest, cell_distance_squared(cx, cz, i + static_cast<float>(neighbour_di[k]),
                                                      j + static_cast<float>(neighbour_dj[k])));
  }
  // Inside the play rectangle a road cell has no hills, no edge fall and no sunken block.
  return play_height - road_shoulder_drop(std::min(1.5f, std::sqrt(nearest)));
}

std::optional<float> HeightLookup::flat_over(float x0, float z0, float x1, float z1) const {
  // Cell coordinates only grow with x and z, so the corners' cells bound every point's.
  float cx = 0.0f, cz = 0.0f, i0 = 0.0f, j0 = 0.0f, i1 = 0.0f, j1 = 0.0f;
  const Cell* corner = locate(x0, z0, cx, cz, i0, j0);
  if (!corner || !locate(x1, z1, cx, cz, i1, j1)) return std::nullopt;
  constexpr float most_cells = 4.0f;
  if (i1 - i0 >= most_cells || j1 - j0 >= most_cells) return std::nullopt;
  const Cell& first = *corner;
  if (first.ground != Ground::Flat) return std::nullopt;
  for (float i = i0; i <= i1; i += 1.0f) {
    for (float j = j0; j <= j1; j += 1.0f) {
      const Cell& cell = cells_[index_of(i, j)];
      if (cell.ground != Ground::Flat || std::bit_cast<std::uint32_t>(cell.height) != std::bit_cast<std::uint32_t>(first.height))
        return std::nullopt;
    }
  }
  return first.height;
}

}  // namespace kestrune::visuals::terrain
