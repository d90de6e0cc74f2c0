#pragma once
// terrain_height of one level, cheap where nearly every look-up lands: each cell knows whether
// its ground is flat, and a road cell which of its neighbours the shoulder is measured against.
#include <cstdint>
#include <vector>

#include "visuals/terrain/shape.hpp"

namespace kestrune::visuals::terrain {

class HeightLookup {
 public:
  // Reads the cells of `shape`, which must stay alive and unchanged until the next assign.
  // Keeps its storage, so assigning every frame allocates nothing once the level is known.
  void assign(const TerrainShape& shape);

  // terrain_height(shape, x, z) of the assigned shape, the same value bit for bit. Needs an
  // assign first.
  float at(float x, float z) const;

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
  static void measure_road_edge(const TerrainShape& shape, std::int64_t i, std::int64_t j, Cell& cell);
  float road_edge_height(const Cell& cell, float cx, float cz, float i, float j) const;

  const TerrainShape* shape_ = nullptr;
  std::vector<Cell> cells_;
};

}  // namespace kestrune::visuals::terrain
