#pragma once
// The palisade, crossbow and ballista parts, one mesh per material in one model space.
#include "engine/render/mesh.hpp"

#include <glm/vec3.hpp>

#include <cstdint>
#include <vector>

namespace kestrune::visuals::tower_models {

// The n + 1 points of a bow limb: straight out along `side` by k1, swept back along `back`
// quadratically by k2.
std::vector<glm::vec3> limb_points(glm::vec3 start, glm::vec3 side, float k1, glm::vec3 back, float k2,
                                   std::uint32_t n);

struct PalisadeMeshes {
  engine::render::Mesh wood, iron;
};
struct BowMeshes {
  engine::render::Mesh wood, iron, string;
};

PalisadeMeshes palisade_meshes();
BowMeshes crossbow_meshes();
BowMeshes ballista_meshes();

}  // namespace kestrune::visuals::tower_models
