#pragma once
// Post-processing between the main pass and tone mapping: the depth and motion prepass, the
// ambient-occlusion and contact-shadow masks the main pass reads, and the effects on the HDR
// image. Internal to render/gl. Nothing is allocated or drawn for an effect that is off.
#include "engine/render/frame.hpp"
#include "engine/render/post.hpp"
#include "render/draw_batches.hpp"
#include "render/gl/gl_resources.hpp"
#include "render/gl/post_target.hpp"
#include "render/gl/shader.hpp"

#include <epoxy/gl.h>
#include <glm/mat4x4.hpp>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine::render::gl {

// Mirror of PostView in engine/shaders/post_view.glsl.
struct PostBlock {
  glm::mat4 projection;
  glm::mat4 inverse_projection;
  glm::mat4 view_projection;
  glm::mat4 previous_view_projection;
  glm::vec4 size;
  glm::vec4 sun_view;
  glm::vec4 jitter;
  glm::mat4 reprojection;
};

// Texture units the main pass samples the masks from.
namespace post_binding {
inline constexpr unsigned ambient_occlusion = 11, contact_shadows = 12;
inline constexpr unsigned view_block = 6, previous_models = 4;  // uniform, storage buffer
}  // namespace post_binding

struct PostView {
  const PostEffects* effects = nullptr;
  // Which image is drawn: the history of temporal effects is kept per target.
  std::uint64_t target_key = 0;
  std::uint32_t width = 0, height = 0;
  glm::mat4 view{1.0f};
  glm::mat4 projection{1.0f};  // without jitter
  // Towards the sun, world space; contact shadows need a sun that asks for them.
  glm::vec3 to_sun{0.0f, 1.0f, 0.0f};
  bool sun_contact_shadows = false;
  // The depth texture the renderer lays down before shading (its depth prepass), or 0. The
  // masks are then made from it and the chain's own prepass is only drawn for motion.
  GLuint scene_depth = 0;
};

// The key of the post-processing state of a target image; none (the surface) is 0.
inline std::uint64_t post_target_key(assets::AssetId image) {
  return (std::uint64_t{image.generation} << 32 | image.index) + 1;
}
inline std::uint64_t post_target_key(const std::optional<Handle<Image>>& target) {
  return target ? post_target_key(target->id()) : 0;
}

// The sub-pixel offset, in NDC units, of a frame of temporal anti-aliasing.
glm::vec2 taa_jitter_ndc(std::uint32_t frame_index, std::uint32_t width, std::uint32_t height);

// Turns off (with a warning once per effect) the effects whose settings are not finite.
void drop_invalid_effects(PostEffects& effects, std::set<std::string>& warned);

// The shader defines of an ambient-occlusion quality level (its sample count).
std::string occlusion_defines(SsaoQuality quality);

// Draws the opaque groups with the rigid or the skinned program as each needs; sets
// `first_instance_location` (the same in both) per group.
using DrawOpaque = std::function<void(GLuint rigid, GLuint skinned, GLint first_instance_location)>;

class PostChain {
 public:
  PostChain();
  ~PostChain();
  PostChain(const PostChain&) = delete;
  PostChain& operator=(const PostChain&) = delete;

  // Starts a view and frees what its effects no longer use. Returns the projection the main
  // pass must draw with (jittered under temporal anti-aliasing).
  glm::mat4 begin(const PostView& view);
  // Whether the main pass must sample the masks (decides its shader variant).
  bool ambient_occlusion() const { return ao_on_; }
  bool contact_shadows() const { return contact_on_; }
  // Before the main pass: the prepass, and the masks when there is no scene depth.
  void before_main(const Frame& frame, const DrawBatches& batches, const DrawOpaque& draw);
  // In the main pass, after the scene depth is laid down and before shading: the masks from it,
  // then binds them. True when it drew (the caller rebinds its framebuffer and depth test).
  bool before_shading();
  // After the main pass: the effects on `hdr`. Returns the texture to tone map.
  GLuint after_main(GLuint hdr);

  // Drops what was kept for a target image that no longer exists.
  void forget(std::uint64_t target_key) { views_.erase(target_key); }

  // The bloom the tone mapper blends in (texture unit 1, uniform location 3); weight 0 without.
  void bind_tonemap_inputs(GLuint tonemap_program) const;
  // Whether the tone mapping blends in bloom this frame.
  bool tonemap_bloom() const { return bloom_params_.x > 0.0f; }

  // Textures held now, for checking that removed effects free theirs.
  std::size_t texture_count() const;

 private:
  // Everything kept for one target image: its effects' textures and the temporal history.
  struct ViewState {
    std::array<PostTarget, 2> scratch;
    PostTarget prepass;
    PostTarget ao, ao_blurred, contact;
    PostTarget smaa_edges, smaa_weights;
    std::vector<PostTarget> bloom_mips;
    std::array<PostTarget, 2> history;
    int newest = 0;
    bool history_valid = false;
    std::uint32_t jitter_index = 0;
    glm::mat4 previous_view_projection{1.0f};
    bool has_previous = false;
  };

  GLuint program(const std::string& fragment, const std::string& defines = {});
  void draw_fullscreen(GLuint program) const;
  PostTarget& write_target();
  void release_unused();
  void prepass(const Frame& frame, const DrawBatches& batches, const DrawOpaque& draw);
  void ambient_occlusion_pass(GLuint depth);
  void contact_shadow_pass(GLuint depth);
  void bind_main_inputs() const;
  void taa_pass();
  void fxaa_pass(const Fxaa& fxaa);
  void smaa_pass(const Smaa& smaa);
  void sharpen_pass(const ContrastAdaptiveSharpening& cas);
  void motion_blur_pass(const MotionBlur& blur);
  void bloom_pass(const Bloom& bloom);

  std::map<std::string, Program> programs_;
  std::set<std::string> failed_programs_;
  std::set<std::string> warned_effects_;
  GLuint vao_ = 0, linear_sampler_ = 0, nearest_sampler_ = 0;
  Buffer view_buffer_;
  Buffer previous_models_;
  std::vector<glm::mat4> previous_places_;  // by instance, kept between frames

  PostEffects effects_;
  PostView view_;
  glm::mat4 view_projection_{1.0f};
  glm::mat4 prepass_view_projection_{1.0f};  // as the main pass draws, jitter included
  bool velocity_on_ = false, prepass_on_ = false, ao_on_ = false, contact_on_ = false;
  bool masks_pending_ = false;
  GLuint current_ = 0;
  GLuint bloom_texture_ = 0;
  glm::vec4 bloom_params_{0.0f};  // weight, energy-conserving, scale

  std::unordered_map<std::uint64_t, ViewState> views_;
  ViewState* state_ = nullptr;  // of the view being drawn
};

}  // namespace engine::render::gl
