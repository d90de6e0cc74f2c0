// The masks the main pass reads: ambient occlusion (half size) and contact shadows.
#include "render/gl/post_chain.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace engine::render::gl {

std::string occlusion_defines(SsaoQuality quality) {
  const int samples[] = {4, 8, 16, 24};
  // The mask keeps the index within the four entries; quality value 2 gives "#define SAMPLES 16".
  return fmt::format("#define SAMPLES {}\n", samples[static_cast<int>(quality) & 3]);
}

// Neither program is checked here because begin turns ao_on_ off if one fails to compile, using
// the same defines and so the same cache entries.
void PostChain::ambient_occlusion_pass(GLuint depth) {
  ViewState& v = *state_;
  const ScreenSpaceAmbientOcclusion& ao = *effects_.ambient_occlusion;
  const GLuint p = program("post_ssao.frag.glsl", occlusion_defines(ao.quality_level));
  const GLuint blur = program("post_ssao_blur.frag.glsl");
  // Half size rounded up, so 1081 becomes 541 and a size of 1 stays 1 instead of dropping to 0.
  const std::uint32_t w = (view_.width + 1) / 2, h = (view_.height + 1) / 2;
  v.ao.ensure(w, h, GL_R8);
  v.ao_blurred.ensure(w, h, GL_R8);
  v.ao.bind();
  glBindTextureUnit(0, depth);
  glBindSampler(0, nearest_sampler_);
  glProgramUniform4f(p, 0, std::max(ao.radius, 1e-3f), std::max(ao.thickness, 0.0f), 0.0f, 0.0f);
  draw_fullscreen(p);
  v.ao_blurred.bind();
  glBindTextureUnit(0, v.ao.texture());
  glBindSampler(0, linear_sampler_);
  draw_fullscreen(blur);
}

void PostChain::contact_shadow_pass(GLuint depth) {
  ViewState& v = *state_;
  const ContactShadows& c = *effects_.contact_shadows;
  const GLuint p = program("post_contact_shadows.frag.glsl");
  v.contact.ensure(view_.width, view_.height, GL_R8);
  v.contact.bind();
  glBindTextureUnit(0, depth);
  glBindSampler(0, nearest_sampler_);
  // Steps are capped at 256, and negative thickness or length becomes 0.
  glProgramUniform4f(p, 0, static_cast<float>(std::min(c.steps, 256u)), std::max(c.thickness, 0.0f),
                     std::max(c.length, 0.0f), 0.0f);
  draw_fullscreen(p);
}

// The occlusion mask is half size and is filtered as it is stretched; the contact mask matches the
// view pixel for pixel, so nearest is enough.
void PostChain::bind_main_inputs() const {
  if (ao_on_) {
    glBindTextureUnit(post_binding::ambient_occlusion, state_->ao_blurred.texture());
    glBindSampler(post_binding::ambient_occlusion, linear_sampler_);
  }
  if (contact_on_) {
    glBindTextureUnit(post_binding::contact_shadows, state_->contact.texture());
    glBindSampler(post_binding::contact_shadows, nearest_sampler_);
  }
}

}  // namespace engine::render::gl
