#pragma once
// The layered noise and colour mixing of the ground: every surface painter and the height field
// use these, so their numbers agree.
#include <cmath>
#include <cstdint>

#include <glm/vec3.hpp>

#include "visuals/textures/noise.hpp"

namespace kestrune::visuals::terrain {

// The ground never repeats within a battlefield.
inline constexpr std::uint32_t ground_period = 65536;

// textures::value_noise with the ground's period, inline: the bake calls it some thirty times a
// texel. The period is a power of two, so wrapping the lattice is a mask.
inline float noise1(float u, float v, std::uint32_t seed) {
  constexpr std::uint32_t mask = ground_period - 1;
  const float fu = textures::detail::floor_of(u), fv = textures::detail::floor_of(v);
  const auto x0 = static_cast<std::uint32_t>(textures::detail::saturate_i32(fu)) & mask;
  const auto y0 = static_cast<std::uint32_t>(textures::detail::saturate_i32(fv)) & mask;
  const auto x1 = (x0 + 1) & mask, y1 = (y0 + 1) & mask;
  const textures::detail::Cell cell{static_cast<std::int32_t>(x0),
                                    static_cast<std::int32_t>(x1),
                                    static_cast<std::int32_t>(y0),
                                    static_cast<std::int32_t>(y1),
                                    u - fu,
                                    v - fv};
  return textures::detail::blend_cell(
      cell, textures::lattice_value(cell.x0, cell.y0, seed), textures::lattice_value(cell.x1, cell.y0, seed),
      textures::lattice_value(cell.x0, cell.y1, seed), textures::lattice_value(cell.x1, cell.y1, seed));
}

// Two octaves; the second doubles the point and adds 131 to the seed.
inline float noise2(float u, float v, std::uint32_t seed) {
  return (0.5f * noise1(u, v, seed) + 0.25f * noise1(2.0f * u, 2.0f * v, seed + 131)) / 0.75f;
}

// Three octaves.
inline float noise3(float u, float v, std::uint32_t seed) {
  return (0.5f * noise1(u, v, seed) + 0.25f * noise1(2.0f * u, 2.0f * v, seed + 131) +
          0.125f * noise1(4.0f * u, 4.0f * v, seed + 262)) /
         0.875f;
}

inline float sat(float t) { return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t); }

// Smoothstep of a clamped ramp.
inline float smooth(float t) {
  const float s = sat(t);
  return s * s * (3.0f - 2.0f * s);
}

inline float lerp(float a, float b, float t) { return a + (b - a) * t; }
inline glm::vec3 lerp(glm::vec3 a, glm::vec3 b, float t) { return a + (b - a) * t; }

inline float lum(glm::vec3 c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }
inline glm::vec3 desat(glm::vec3 c, float k) { return lerp(c, glm::vec3(lum(c)), k); }

inline float hash01(float t) {
  const float y = std::sin(12.9898f * t) * 43758.547f;
  return std::abs(y - std::trunc(y));
}

}  // namespace kestrune::visuals::terrain
