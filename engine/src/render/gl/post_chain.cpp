/*
 * Prepares and runs the effects around the main pass, one target image at a time. begin settles
 * which effects run, points state_ at that target's textures and history and fills the uniform
 * block the passes read, so it has to come before the other drawing calls. The masks are then
 * drawn in before_main or, when the renderer supplies its own depth, in before_shading. after_main
 * hands the HDR image from effect to effect through current_, and bind_tonemap_inputs passes the
 * bloom result on.
 */
#include "render/gl/post_chain.hpp"

#include "engine/log.hpp"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/matrix.hpp>

namespace engine::render::gl {

namespace {

std::shared_ptr<spdlog::logger> logger() { return log::get("engine::render"); }

GLuint clamp_sampler(GLenum filter) {
  GLuint s = 0;
  glCreateSamplers(1, &s);
  glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(filter));
  glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(filter));
  glSamplerParameteri(s, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glSamplerParameteri(s, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return s;
}

// Whether any effect works on the HDR image after the main pass.
bool image_effects(const PostEffects& e) {
  return e.taa || (e.fxaa && e.fxaa->enabled) || e.smaa || (e.sharpening && e.sharpening->enabled) ||
         e.motion_blur || e.bloom;
}

}  // namespace

PostChain::PostChain() {
  glCreateVertexArrays(1, &vao_);
  linear_sampler_ = clamp_sampler(GL_LINEAR);
  nearest_sampler_ = clamp_sampler(GL_NEAREST);
}

PostChain::~PostChain() {
  glDeleteVertexArrays(1, &vao_);
  const GLuint samplers[] = {linear_sampler_, nearest_sampler_};
  glDeleteSamplers(2, samplers);
}

// Compiles on first request and caches by file name plus defines, so each variant is its own
// entry. A failed variant is remembered too: it is logged once and gives 0 from then on instead of
// being compiled again every frame.
GLuint PostChain::program(const std::string& fragment, const std::string& defines) {
  const std::string key = fragment + "\n" + defines;
  if (auto it = programs_.find(key); it != programs_.end()) return it->second.id();
  if (failed_programs_.contains(key)) return 0;
  std::string error;
  const bool prepass = fragment == "post_prepass.frag.glsl";
  Program p(compile_program(fragment, engine_shader(prepass ? "depth.vert.glsl" : "fullscreen.vert.glsl"),
                            engine_shader(fragment), error, defines));
  if (!p) {
    logger()->error("post-processing shader {} failed, the effect is skipped: {}", fragment, error);
    failed_programs_.insert(key);
    return 0;
  }
  return programs_.emplace(key, std::move(p)).first->second.id();
}

// No vertex buffer is involved, but core GL still needs a bound vertex array to draw, hence vao_.
void PostChain::draw_fullscreen(GLuint program) const {
  glUseProgram(program);
  glBindVertexArray(vao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
}

// Picks the scratch target that current_ is not in, so a pass never reads the texture it writes.
// The first effect gets scratch[0], the next scratch[1], then scratch[0] again.
PostTarget& PostChain::write_target() {
  auto& scratch = state_->scratch;
  PostTarget& t = scratch[0].allocated() && scratch[0].texture() == current_ ? scratch[1] : scratch[0];
  t.ensure(view_.width, view_.height, GL_RGBA16F);
  return t;
}

glm::mat4 PostChain::begin(const PostView& view) {
  view_ = view;
  effects_ = view.effects ? *view.effects : PostEffects{};
  drop_invalid_effects(effects_, warned_effects_);
  const PostEffects& e = effects_;
  velocity_on_ = e.taa || e.motion_blur || e.motion_vector_prepass;
  ao_on_ = e.ambient_occlusion.has_value();
  contact_on_ = e.contact_shadows && view.sun_contact_shadows && e.contact_shadows->steps > 0;
  // Motion always needs the prepass; the masks need it only when the renderer gives no depth of
  // its own.
  prepass_on_ = velocity_on_ || ((ao_on_ || contact_on_) && !view.scene_depth);
  // An effect whose shaders do not compile is skipped, so the main pass never samples a mask
  // that was not drawn.
  const std::string motion = velocity_on_ ? "#define MOTION\n" : "";
  if (prepass_on_ && (!program("post_prepass.frag.glsl", motion) ||
                      !program("post_prepass.frag.glsl", motion + "#define SKINNED\n"))) {
    velocity_on_ = ao_on_ = contact_on_ = prepass_on_ = false;
  }
  if (ao_on_ && (!program("post_ssao.frag.glsl", occlusion_defines(e.ambient_occlusion->quality_level)) ||
                 !program("post_ssao_blur.frag.glsl"))) {
    ao_on_ = false;
  }
  if (contact_on_ && !program("post_contact_shadows.frag.glsl")) contact_on_ = false;
  view_projection_ = view.projection * view.view;

  // Creates the state on a target's first use. Map growth does not move the elements, so the
  // pointer holds until the entry is erased.
  state_ = &views_[view.target_key];
  ViewState& h = *state_;
  // On the first frame the current matrix stands in for the previous one, so the camera seems not
  // to have moved.
  if (!h.has_previous) h.previous_view_projection = view_projection_;
  glm::mat4 projection = view.projection;
  glm::vec2 jitter(0.0f);
  if (e.taa && velocity_on_) {
    const bool resized = h.history[0].allocated() &&
                         (h.history[0].width() != view.width || h.history[0].height() != view.height);
    // History of another size no longer matches the image, so accumulation starts over.
    if (e.taa->reset || resized) {
      h.history_valid = false;
      h.jitter_index = 0;
    }
    jitter = taa_jitter_ndc(h.jitter_index, view.width, view.height);
    // Multiplying from the left adds jitter times w to the clip position, so after the divide
    // every depth shifts by the same offset. view_projection_ was taken before this and stays free
    // of jitter.
    projection = glm::translate(glm::mat4(1.0f), glm::vec3(jitter, 0.0f)) * projection;
  }
  // Comes before the early return so that textures are freed even when the last effect was just
  // turned off.
  release_unused();
  if (!prepass_on_ && !ao_on_ && !contact_on_ && !image_effects(e)) return projection;  // nothing to draw

  PostBlock block{};
  block.projection = projection;
  prepass_view_projection_ = projection * view.view;
  block.inverse_projection = glm::inverse(projection);
  block.view_projection = view_projection_;
  block.previous_view_projection = h.previous_view_projection;
  const auto w = static_cast<float>(view.width), hgt = static_cast<float>(view.height);
  block.size = {w, hgt, 1.0f / w, 1.0f / hgt};
  // The mat3 drops the view's translation, since this is a direction and not a point.
  block.sun_view = glm::vec4(glm::normalize(glm::mat3(view.view) * view.to_sun), 0.0f);
  // NDC spans 2 units where texture coordinates span 1, so an NDC offset of 0.002 becomes 0.001.
  block.jitter = glm::vec4(jitter * 0.5f, 0.0f, 0.0f);
  // Takes a current clip position back to the world and on to the previous frame's clip space.
  block.reprojection = h.previous_view_projection * glm::inverse(view_projection_);
  view_buffer_.upload(&block, sizeof block);
  return projection;
}

void PostChain::release_unused() {
  const PostEffects& e = effects_;
  ViewState& v = *state_;
  if (!prepass_on_) v.prepass.release();
  if (!ao_on_) {
    v.ao.release();
    v.ao_blurred.release();
  }
  if (!contact_on_) v.contact.release();
  if (!e.smaa) {
    v.smaa_edges.release();
    v.smaa_weights.release();
  }
  if (!e.bloom) v.bloom_mips.clear();
  if (!e.taa) {
    for (PostTarget& t : v.history) t.release();
    v.history_valid = false;
  }
  if (!image_effects(e)) {
    for (PostTarget& t : v.scratch) t.release();
  }
}

void PostChain::before_main(const Frame& frame, const DrawBatches& batches, const DrawOpaque& draw) {
  // Stays set past this call only when the masks wait for the renderer's depth; before_shading
  // then draws them.
  masks_pending_ = ao_on_ || contact_on_;
  if (!prepass_on_) return;
  glBindBufferBase(GL_UNIFORM_BUFFER, post_binding::view_block, view_buffer_.id());
  prepass(frame, batches, draw);
  // The prepass leaves depth testing on, which could reject the full-screen mask draws.
  glDisable(GL_DEPTH_TEST);
  if (masks_pending_ && !view_.scene_depth) {
    if (ao_on_) ambient_occlusion_pass(state_->prepass.depth());
    if (contact_on_) contact_shadow_pass(state_->prepass.depth());
    masks_pending_ = false;
  }
}

bool PostChain::before_shading() {
  const bool draw = masks_pending_;
  if (draw) {
    glBindBufferBase(GL_UNIFORM_BUFFER, post_binding::view_block, view_buffer_.id());
    glDisable(GL_DEPTH_TEST);
    if (ao_on_) ambient_occlusion_pass(view_.scene_depth);
    if (contact_on_) contact_shadow_pass(view_.scene_depth);
    masks_pending_ = false;
  }
  // Runs even when nothing was drawn here, because before_main may already have made the masks.
  bind_main_inputs();
  return draw;
}

GLuint PostChain::after_main(GLuint hdr) {
  current_ = hdr;
  // Cleared each frame so that a bloom pass that is off or returns early leaves weight 0 for the
  // tone mapper.
  bloom_texture_ = 0;
  bloom_params_ = glm::vec4(0.0f);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glDisable(GL_FRAMEBUFFER_SRGB);
  glBindBufferBase(GL_UNIFORM_BUFFER, post_binding::view_block, view_buffer_.id());
  const PostEffects& e = effects_;
  if (e.taa && velocity_on_) taa_pass();
  // SMAA wins when both are set; FXAA is then not run.
  if (e.smaa) {
    smaa_pass(*e.smaa);
  } else if (e.fxaa && e.fxaa->enabled) {
    fxaa_pass(*e.fxaa);
  }
  if (e.sharpening && e.sharpening->enabled) sharpen_pass(*e.sharpening);
  if (e.motion_blur && velocity_on_) motion_blur_pass(*e.motion_blur);
  if (e.bloom) bloom_pass(*e.bloom);

  // Saved last, since the effects above still need the older matrix.
  state_->previous_view_projection = view_projection_;
  state_->has_previous = true;
  return current_;
}

void PostChain::bind_tonemap_inputs(GLuint tonemap_program) const {
  glProgramUniform4f(tonemap_program, 3, bloom_params_.x, bloom_params_.y, bloom_params_.z, bloom_params_.w);
  if (bloom_texture_) {
    glBindTextureUnit(1, bloom_texture_);
    glBindSampler(1, linear_sampler_);
  }
}

std::size_t PostChain::texture_count() const {
  std::size_t n = 0;
  // A target with a depth texture counts as two.
  auto count = [&](const PostTarget& t) { n += (t.allocated() ? 1 : 0) + (t.depth() ? 1 : 0); };
  for (const auto& [key, v] : views_) {
    for (const PostTarget& t : v.scratch) count(t);
    count(v.prepass);
    count(v.ao);
    count(v.ao_blurred);
    count(v.contact);
    count(v.smaa_edges);
    count(v.smaa_weights);
    for (const PostTarget& t : v.bloom_mips) count(t);
    for (const PostTarget& t : v.history) count(t);
  }
  return n;
}

}  // namespace engine::render::gl
