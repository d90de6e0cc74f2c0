#pragma once
// The OpenGL renderer. Internal to the engine: the UI pass and other engine GL code may use
// what is here; nothing outside engine/src/render/gl should.
#include "engine/render/frame.hpp"
#include "engine/render/renderer.hpp"
#include "render/cascades.hpp"
#include "render/draw_batches.hpp"
#include "render/light_tiles.hpp"
#include "render/gl/gl_resources.hpp"
#include "render/gl/gpu_layout.hpp"
#include "render/gl/shader.hpp"

#include <epoxy/gl.h>

#include <functional>
#include <map>
#include <utility>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace engine::render::gl {

// What an overlay pass (the UI) draws into: the final image after tone mapping.
struct OverlayTarget {
  GLuint framebuffer = 0;  // 0 = the window's surface
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  // Writes are sRGB-encoded by GL (GL_FRAMEBUFFER_SRGB is on) when true; else the pass encodes.
  bool srgb_framebuffer = true;
};
// Returns the milliseconds it spent preparing its draws before any GL call: the frame's
// preparation, like the batching, and not the driver's.
using OverlayPass = std::function<double(const OverlayTarget&)>;

struct GpuMaterial {
  Buffer uniforms;
  Buffer extension_uniforms;
  StandardMaterial base;
  bool extension = false;
  std::array<std::optional<Handle<Image>>, extension_array_count> arrays;
  Handle<Shader> shader;
  std::uint32_t texture_bits = 0;  // textures bound and uploaded, texture_bit::*
  // The program its variant was last given, unskinned and skinned, so that batching looks it up
  // once per change instead of once per frame; valid while no program has been forgotten since.
  struct ProgramMemo {
    std::uint32_t variant = UINT32_MAX;
    assets::AssetId shader;
    std::uint64_t programs_version = 0;
    GLuint program = 0;
  };
  mutable std::array<ProgramMemo, 2> program_memo{};

  // Whether its surfaces are laid down by the depth prepass (when the frame has one).
  bool in_depth_prepass() const { return base.alpha_mode == AlphaMode::Opaque && base.depth_prepass; }
};

class PostChain;

// The largest anisotropy samplers may ask of the driver named by `gl_renderer` (GL_RENDERER),
// which reports `reported` as its maximum. None on Mesa's software rasterisers: their
// anisotropic filter walks every texel of the pixel's footprint, without the tap limit of a GPU,
// so one sliver triangle can hold a frame for seconds.
float usable_anisotropy(std::string_view gl_renderer, float reported);

class GlRenderer final : public BatchSource {
 public:
  static std::unique_ptr<GlRenderer> create(GpuContext& context, std::string& error);
  // Use create(); public for make_unique.
  explicit GlRenderer(GpuContext& context);
  ~GlRenderer() override;

  void set_settings(const RendererSettings& settings);
  const RendererSettings& settings() const { return settings_; }
  FrameStats render(const RenderStores& stores, const Frame& frame);
  std::vector<std::uint8_t> read_pixels(const Handle<Image>& image);
  void finish() { glFinish(); }
  // The light lists per tile the last frame shaded its prepass surfaces with, read back from
  // the GPU (waits for it; tests).
  LightTiles read_light_tiles() const;

  // The texture of an uploaded image, or null.
  const GpuTexture* texture(const Handle<Image>& image) const { return texture(image.id()); }
  const GpuTexture* texture(assets::AssetId image) const;
  // Runs after tone mapping each frame, in order of registration. Returns an id for removal.
  std::uint32_t add_overlay_pass(OverlayPass pass);
  void remove_overlay_pass(std::uint32_t id);
  const PostChain& post() const { return *post_; }

  // BatchSource
  const Aabb* mesh_bounds(const Handle<Mesh>& mesh) const override;
  bool mesh_skinned(const Handle<Mesh>& mesh) const override;
  std::optional<MaterialTraits> material(const MaterialRef& material) const override;

