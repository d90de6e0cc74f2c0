/*
 * Darkening scales the linear channels, which keeps their ratios, while lightening blends toward
 * white; mix() instead works on sRGB values.
 */
#include "visuals/mod/color_ops.hpp"

#include <algorithm>

namespace kestrune::visuals {
namespace {

using engine::render::Color;

float luminance(const Color& c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }

}  // namespace

Color darker(Color c, float amount) {
  const float l = luminance(c);
  if (!(l > 0.0f)) return c;
  return c.scaled_rgb(std::max(l - amount, 0.0f) / l);
}

Color lighter(Color c, float amount) {
  const float l = luminance(c);
  const float target = std::min(std::max(l + amount, 0.0f), 1.0f);
  if (target > l) {
    // The divisor is positive because l < target <= 1. From 0.2 to 0.4, k is 0.25, and 0.2 * 0.75
    // + 0.25 = 0.4.
    const float k = (target - l) / (1.0f - l);
    return Color::linear(c.r * (1.0f - k) + k, c.g * (1.0f - k) + k, c.b * (1.0f - k) + k, c.a);
  }
  if (target < l) return c.scaled_rgb(target / l);
  return c;
}

Color mix(Color a, Color b, float t) {
  const auto x = a.to_srgba();
  const auto y = b.to_srgba();
  auto at = [&](int i) { return x[i] + (y[i] - x[i]) * t; };
  return Color::srgb(at(0), at(1), at(2), at(3));
}

}  // namespace kestrune::visuals
