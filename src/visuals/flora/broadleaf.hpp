#pragma once
// Round-crowned broadleaf trees, leafy shrubs and ribbed cacti, base at the origin, y up.
#include "engine/render/color.hpp"
#include "engine/render/mesh.hpp"

#include <cstdint>

namespace kestrune::visuals::flora {

engine::render::Mesh broadleaf_tree_mesh(engine::render::Color foliage, std::uint32_t seed);

engine::render::Mesh shrub_mesh(engine::render::Color foliage, std::uint32_t seed);

engine::render::Mesh cactus_mesh(engine::render::Color color, std::uint32_t seed);

}  // namespace kestrune::visuals::flora