 private:
  bool init(std::string& error);
  void sync(const RenderStores& assets);
  void sync_material(GpuMaterial& gpu, const StandardMaterial& m);
  // The program of the material's variant for this frame, compiled on first use.
  GLuint program_for(const GpuMaterial& m, bool skinned = false) const;
  // The shadow pass's program, compiled on first use.
  GLuint depth_program(bool skinned, bool masked);
  const GpuMaterial* gpu_material(const MaterialRef& material) const;
  const GpuMaterial* gpu_material(MaterialId material) const;
  std::uint32_t variant_of(const GpuMaterial& m) const;
  GLuint compile_variant(const GpuMaterial* extension, std::uint32_t variant) const;

 public:
  // The shader variants compiled since the last call.
  std::uint32_t take_variants_compiled() { return std::exchange(variants_compiled_, 0); }

 private:
  bool ensure_targets(std::uint32_t width, std::uint32_t height);
  void ensure_shadow_map(std::uint32_t layers);
  void fit_shadow_cascades(const Frame& frame, float aspect);
  void upload_view(const Frame& frame, const glm::mat4& view, const glm::mat4& projection,
                   std::uint32_t width, std::uint32_t height);
  void shadow_pass(FrameStats& stats);
  void draw_casters(const std::vector<DrawGroup>& groups, const glm::mat4& light_matrix, FrameStats& stats);
  // Into the shadow framebuffer's depth: the kept still depth of `layer`.
  void copy_still_depth(std::uint32_t layer);
  void main_pass(const Frame& frame, FrameStats& stats);
  // Returns the vertices it sent.
  std::uint64_t draw_group(const DrawGroup& group, bool shadow);
  void bind_material(const GpuMaterial& m);
  // Depth of the opaque groups, so that the main pass shades each pixel once.
  void depth_prepass(FrameStats& stats);
  // Narrows the light tiles to the prepass's depth; picks the grids the main pass reads.
  void cull_lights_by_depth();
  // What a mask material's shadow needs: its uniforms and base texture.
  void bind_mask(const GpuMaterial& m);
  void draw_prepass_geometry(GLuint rigid, GLuint skinned, GLint first_instance_location);
  // Returns what the overlay passes spent preparing their draws (ms).
  double tonemap_pass(const Camera& camera, const OverlayTarget& target, bool overlays, GLuint source);
  GradingBlock grading_block(const Camera& camera, bool srgb_target) const;
  GLuint tonemap_program(const Camera& camera, bool srgb_target, bool bloom);
  // A frame with nothing drawn and no effects is one colour: tone-mapped in a single pixel (read
  // back once while the camera's grading stays), it clears the target, instead of full-size HDR
  // clears and a full-size tone mapping.
  void empty_frame(const Frame& frame, const OverlayTarget& target);
  void warn_once(std::uint64_t key, const std::string& message);

  GpuContext& context_;
  RendererSettings settings_;
  float max_anisotropy_ = 1.0f;

  Program standard_program_;
  std::array<Program, 4> depth_programs_;  // by skinned + 2 * masked
  Program tonemap_program_;
  // Writes a layer of the kept still depth into the frame's shadow map.
  Program shadow_copy_program_;
  // The tone-mapping variants by bloom, grading, curve and encoding, compiled on first use.
  std::map<std::uint32_t, Program> tonemap_programs_;
  struct ProgramKey {
    std::uint32_t shader_index = UINT32_MAX;  // UINT32_MAX: the standard fragment stage
    std::uint32_t shader_generation = 0;
    std::uint32_t variant = 0;
    auto operator<=>(const ProgramKey&) const = default;
  };
  // Variants are compiled while batching, hence mutable.
  mutable std::map<ProgramKey, Program> programs_;
  // Counts the times programs were forgotten: a material's memo of an older count is stale.
  std::uint64_t programs_version_ = 1;
  // Shader variants compiled since the last frame's count was taken.
  mutable std::uint32_t variants_compiled_ = 0;
  // GPU copies by asset id; the stores' removals drop them.
  std::unordered_map<assets::AssetId, Shader> extension_shaders_;
  bool frame_fog_ = false;
  bool frame_shadows_ = false;
  bool frame_occlusion_ = false, frame_contact_shadows_ = false;
  std::unique_ptr<PostChain> post_;

