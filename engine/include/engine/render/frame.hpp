#pragma once
// What the renderer draws in one frame: a camera, lights and a list of draws.
#include "engine/assets/assets.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/handle.hpp"
#include "engine/render/image.hpp"
#include "engine/render/light.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>

#include <optional>
#include <span>
#include <variant>
#include <vector>

namespace engine::render {

using MaterialRef = std::variant<Handle<StandardMaterial>, Handle<ExtensionMaterial>>;

// The same material without a reference (see Handle::borrow).
inline MaterialRef borrow(const MaterialRef& material) {
  return std::visit([](const auto& h) { return MaterialRef(h.borrow()); }, material);
}

// The stores a frame's handles refer to; the renderer uploads what changed in them before it
// draws. In the app they are the Assets<T> resources the asset server also loads into.
struct RenderStores {
  assets::Assets<Mesh>& meshes;
  assets::Assets<Image>& images;
  assets::Assets<StandardMaterial>& materials;
  assets::Assets<ExtensionMaterial>& extension_materials;
  assets::Assets<Shader>& shaders;
};

// Stores of its own, for a renderer used without an app (tests, benchmarks, tools).
struct RenderAssets {
  assets::Assets<Mesh> meshes;
  assets::Assets<Image> images;
  assets::Assets<StandardMaterial> materials;
  assets::Assets<ExtensionMaterial> extension_materials;
  assets::Assets<Shader> shaders;

  RenderStores stores() { return {meshes, images, materials, extension_materials, shaders}; }
};

// Its handles may be borrowed (Handle::borrow) when strong ones outlive the render() call. What
// its pointers and span point to must stay valid until render() returns: a frame has thousands
// of draws, so each is kept small and copies no matrix but its own place.
struct DrawItem {
  Handle<Mesh> mesh;
  MaterialRef material;
  glm::mat4 world{1.0f};
  bool casts_shadows = true;
  bool receives_shadows = true;
  // False for geometry whose bounds are not known (rewritten every frame).
  bool frustum_cull = true;
  // Placed anew since the previous frame (the shadow cache then draws it as a moving caster).
  bool moved = false;
  // Where it was drawn in the previous frame, for motion vectors; null = it did not move.
  const glm::mat4* previous_world = nullptr;
  // Where its shadow is cast from, when not from `world` (see ShadowTransform).
  const glm::mat4* shadow_world = nullptr;
  // The skinning palette of a mesh with joints and weights (see JointMatrices). Empty: drawn
  // unskinned.
  std::span<const glm::mat4> joint_matrices = {};
};

struct SunLight {
  DirectionalLight light;
  // The direction the light travels, unit length.
  glm::vec3 direction{0.0f, -1.0f, 0.0f};
};

struct PlacedPointLight {
  PointLight light;
  glm::vec3 position{0.0f};
};

struct Frame {
  Camera camera;
  // The image to draw into (it must be a render target); none draws to the context's surface.
  std::optional<Handle<Image>> target;
  // Whether the overlay passes (the interface) draw over this frame.
  bool overlays = true;
  // The first sun lights the scene and casts the shadows when enabled; others are ignored.
  std::vector<SunLight> suns;
  AmbientLight ambient;
  std::vector<PlacedPointLight> point_lights;
  std::vector<DrawItem> draws;
};

struct FrameStats {
  std::uint32_t draw_calls = 0;
  std::uint32_t instances = 0;
  std::uint32_t culled = 0;
  std::uint32_t shadow_draw_calls = 0;
  // Shader variants compiled during the frame: the renderer compiles each on first use, so a
  // frame that still meets new materials reports work that was waiting.
  std::uint32_t shader_variants_compiled = 0;
  // Vertices sent per pass: indices (or vertices of unindexed meshes) times instances. The
  // prepass counts every depth-only view of the scene (the depth and motion prepasses).
  std::uint64_t prepass_vertices = 0, main_vertices = 0, shadow_vertices = 0;
  // Cascades whose still casters were drawn this frame; the others came from the cache.
  std::uint32_t shadow_cascades_drawn = 0;
  // CPU time of the calling thread inside render(), the driver's share on it included (the
  // rasteriser's own threads are not); wall time, waits included, beside it.
  double cpu_ms = 0.0;
  double wall_ms = 0.0;
  // Of that, our own preparation: culling, batching, cascades and uniform data.
  double prepare_ms = 0.0;
  // Wall time of uploading what changed in the stores (images, meshes, materials) before drawing.
  double upload_ms = 0.0;
};

}  // namespace engine::render
