#pragma once
// Conifers and bare trees, base at the origin, y up.
#include "visuals/flora/flora_mesh.hpp"
#include "visuals/mod/wyrand.hpp"

#include "engine/render/color.hpp"

namespace kestrune::visuals::flora {

// A trunk under seven drooping star-shaped tiers; `tip` brightens the upper tiers and the points.
engine::render::Mesh conifer_mesh(engine::render::Color foliage, engine::render::Color tip, std::uint32_t seed);

// A leafless tree on a ribbed root flare, branching three levels deep.
engine::render::Mesh bare_tree_mesh(engine::render::Color bark, std::uint32_t seed);

// Appends one branch from `start` and, recursively while `depth` > 0, its two or three children;
// all draw from `rng` in a fixed order. `bark` is linear.
void branching_tree_mesh(FloraMesh& mesh, Wyrand& rng, glm::vec3 start, glm::vec3 direction, float length,
                         float radius, int depth, glm::vec3 bark);

}  // namespace kestrune::visuals::flora
