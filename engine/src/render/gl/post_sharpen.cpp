// Contrast-adaptive sharpening.
#include "render/gl/post_chain.hpp"

namespace engine::render::gl {

void PostChain::sharpen_pass(const ContrastAdaptiveSharpening& cas) {
  const GLuint p = program("post_sharpen.frag.glsl");
  // Zero or negative strength skips the pass and leaves current_ alone.
  if (!p || cas.sharpening_strength <= 0.0f) return;
  PostTarget& out = write_target();
  out.bind();
  glBindTextureUnit(0, current_);
  // Input and output have the same size, so nearest sampling fetches exact, unblended neighbours.
  glBindSampler(0, nearest_sampler_);
  glProgramUniform4f(p, 0, cas.sharpening_strength, cas.denoise ? 1.0f : 0.0f, 0.0f, 0.0f);
  draw_fullscreen(p);
  current_ = out.texture();
}

}  // namespace engine::render::gl
