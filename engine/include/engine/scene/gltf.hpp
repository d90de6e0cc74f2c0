#pragma once
// A glTF file as CPU data: the root asset "x.glb", its scenes ("x.glb#Scene0") and its clips
// ("x.glb#Animation2"). Meshes, materials and images reach the renderer's stores once, shared
// by every scene of the file, when a scene is first prepared (see scene/render_bridge.hpp).
#include "engine/animation/clip.hpp"
#include "engine/assets/handle.hpp"
#include "engine/render/image.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine::scene {

struct NodeData {
  std::string name;
  glm::vec3 translation{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 scale{1.0f};
  std::vector<std::size_t> children;
  std::optional<std::size_t> mesh;  // index into GltfData::meshes
  std::optional<std::size_t> skin;  // index into GltfData::skins
  animation::TargetId target = 0;   // from the names above it
};

struct PrimitiveData {
  render::Mesh mesh;
  std::optional<std::size_t> material;  // index into GltfData::materials
};

struct TextureRef {
  std::size_t image = 0;  // index into GltfData::images
};

// The standard material of a glTF material; textures are named by image index until the
// scene is prepared for the renderer.
struct MaterialData {
  std::string name;
  render::StandardMaterial material;
  std::optional<TextureRef> base_color_texture;
  std::optional<TextureRef> emissive_texture;
  std::optional<TextureRef> metallic_roughness_texture;
  std::optional<TextureRef> normal_texture;
  std::optional<TextureRef> occlusion_texture;
};

struct SkinData {
  std::vector<std::size_t> joints;      // node indices
  std::vector<glm::mat4> inverse_bind;  // one per joint
};

// Everything one file holds; shared by its scenes so their materials are the same assets.
struct GltfData {
  std::vector<NodeData> nodes;
  std::vector<std::vector<PrimitiveData>> meshes;
  std::vector<MaterialData> materials;
  std::vector<render::Image> images;
  std::vector<SkinData> skins;
};

struct Scene {
  std::string name;
  std::shared_ptr<const GltfData> data;
  std::vector<std::size_t> roots;  // top nodes
};

struct Gltf {
  std::shared_ptr<const GltfData> data;
  std::vector<assets::Handle<Scene>> scenes;
  std::map<std::string, assets::Handle<Scene>> named_scenes;
  std::optional<assets::Handle<Scene>> default_scene;
  std::vector<assets::Handle<animation::AnimationClip>> animations;
  std::map<std::string, assets::Handle<animation::AnimationClip>> named_animations;
};

}  // namespace engine::scene
