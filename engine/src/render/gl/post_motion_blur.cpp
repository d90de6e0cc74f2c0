// Motion blur along the prepass's motion vectors.
#include "render/gl/post_chain.hpp"

#include <algorithm>

namespace engine::render::gl {

void PostChain::motion_blur_pass(const MotionBlur& blur) {
  const GLuint p = program("post_motion_blur.frag.glsl");
  // With no samples or a closed shutter the image passes through unchanged.
  if (!p || blur.samples == 0 || blur.shutter_angle <= 0.0f) return;
  PostTarget& out = write_target();
  out.bind();
  glBindTextureUnit(0, current_);
  glBindSampler(0, linear_sampler_);
  // Read without filtering, so motion from neighbouring pixels is not mixed.
  glBindTextureUnit(1, state_->prepass.texture());
  glBindSampler(1, nearest_sampler_);
  // Caps the cost per pixel: a setting of 64 runs as 32.
  glProgramUniform4f(p, 0, blur.shutter_angle, static_cast<float>(std::min(blur.samples, 32u)), 0.0f, 0.0f);
  draw_fullscreen(p);
  current_ = out.texture();
}

}  // namespace engine::render::gl
