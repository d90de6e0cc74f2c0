#pragma once
// Colours: stored as linear RGBA floats; components above 1 are allowed (HDR emissives).
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <array>
#include <cstdint>

namespace engine::render {

float srgb_to_linear(float c);
float linear_to_srgb(float c);
// Linear RGB to Oklab (lightness, a, b) and back.
glm::vec3 linear_to_oklab(glm::vec3 rgb);
glm::vec3 oklab_to_linear(glm::vec3 lab);

struct Color {
  // Linear RGBA. Alpha is never transferred.
  float r = 1.0f;
  float g = 1.0f;
  float b = 1.0f;
  float a = 1.0f;

  static constexpr Color linear(float r, float g, float b, float a = 1.0f) { return {r, g, b, a}; }
  // From sRGB-encoded components (0..1); alpha stays as given.
  static Color srgb(float r, float g, float b, float a = 1.0f);
  static Color srgb_u8(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255);

  static constexpr Color white() { return {1.0f, 1.0f, 1.0f, 1.0f}; }
  static constexpr Color black() { return {0.0f, 0.0f, 0.0f, 1.0f}; }
  static constexpr Color transparent() { return {0.0f, 0.0f, 0.0f, 0.0f}; }

  // The sRGB-encoded components with alpha unchanged.
  std::array<float, 4> to_srgba() const;
  glm::vec4 to_vec4() const { return {r, g, b, a}; }
  // Oklab lightness raised (lowered) by `amount`, kept within 0..1; alpha kept.
  Color lighter(float amount) const;
  Color darker(float amount) const;
  // Scales the colour channels, leaving alpha.
  Color scaled_rgb(float k) const { return {r * k, g * k, b * k, a}; }

  friend bool operator==(const Color&, const Color&) = default;
};

}  // namespace engine::render
