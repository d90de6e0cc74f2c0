#pragma once
// Shapes of the part library that the shared primitives do not give directly: the tiered
// obelisk, a jittered crystal, the catapult frame and a pointed shard. Pure geometry.
#include "visuals/meshgen/mesh_builder.hpp"

#include "engine/render/color.hpp"
#include "engine/render/mesh.hpp"

#include <glm/vec3.hpp>

#include <array>
#include <cstdint>

namespace kestrune::visuals::tower_models {

// The point just under a tier's ledge slab and the slab's half-width, where accents sit.
struct TierAnchor {
  glm::vec3 point{0.0f};
  float half_width = 0.0f;
};

struct ObeliskMesh {
  engine::render::Mesh mesh;
  std::array<TierAnchor, 3> anchors;
};

// Three masonry tiers with ledge slabs and a pyramid cap, in `color` (opaque).
ObeliskMesh obelisk_mesh(engine::render::Color color);

// A closed six-sided crystal centred on `base` along `axis` (any length but zero): a body of
// `length` with a tip of `tip` above and half of it below; the ring radii jitter with `seed`.
void crystal_mesh(meshgen::MeshBuilder& builder, glm::vec3 base, glm::vec3 axis, float radius, float length,
                  float tip, std::uint32_t seed);

struct CatapultFrame {
  engine::render::Mesh wood;
  engine::render::Mesh iron;
};
CatapultFrame catapult_frame_mesh();

// A double pyramid from `base` to `tip`, widest a quarter of the way up; `sides` faces each way.
void shard_mesh(meshgen::MeshBuilder& builder, glm::vec3 base, glm::vec3 tip, float radius, std::uint32_t sides);

}  // namespace kestrune::visuals::tower_models
