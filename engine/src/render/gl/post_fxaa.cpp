// Fast approximate anti-aliasing.
#include "render/gl/post_chain.hpp"

namespace engine::render::gl {

namespace {

// Thresholds of each sensitivity, coarse to fine.
float edge_threshold(Sensitivity s) {
  const float v[] = {0.250f, 0.166f, 0.125f, 0.063f, 0.031f};
  // The remainder keeps the index inside the table: a value of 5 would read entry 0 rather than
  // run past the end.
  return v[static_cast<int>(s) % 5];
}
float edge_threshold_min(Sensitivity s) {
  const float v[] = {0.0833f, 0.0625f, 0.0312f, 0.0156f, 0.0078f};
  return v[static_cast<int>(s) % 5];
}

}  // namespace

void PostChain::fxaa_pass(const Fxaa& fxaa) {
  const GLuint p = program("post_fxaa.frag.glsl");
  // Leaving before write_target keeps current_ as it was, so the next effect simply reads the
  // unfiltered image.
  if (!p) return;
  PostTarget& out = write_target();
  out.bind();
  glBindTextureUnit(0, current_);
  glBindSampler(0, linear_sampler_);
  glProgramUniform4f(p, 0, edge_threshold(fxaa.edge_threshold), edge_threshold_min(fxaa.edge_threshold_min),
                     0.0f, 0.0f);
  draw_fullscreen(p);
  current_ = out.texture();
}

}  // namespace engine::render::gl
