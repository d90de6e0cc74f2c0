#pragma once
// The one ground-height function: everything that stands on the ground asks it, so all of it
// sits on the same surface.
#include "visuals/terrain/shape.hpp"

namespace kestrune::visuals::terrain {

// The height of the play area.
inline constexpr float play_height = 0.3f;

// The ground height of the level `shape` at the world point (x, z). Never fails.
float terrain_height(const TerrainShape& shape, float x, float z);

}  // namespace kestrune::visuals::terrain
