#include "engine/render/color.hpp"

#include <cmath>

namespace engine::render {

float srgb_to_linear(float c) {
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

std::array<float, 4> Color::to_srgba() const {
  return {linear_to_srgb(r), linear_to_srgb(g), linear_to_srgb(b), a};
}

}  // namespace engine::render
