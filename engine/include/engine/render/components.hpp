#pragma once
// The components that make an entity drawn; shared by spawned scenes and the game.
#include "engine/render/frame.hpp"

#include <glm/mat4x4.hpp>

#include <cstddef>
#include <vector>

namespace engine::render {

// An entity with Mesh3d, MeshMaterial3d, a GlobalTransform and (inherited) visibility is drawn.
// The handles keep their assets alive.
struct Mesh3d {
  Handle<Mesh> mesh;
  bool operator==(const Mesh3d&) const = default;
};
struct MeshMaterial3d {
  MaterialRef material;
  bool operator==(const MeshMaterial3d&) const = default;
};
struct NotShadowCaster {};
struct NotShadowReceiver {};
// For geometry rewritten every frame whose bounds are not kept up to date.
struct NoFrustumCulling {};
// Casts its shadow from this world placement instead of its GlobalTransform, so motion that the
// shadow need not follow (a sway in the wind) leaves the cached shadow maps valid.
struct ShadowTransform {
  glm::mat4 world{1.0f};
  bool operator==(const ShadowTransform&) const = default;
};

// Skinning input of a mesh with joints and weights: for joint j, inverse(mesh world) * joint
// world * inverse bind, so the mesh's own GlobalTransform still places the skinned result.
// At most `max_joints` entries are used; a vertex naming a joint past the end uses the last.
struct JointMatrices {
  std::vector<glm::mat4> matrices;
};
inline constexpr std::size_t max_joints = 256;

}  // namespace engine::render
