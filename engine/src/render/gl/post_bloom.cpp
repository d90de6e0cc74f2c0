// Bloom: the image is filtered down a chain of half-size levels, then back up, each level
// blended into the next larger one with a weight that depends on how wide its blur is. The tone
// mapper blends the largest level into the image.
#include "render/gl/post_chain.hpp"

#include <algorithm>
#include <cmath>

namespace engine::render::gl {

namespace {

// Weight of a chain level; `level` 0 is the largest, `last` the smallest.
float level_weight(const Bloom& b, std::size_t level, std::size_t last) {
  const float m = last == 0 ? 0.0f : static_cast<float>(level) / static_cast<float>(last);
  const float curvature = std::clamp(b.low_frequency_boost_curvature, 0.0f, 0.999f);
  float boost = (1.0f - std::pow(1.0f - m, 1.0f / (1.0f - curvature))) * b.low_frequency_boost;
  const float high_pass = std::max(b.high_pass_frequency, 1e-4f);
  const float pass = 1.0f - std::clamp((m - high_pass) / high_pass, 0.0f, 1.0f);
  if (b.composite_mode == BloomCompositeMode::EnergyConserving) boost *= 1.0f - b.intensity;
  return std::clamp((b.intensity + boost) * pass, 0.0f, 1.0f);
}

}  // namespace

void PostChain::bloom_pass(const Bloom& bloom) {
  const GLuint down = program("post_bloom_down.frag.glsl");
  const GLuint up = program("post_bloom_up.frag.glsl");
  if (!down || !up || bloom.intensity <= 0.0f) return;

  const float largest = static_cast<float>(std::max(view_.width, view_.height));
  const float fit = std::min(1.0f, static_cast<float>(std::max(bloom.max_mip_dimension, 4u)) / largest);
  std::uint32_t w =
      std::max(1u, static_cast<std::uint32_t>(std::lround(static_cast<float>(view_.width) * fit)));
  std::uint32_t h =
      std::max(1u, static_cast<std::uint32_t>(std::lround(static_cast<float>(view_.height) * fit)));
  std::size_t levels = 0;
  // Down to about 16 pixels: smaller levels add little but each costs a pass.
  for (std::uint32_t s = std::max(w, h); s >= 16 && levels < 10; s /= 2) ++levels;
  levels = std::max<std::size_t>(levels, 1);
  std::vector<PostTarget>& mips = state_->bloom_mips;
  mips.resize(levels);
  for (std::size_t i = 0; i < levels; ++i) {
    mips[i].ensure(w, h, GL_R11F_G11F_B10F);
    w = std::max(1u, w / 2);
    h = std::max(1u, h / 2);
  }

  glUseProgram(down);
  for (std::size_t i = 0; i < levels; ++i) {
    mips[i].bind();
    glBindTextureUnit(0, i == 0 ? current_ : mips[i - 1].texture());
    glBindSampler(0, linear_sampler_);
    glProgramUniform4f(down, 0, bloom.prefilter_threshold,
                       std::clamp(bloom.prefilter_threshold_softness, 0.0f, 1.0f), i == 0 ? 1.0f : 0.0f,
                       0.0f);
    draw_fullscreen(down);
  }

  glEnable(GL_BLEND);
  const bool energy = bloom.composite_mode == BloomCompositeMode::EnergyConserving;
  glBlendFunc(GL_CONSTANT_COLOR, energy ? GL_ONE_MINUS_CONSTANT_COLOR : GL_ONE);
  glProgramUniform2f(up, 0, bloom.scale.x, bloom.scale.y);
  for (std::size_t i = levels - 1; i > 0; --i) {
    const float weight = level_weight(bloom, i, levels - 1);
    glBlendColor(weight, weight, weight, weight);
    mips[i - 1].bind();
    glBindTextureUnit(0, mips[i].texture());
    glBindSampler(0, linear_sampler_);
    draw_fullscreen(up);
  }
  glDisable(GL_BLEND);

  // The tone mapper blends the largest level into the image.
  bloom_texture_ = mips[0].texture();
  bloom_params_ = {level_weight(bloom, 0, levels - 1), energy ? 1.0f : 0.0f, bloom.scale.x, bloom.scale.y};
}

}  // namespace engine::render::gl
