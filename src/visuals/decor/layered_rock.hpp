#pragma once
// The banded sandstone stack of the canyon.
#include "engine/render/mesh.hpp"

#include <cstdint>

namespace kestrune::visuals::decor {

// Six stacked, tapering wavy slabs in two alternating red-browns, from 0.1 below the ground.
engine::render::Mesh layered_rock_mesh(std::uint32_t seed);

}  // namespace kestrune::visuals::decor
