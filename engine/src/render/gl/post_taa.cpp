// Temporal anti-aliasing: the sub-pixel jitter of the view and the resolve into the history.
#include "render/gl/post_chain.hpp"

namespace engine::render::gl {

namespace {

// Halton sequence in base 2 and 3: sub-pixel offsets that cover a pixel evenly over 8 frames.
float halton(std::uint32_t index, std::uint32_t base) {
  float f = 1.0f, r = 0.0f;
  while (index > 0) {
    f /= static_cast<float>(base);
    r += f * static_cast<float>(index % base);
    index /= base;
  }
  return r;
}

}  // namespace

glm::vec2 taa_jitter_ndc(std::uint32_t frame_index, std::uint32_t width, std::uint32_t height) {
  const std::uint32_t i = frame_index % 8 + 1;
  return glm::vec2(halton(i, 2) - 0.5f, halton(i, 3) - 0.5f) * 2.0f /
         glm::vec2(static_cast<float>(width), static_cast<float>(height));
}

void PostChain::taa_pass() {
  ViewState& v = *state_;
  const GLuint p = program("post_taa.frag.glsl");
  if (!p) return;
  for (PostTarget& t : v.history) t.ensure(view_.width, view_.height, GL_RGBA16F);
  const int next = 1 - v.newest;
  v.history[static_cast<std::size_t>(next)].bind();
  glBindTextureUnit(0, current_);
  glBindSampler(0, nearest_sampler_);
  glBindTextureUnit(1, v.history[static_cast<std::size_t>(v.newest)].texture());
  glBindSampler(1, linear_sampler_);
  glBindTextureUnit(2, v.prepass.texture());
  glBindSampler(2, nearest_sampler_);
  glBindTextureUnit(3, v.prepass.depth());
  glBindSampler(3, nearest_sampler_);
  glProgramUniform4f(p, 0, 0.1f, v.history_valid ? 1.0f : 0.0f, 0.0f, 0.0f);
  draw_fullscreen(p);
  v.newest = next;
  v.history_valid = true;
  ++v.jitter_index;
  current_ = v.history[static_cast<std::size_t>(next)].texture();
}

}  // namespace engine::render::gl
