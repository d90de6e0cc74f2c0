#pragma once
// Components of instanced scenes: names, mesh parts, skins and the scene root itself.
#include "engine/animation/clip.hpp"
#include "engine/assets/handle.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/render/components.hpp"
#include "engine/scene/gltf.hpp"

#include <glm/mat4x4.hpp>

#include <memory>
#include <string>
#include <vector>

namespace engine::scene {

// A node's name from the file.
struct Name {
  std::string value;
  bool operator==(const Name&) const = default;
};

// A drawn mesh part carries the renderer's own components.
using render::Mesh3d;
using render::MeshMaterial3d;

// Put on an entity to instance a scene under it once the scene has loaded.
struct SceneRoot {
  assets::Handle<Scene> scene;
};

// Inserted on the SceneRoot entity when its scene has been instanced (or failed to load).
struct SceneInstance {
  std::vector<ecs::Entity> nodes;  // by the file's node index; invalid for nodes of other scenes
  bool failed = false;
};

// On a mesh part of a skinned node: its joints and their inverse bind matrices.
struct SkinnedMesh {
  std::vector<ecs::Entity> joints;
  std::shared_ptr<const std::vector<glm::mat4>> inverse_bind;
};

// The renderer's skinning input, written after transform propagation.
using render::JointMatrices;
using render::max_joints;

}  // namespace engine::scene
