#pragma once
// Turns a frame's draw list into instanced groups: culled, keyed by mesh and material, opaque
// groups in state order, transparent draws back to front (sharing a group where that changes no
// pixel), and the shadow casters. No GL here.
#include "engine/render/components.hpp"
#include "engine/render/frame.hpp"
#include "render/gl/gpu_layout.hpp"

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>

#include <array>
#include <limits>
#include <optional>
#include <span>
#include <vector>

namespace engine::render {

struct MaterialTraits {
  AlphaMode alpha_mode = AlphaMode::Opaque;
  float depth_bias = 0.0f;
  // Groups with equal keys share GPU state; opaque groups are sorted by it (the program).
  std::uint32_t state_key = 0;
};

class BatchSource {
 public:
  virtual ~BatchSource() = default;
  // Null when the mesh is not ready to draw.
  virtual const Aabb* mesh_bounds(const Handle<Mesh>& mesh) const = 0;
  // True when the mesh has joints and weights to skin with.
  virtual bool mesh_skinned(const Handle<Mesh>&) const { return false; }
  virtual std::optional<MaterialTraits> material(const MaterialRef& material) const = 0;
};

// A material by its store (the MaterialRef alternative) and its id there.
struct MaterialId {
  std::size_t kind = 0;
  assets::AssetId id;
  bool operator==(const MaterialId&) const = default;
};
MaterialId material_id(const MaterialRef& material);

// Groups outlive the frame whose draws they came from, so they name their assets by id.
struct DrawGroup {
  assets::AssetId mesh;
  MaterialId material;
  // Negative determinant: the winding flips.
  bool mirrored = false;
  std::uint32_t first_instance = 0;
  std::uint32_t instance_count = 0;
  // Instances carry their palette's place in DrawBatches::joints.
  bool skinned = false;
  // A mask material: its shadow is cut out like its image.
  bool masked = false;
};

struct DrawBatches {
  std::vector<gl::InstanceGpu> instances;
  // The skinning palettes of the frame's skinned draws, one after another.
  std::vector<glm::mat4> joints;
  // The frame draw each instance came from, in step with `instances`.
  std::vector<std::uint32_t> instance_items;
  // Opaque and mask, sorted by state; their instances come first.
  std::vector<DrawGroup> opaque;
  // Blend and add, back to front. A draw joins the last group of its mesh and material only
  // where no draw it then passes covers any of its screen, so the picture stays the same.
  std::vector<DrawGroup> transparent;
  // Casters inside each cascade's box, one group per mesh: those that did not move since the last
  // frame, with a hash of them (meshes, materials, places) that changes when any of them does,
  // and those that moved or are skinned.
  // A cascade whose still casters hash as its kept depth map has no still groups built.
  std::array<std::vector<DrawGroup>, gl::max_cascades> shadow;
  std::array<std::uint64_t, gl::max_cascades> shadow_still_hash{};
  std::array<bool, gl::max_cascades> shadow_still_kept{};
  std::array<std::vector<DrawGroup>, gl::max_cascades> shadow_moving;
  std::uint32_t culled = 0;
  std::uint32_t skipped = 0;  // unknown meshes or materials
};

// Six planes (xyz normal pointing inside, w distance) from a view-projection matrix.
std::array<glm::vec4, 6> frustum_planes(const glm::mat4& view_projection);
bool aabb_in_frustum(const std::array<glm::vec4, 6>& planes, const glm::mat4& world, const Aabb& box);
// A placed box, bounded by a box along the world's axes: tested against several frustums, it is
// placed once.
struct WorldBox {
  glm::vec3 centre;
  glm::vec3 extent;  // half size
};
WorldBox world_box(const glm::mat4& world, const Aabb& box);
bool in_frustum(const std::array<glm::vec4, 6>& planes, const WorldBox& box);

// The planes of a view-projection, and whether it is orthographic: then each plane's opposite
// has its normal negated, so a box meets each pair's normal once. Same verdicts as the planes.
struct CullVolume {
  std::array<glm::vec4, 6> planes;
  bool orthographic = false;
};
CullVolume cull_volume(const glm::mat4& view_projection);
bool in_frustum(const CullVolume& volume, const WorldBox& box);

// Where a box lands on screen, in normalised device coordinates; unbounded when any of its
// corners lies at or behind the eye.
struct ScreenRect {
  glm::vec2 min{-std::numeric_limits<float>::infinity()};
  glm::vec2 max{std::numeric_limits<float>::infinity()};
};
ScreenRect screen_rect(const glm::mat4& view_projection, const glm::mat4& world, const Aabb& box);

// Rebuilds `out` (reusing its storage) from the frame's draws; `cascades` are the light
// view-projections the shadow casters are culled against. `drawn_view_projection` is the matrix
// the vertices are drawn with when it differs from `view_projection` (a jittered projection).
// `kept_still_hash` holds, per cascade, the still casters' hash of a depth map drawn earlier with
// that cascade's very matrix: when this frame's hash is the same, the map needs no redraw, so
// that cascade's still groups are not built (`shadow_still_kept`).
void build_batches(const Frame& frame, const glm::mat4& view, const glm::mat4& view_projection,
                   std::span<const glm::mat4> cascades, const BatchSource& source, DrawBatches& out,
                   const std::optional<glm::mat4>& drawn_view_projection = std::nullopt,
                   std::span<const std::optional<std::uint64_t>> kept_still_hash = {});

}  // namespace engine::render
