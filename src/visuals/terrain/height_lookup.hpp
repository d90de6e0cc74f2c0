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
    const Cell* cell = nullptr;
    float cx = 0.0f, cz = 0.0f, i = 0.0f, j = 0.0f;
    if (locate(x, z, cx, cz, i, j)) cell = &cells_[index_of(i, j)];
    if (cell && cell->ground == Ground::Flat) return cell->height;
    if (cell && cell->ground == Ground::RoadEdge) return road_edge_height(*cell, cx, cz, i, j);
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
  // The cell coordinates of (x, z) and its cell's corner; false outside the cells.
  bool locate(float x, float z, float& cx, float& cz, float& i, float& j) const {
    const TerrainShape& shape = *shape_;
    if (!(std::abs(x) <= shape.half_width && std::abs(z) <= shape.half_depth)) return false;
    cx = to_cells(x + shape.half_width);
    cz = to_cells(z + shape.half_depth);
    i = std::floor(cx);
    j = std::floor(cz);
    if (!(i >= 0.0f && j >= 0.0f && i < static_cast<float>(shape.width) && j < static_cast<float>(shape.depth)))
      return false;
    return index_of(i, j) < cells_.size();
  }
  // d / cell_size; by a power of two the product with the inverse is the same float.
  float to_cells(float d) const { return inverse_is_exact_ ? d * inverse_cell_size_ : d / shape_->cell_size; }
  std::size_t index_of(float i, float j) const {
    return static_cast<std::size_t>(i) * shape_->depth + static_cast<std::size_t>(j);
  }
  static void measure_road_edge(const TerrainShape& shape, std::int64_t i, std::int64_t j, Cell& cell);
  float road_edge_height(const Cell& cell, float cx, float cz, float i, float j) const;

  const TerrainShape* shape_ = nullptr;
  float inverse_cell_size_ = 1.0f;
  bool inverse_is_exact_ = false;
  std::vector<Cell> cells_;
};

}  // namespace kestrune::visuals::terrain
