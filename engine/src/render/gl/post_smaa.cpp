// Subpixel morphological anti-aliasing: edges, blend weights from the edge shapes, blending.
// The coverage of each pixel is computed from the edge's length and end shapes in the shader,
// so no lookup textures are needed.
#include "render/gl/post_chain.hpp"

namespace engine::render::gl {

namespace {

struct SmaaSettings {
  float threshold;
  float search_steps;
};

SmaaSettings smaa_settings(SmaaPreset preset) {
  const SmaaSettings table[] = {{0.15f, 4.0f}, {0.1f, 8.0f}, {0.1f, 16.0f}, {0.05f, 32.0f}};
  return table[static_cast<int>(preset) & 3];
}

}  // namespace

void PostChain::smaa_pass(const Smaa& smaa) {
  const GLuint edges = program("post_smaa_edges.frag.glsl");
  const GLuint weights = program("post_smaa_weights.frag.glsl");
  const GLuint blend = program("post_smaa_blend.frag.glsl");
  if (!edges || !weights || !blend) return;
  const SmaaSettings s = smaa_settings(smaa.preset);
  ViewState& v = *state_;
  v.smaa_edges.ensure(view_.width, view_.height, GL_RG8);
  v.smaa_weights.ensure(view_.width, view_.height, GL_RGBA8);

  v.smaa_edges.bind();
  glBindTextureUnit(0, current_);
  glBindSampler(0, nearest_sampler_);
  glProgramUniform4f(edges, 0, s.threshold, 0.0f, 0.0f, 0.0f);
  draw_fullscreen(edges);

  v.smaa_weights.bind();
  glBindTextureUnit(0, v.smaa_edges.texture());
  glBindSampler(0, nearest_sampler_);
  glProgramUniform4f(weights, 0, s.search_steps, 0.0f, 0.0f, 0.0f);
  draw_fullscreen(weights);

  PostTarget& out = write_target();
  out.bind();
  glBindTextureUnit(0, current_);
  glBindSampler(0, nearest_sampler_);
  glBindTextureUnit(1, v.smaa_weights.texture());
  glBindSampler(1, nearest_sampler_);
  draw_fullscreen(blend);
  current_ = out.texture();
}

}  // namespace engine::render::gl
