#pragma once
// terrain_height of one level, cheap where nearly every look-up lands: each cell knows whether
// its ground is flat, and a road cell which of its neighbours the shoulder is measured against.
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "visuals/terrain/height.hpp"
#include "visuals/terrain/shape.hpp"

namespace kestrune::visuals::terrain {

class HeightLookup {
 public:
  // Reads the cells of `shape`, which must stay alive and unchanged until the next assign.
  // Keeps its storage, so assigning every frame allocates nothing once the level is known.
  void assign(const TerrainShape& shape);

  // terrain_height(shape, x, z) of the assigned shape, the same value bit for bit. Needs an
  // assign first. Inline: effects ask it for every vertex that lies on the ground.
  float at(float x, float z) const {
    float cx = 0.0f, cz = 0.0f, i = 0.0f, j = 0.0f;
    const Cell* cell = locate(x, z, cx, cz, i, j);
    if (cell && cell->ground == Ground::Flat) return cell->height;
    if (cell && cell->ground == Ground::RoadEdge) {
      // Both differences are exact: cx lies in [i, i + 1).
      const float u = cx - i, v = cz - j;
      if (u >= cell->flat_u0 && u <= cell->flat_u1 && v >= cell->flat_v0 && v <= cell->flat_v1)
        return cell->height;
      return shoulder_height(*cell, cx, cz, i, j);
    }
    return terrain_height(*shape_, x, z);
  }

  // The height shared by every point of the box [x0, x1] x [z0, z1] when the box lies over flat
  // cells of one height, so at() gives it bit for bit anywhere inside; nothing otherwise (also
  // for a box of more than a few cells). Needs an assign first.
  std::optional<float> flat_over(float x0, float z0, float x1, float z1) const;

 private:
  enum class Ground : std::uint8_t { Flat, RoadEdge, Full };
  struct Cell {
    // Flat: the whole cell's height. RoadEdge: the height inside the box below, in cell units
    // from the cell's corner, where the shoulder is at its full depth.
    float height = 0.0f;
    float flat_u0 = 0.0f, flat_u1 = 1.0f, flat_v0 = 0.0f, flat_v1 = 1.0f;
    Ground ground = Ground::Full;
    // RoadEdge: bit k set when neighbour k lies off the road and may be the nearest such.
    std::uint8_t off_road = 0;
  };
  // The cell of (x, z), its cell coordinates and its corner; none outside the cells. Reads the
  // lookup's own copies of the shape's sizes, not the shape.
  const Cell* locate(float x, float z, float& cx, float& cz, float& i, float& j) const {
    if (!(std::abs(x) <= half_width_ && std::abs(z) <= half_depth_)) return nullptr;
    // Both sums are at least 0, so the cell coordinates are too, and below the cell counts
    // (whole numbers) their floor is their truncation and lies below the counts as well.
    cx = to_cells(x + half_width_);
    cz = to_cells(z + half_depth_);
    if (!(cx < width_cells_ && cz < depth_cells_)) return nullptr;
    const auto column = static_cast<std::int64_t>(cx);
    const auto row = static_cast<std::int64_t>(cz);
    i = static_cast<float>(column);
    j = static_cast<float>(row);
    const std::size_t index = static_cast<std::size_t>(column) * depth_ + static_cast<std::size_t>(row);
    return index < cells_.size() ? &cells_[index] : nullptr;
  }
  // d / cell_size; by a power of two the product with the inverse is the same float.
  float to_cells(float d) const { return inverse_is_exact_ ? d * inverse_cell_size_ : d / cell_size_; }
  std::size_t index_of(float i, float j) const {
    return static_cast<std::size_t>(i) * depth_ + static_cast<std::size_t>(j);
  }
  static void measure_road_edge(const TerrainShape& shape, std::int64_t i, std::int64_t j, Cell& cell);
  // A road edge's height outside its box of full depth, from its nearest off-road neighbour.
  float shoulder_height(const Cell& cell, float cx, float cz, float i, float j) const;

  const TerrainShape* shape_ = nullptr;
  // The shape's sizes, kept beside the cells: a look-up reads no line of the shape.
  float half_width_ = 0.0f;
  float half_depth_ = 0.0f;
  float cell_size_ = 1.0f;
  float width_cells_ = 0.0f;
  float depth_cells_ = 0.0f;
  std::size_t depth_ = 0;
  float inverse_cell_size_ = 1.0f;
  bool inverse_is_exact_ = false;
  std::vector<Cell> cells_;
};

}  // namespace kestrune::visuals::terrain
