/*
 * Converts colours between sRGB, linear light and Oklab. Color holds linear channels: the srgb
 * constructors decode on the way in, to_srgba encodes on the way out, and lightening goes through
 * Oklab and back. Alpha is never put through the transfer curve.
 */
#include "engine/render/color.hpp"

#include <algorithm>
#include <cmath>

namespace engine::render {

float srgb_to_linear(float c) {
  // The straight segment near zero also takes negative input, so pow never sees a negative base.
  if (c <= 0.04045f) return c / 12.92f;
  return std::pow((c + 0.055f) / 1.055f, 2.4f);
}

float linear_to_srgb(float c) {
  if (c <= 0.0031308f) return c * 12.92f;
  return 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
}

Color Color::srgb(float r, float g, float b, float a) {
  return {srgb_to_linear(r), srgb_to_linear(g), srgb_to_linear(b), a};
}

Color Color::srgb_u8(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
  return srgb(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
}

glm::vec3 linear_to_oklab(glm::vec3 c) {
  // cbrt, unlike pow, is defined for negative values, which out-of-gamut colours can give.
  const float l = std::cbrt(0.4122214708f * c.r + 0.5363325363f * c.g + 0.0514459929f * c.b);
  const float m = std::cbrt(0.2119034982f * c.r + 0.6806995451f * c.g + 0.1073969566f * c.b);
  const float s = std::cbrt(0.0883024619f * c.r + 0.2817188376f * c.g + 0.6299787005f * c.b);
  return {0.2104542553f * l + 0.7936177850f * m - 0.0040720468f * s,
          1.9779984951f * l - 2.4285922050f * m + 0.4505937099f * s,
          0.0259040371f * l + 0.7827717662f * m - 0.8086757660f * s};
}

glm::vec3 oklab_to_linear(glm::vec3 lab) {
  const float l = lab.x + 0.3963377774f * lab.y + 0.2158037573f * lab.z;
  const float m = lab.x - 0.1055613458f * lab.y - 0.0638541728f * lab.z;
  const float s = lab.x - 0.0894841775f * lab.y - 1.2914855480f * lab.z;
  const float l3 = l * l * l, m3 = m * m * m, s3 = s * s * s;
  return {4.0767416621f * l3 - 3.3077115913f * m3 + 0.2309699292f * s3,
          -1.2684380046f * l3 + 2.6097574011f * m3 - 0.3413193965f * s3,
          -0.0041960863f * l3 - 0.7034186147f * m3 + 1.7076147010f * s3};
}

Color Color::lighter(float amount) const {
  glm::vec3 lab = linear_to_oklab({r, g, b});
  // Only lightness is clamped: 0.9 raised by 0.2 stops at 1. The other two axes stay as they are,
  // so the resulting channels may fall outside 0 to 1.
  lab.x = std::clamp(lab.x + amount, 0.0f, 1.0f);
  const glm::vec3 rgb = oklab_to_linear(lab);
  return {rgb.r, rgb.g, rgb.b, a};
}

Color Color::darker(float amount) const { return lighter(-amount); }

std::array<float, 4> Color::to_srgba() const {
  return {linear_to_srgb(r), linear_to_srgb(g), linear_to_srgb(b), a};
}

}  // namespace engine::render