  std::unordered_map<assets::AssetId, GpuMesh> meshes_;
  // What batching asks of each uploaded mesh, by asset index, beside meshes_: a look-up there for
  // each mesh of each frame misses the cache, as its nodes lie all over the heap.
  struct MeshFacts {
    std::uint32_t generation = 0;
    bool uploaded = false;
    bool skinned = false;
    Aabb bounds;
  };
  std::vector<MeshFacts> mesh_facts_;
  const MeshFacts* mesh_facts(assets::AssetId mesh) const;
  std::unordered_map<assets::AssetId, GpuTexture> textures_;
  std::unordered_map<assets::AssetId, GpuMaterial> materials_;
  std::unordered_map<assets::AssetId, GpuMaterial> extension_materials_;

  GpuTexture white_texture_;
  GpuTexture fallback_array_;
  GLuint empty_vao_ = 0;

  Buffer view_buffer_;
  glm::mat4 view_projection_{1.0f};  // of the view being drawn
  glm::mat4 view_{1.0f}, drawn_projection_{1.0f};
  Buffer grading_buffer_;
  Buffer point_light_buffer_;
  std::vector<PointLightGpu> point_lights_gpu_;  // kept between frames, as is its memory
  Buffer light_grid_buffer_;
  // The tiles' lists after the depth test: for the surfaces in the prepass, and for those drawn
  // in front of it (masked and blended). Both are light_grid_buffer_ when nothing was culled.
  Buffer opaque_light_grid_, front_light_grid_;
  GLuint opaque_grid_ = 0, front_grid_ = 0;
  Program light_cull_program_;
  LightTiles light_tiles_;
  std::vector<LightSphere> light_spheres_;
  Buffer instance_buffer_;
  Buffer joint_buffer_;

  // HDR colour and depth at the size of the current target.
  GLuint hdr_framebuffer_ = 0, hdr_color_ = 0, hdr_depth_ = 0;
  std::uint32_t hdr_width_ = 0, hdr_height_ = 0;
  GLuint hdr_sampler_ = 0;
  // The one pixel of an empty frame: its HDR colour, and the tone-mapped colour for sRGB targets
  // [0] and for the window's linear surface [1].
  GLuint flat_framebuffer_ = 0, flat_hdr_ = 0;
  std::array<GLuint, 2> flat_output_framebuffers_{}, flat_outputs_{};
  struct FlatColor {
    bool valid = false;
    glm::vec3 clear{0.0f};
    GradingBlock grading{};
    std::array<std::uint8_t, 4> bytes{};
  };
  std::array<FlatColor, 2> flat_colors_;

  GLuint shadow_framebuffer_ = 0, shadow_map_ = 0, shadow_sampler_ = 0;
  // The still casters' depth per cascade, and what it was drawn for.
  GLuint still_shadow_map_ = 0;
  struct StillShadow {
    bool valid = false;
    glm::mat4 light_matrix{1.0f};
    std::uint64_t casters = 0;
  };
  std::array<StillShadow, max_cascades> still_shadows_;
  // By mesh asset index, a bit for each cascade whose kept depth drew that mesh: rewriting or
  // removing a mesh stales only those cascades (the effect meshes, rewritten every frame, cast none).
  std::vector<std::uint8_t> still_casts_by_mesh_;
  void keep_still_casters(std::uint32_t cascade, const std::vector<DrawGroup>& groups);
  // Per cascade, the hash of its kept still depth when that depth was drawn with this frame's matrix.
  std::array<std::optional<std::uint64_t>, max_cascades> kept_still_hashes() const;
  // The map the main pass samples this frame.
  GLuint sampled_shadow_map_ = 0;
  std::uint64_t motion_prepass_vertices_ = 0;
  std::uint32_t shadow_map_size_ = 0, shadow_map_layers_ = 0;
  std::uint32_t cascade_count_ = 0;
  std::vector<Cascade> cascades_;  // this frame's, kept for the next fit
  std::vector<glm::mat4> cascade_matrices_;
  std::vector<float> cascade_near_, cascade_far_, cascade_texel_;

  DrawBatches batches_;
  std::vector<std::pair<std::uint32_t, OverlayPass>> overlays_;
  std::uint32_t next_overlay_ = 1;
  std::unordered_set<std::uint64_t> warned_;
};

}  // namespace engine::render::gl
