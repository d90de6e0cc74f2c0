#pragma once
// The one ground-height function: everything that stands on the ground asks it, so all of it
// sits on the same surface.
#include <algorithm>

#include "visuals/terrain/shape.hpp"

namespace kestrune::visuals::terrain {

// The height of the play area.
inline constexpr float play_height = 0.3f;

// The ground height of the level `shape` at the world point (x, z): flat play ground, sunken
// roads and blocked cells, hills beyond the play rectangle that fall away at the mesh's edge.
// Pure, allocates nothing.
float terrain_height(const TerrainShape& shape, float x, float z);

// How far the road's shoulder lowers the ground at `road` cells from the nearest off-road cell.
// Inline: the effects' height look-ups ask it for every vertex on a road's shoulder.
inline float road_shoulder_drop(float road) {
  const float f = std::clamp(road / 0.3f, 0.0f, 1.0f);
  return 0.12f * (f * f * (3.0f - 2.0f * f));
}

// How deep blocked cells sink at the full depth of blocked_depth; 0 when they stay flat.
float blocked_sink(const TerrainShape& shape);

// Distance from (x, z) to the play rectangle, 0 inside it.
float distance_outside(const TerrainShape& shape, float x, float z);

// 0 within 2 units of a path end, 1 from 6 units on: the smallest over all path ends.
float path_end_flattening(const TerrainShape& shape, float x, float z);

}  // namespace kestrune::visuals::terrain
