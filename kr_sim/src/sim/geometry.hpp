#pragma once
// Internal: ground-plane distance tests. Within a radius includes the edge.
#include "kr_sim/grid/grid.hpp"

namespace kr_sim::sim {

inline float dist2(grid::Vec2 a, grid::Vec2 b) {
  const float dx = a.x - b.x;
  const float dz = a.z - b.z;
  return dx * dx + dz * dz;
}

inline bool within(grid::Vec2 a, grid::Vec2 b, float r) { return dist2(a, b) <= r * r; }

}  // namespace kr_sim::sim
