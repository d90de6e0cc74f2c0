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

GLuint PostChain::program(const std::string& fragment, const std::string& defines) {
  const std::string key = fragment + "\n" + defines;
  if (auto it = programs_.find(key); it != programs_.end()) return it->second.id();
  if (failed_programs_.contains(key)) return 0;
  std::string error;
  const bool prepass = fragment == "post_prepass.frag.glsl";
  Program p(compile_program(fragment,
                            engine_shader(prepass ? "post_prepass.vert.glsl" : "fullscreen.vert.glsl"),
                            engine_shader(fragment), error, defines));
  if (!p) {
    logger()->error("post-processing shader {} failed, the effect is skipped: {}", fragment, error);
    failed_programs_.insert(key);
    return 0;
  }
  return programs_.emplace(key, std::move(p)).first->second.id();
}

void PostChain::draw_fullscreen(GLuint program) const {
  glUseProgram(program);
  glBindVertexArray(vao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
}

PostTarget& PostChain::write_target() {
  PostTarget& t = scratch_[0].allocated() && scratch_[0].texture() == current_ ? scratch_[1] : scratch_[0];
  t.ensure(view_.width, view_.height, GL_RGBA16F);
  return t;
}

glm::mat4 PostChain::begin(const PostView& view) {
  view_ = view;
  effects_ = view.effects ? *view.effects : PostEffects{};
  const PostEffects& e = effects_;
  velocity_on_ = e.taa || e.motion_blur || e.motion_vector_prepass;
  ao_on_ = e.ambient_occlusion.has_value();
  contact_on_ = e.contact_shadows && view.sun_contact_shadows && e.contact_shadows->steps > 0;
  prepass_on_ = velocity_on_ || ao_on_ || contact_on_;
  view_projection_ = view.projection * view.view;

  ViewHistory& h = histories_[view.target_key];
  if (!h.has_previous) h.previous_view_projection = view_projection_;
  glm::mat4 projection = view.projection;
  glm::vec2 jitter(0.0f);
  release_unused();

  PostBlock block{};
  block.projection = projection;
  block.inverse_projection = glm::inverse(projection);
  block.view_projection = view_projection_;
  block.previous_view_projection = h.previous_view_projection;
  const auto w = static_cast<float>(view.width), hgt = static_cast<float>(view.height);
  block.size = {w, hgt, 1.0f / w, 1.0f / hgt};
  block.sun_view = glm::vec4(glm::normalize(glm::mat3(view.view) * view.to_sun), 0.0f);
  block.jitter = glm::vec4(jitter * 0.5f, 0.0f, 0.0f);
  view_buffer_.upload(&block, sizeof block);
  return projection;
}

void PostChain::release_unused() {
  const PostEffects& e = effects_;
  if (!prepass_on_) prepass_.release();
  if (!ao_on_) {
    ao_.release();
    ao_blurred_.release();
  }
  if (!contact_on_) contact_.release();
  if (!e.smaa) {
    smaa_edges_.release();
    smaa_weights_.release();
  }
  if (!e.bloom) bloom_mips_.clear();
  if (!e.taa) {
    ViewHistory& h = histories_[view_.target_key];
    for (PostTarget& t : h.color) t.release();
    h.valid = false;
  }
  const bool image_effects = e.taa || (e.fxaa && e.fxaa->enabled) || e.smaa ||
                             (e.sharpening && e.sharpening->enabled) || e.motion_blur || e.bloom;
  if (!image_effects) {
    for (PostTarget& t : scratch_) t.release();
  }
}

void PostChain::before_main(const Frame& frame, const DrawBatches& batches, const DrawOpaque& draw) {
  (void)frame;
  (void)batches;
  (void)draw;
}

void PostChain::bind_main_inputs() const {}

GLuint PostChain::after_main(GLuint hdr) {
  current_ = hdr;
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glDisable(GL_FRAMEBUFFER_SRGB);
  glBindBufferBase(GL_UNIFORM_BUFFER, post_binding::view_block, view_buffer_.id());
  const PostEffects& e = effects_;
  if (e.bloom) bloom_pass(*e.bloom);

  ViewHistory& h = histories_[view_.target_key];
  h.previous_view_projection = view_projection_;
  h.has_previous = true;
  return current_;
}

std::size_t PostChain::texture_count() const {
  std::size_t n = 0;
  auto count = [&](const PostTarget& t) { n += (t.allocated() ? 1 : 0) + (t.depth() ? 1 : 0); };
  for (const PostTarget& t : scratch_) count(t);
  count(prepass_);
  count(ao_);
  count(ao_blurred_);
  count(contact_);
  count(smaa_edges_);
  count(smaa_weights_);
  for (const PostTarget& t : bloom_mips_) count(t);
  for (const auto& [key, h] : histories_) {
    for (const PostTarget& t : h.color) count(t);
  }
  return n;
}

}  // namespace engine::render::gl
