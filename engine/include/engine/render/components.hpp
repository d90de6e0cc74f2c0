#pragma once
// The components that make an entity drawn; shared by spawned scenes and the game.
#include "engine/render/frame.hpp"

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

}  // namespace engine::render
