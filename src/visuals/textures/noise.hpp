#pragma once
// Tileable lattice value noise on 32-bit wrapping integer hashes: the one noise every procedural
// surface draws on. Deterministic on every machine.
#include "visuals/meshgen/expect.hpp"

#include <cmath>
#include <cstdint>
#include <limits>

namespace kestrune::visuals::textures {

// The random value in 0..1 of lattice point (ix, iy) for a seed. Inline: the noise's hot path.
inline float lattice_value(std::int32_t ix, std::int32_t iy, std::uint32_t seed) {
  std::uint32_t h = (static_cast<std::uint32_t>(ix) * 374761393u) ^
                    (static_cast<std::uint32_t>(iy) * 668265263u) ^ (seed * 0x85EBCA77u);
  h ^= h >> 13;
  h *= 1274126177u;
  // Below 2^24 either way; read as signed, a block of hashes converts in vector registers.
  return static_cast<float>(static_cast<std::int32_t>((h & 0xFFFFFFu) ^ (h >> 16))) / 16777215.0f;
}

// Smooth value noise in 0..1 that repeats every `period` units in x and y. A period of 0 is a
// programming error and stops the program.
float value_noise(float x, float y, std::uint32_t period, std::uint32_t seed);

namespace detail {

// The wrapped lattice cell of a noise sample and the position inside it; shared with the cache
// so both compute exactly the same numbers. Inline: the painters' hot path.
struct Cell {
  std::int32_t x0, x1, y0, y1;
  float fx, fy;
};

// Saturating float-to-int; NaN gives 0.
inline std::int32_t saturate_i32(float f) {
  if (std::isnan(f)) return 0;
  if (f <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
  if (f >= 2147483648.0f) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(f);
}

// std::floor without the library call for the usual range; beyond 2^23 every float is whole.
inline float floor_of(float f) {
  if (!(std::abs(f) < 8388608.0f)) return std::floor(f);
  const auto i = static_cast<std::int32_t>(f);
  return static_cast<float>(f < static_cast<float>(i) ? i - 1 : i);
}

// i mod period, non-negative. Most samples already lie in the first period: no division then.
inline std::int32_t wrap(std::int64_t i, std::int64_t period) {
  if (i >= 0 && i < period) return static_cast<std::int32_t>(i);
  const std::int64_t r = i % period;
  return static_cast<std::int32_t>(r < 0 ? r + period : r);
}

// The wrapped lattice coordinates along one axis and the position inside the cell.
struct Axis {
  std::int32_t i0, i1;
  float f;
};

// The period read as a signed 32-bit number; one beyond that range wraps nothing.
inline std::int64_t signed_period(std::uint32_t period) {
  return static_cast<std::int32_t>(period) > 0 ? static_cast<std::int32_t>(period) : std::int64_t{1} << 32;
}

inline Axis noise_axis(float t, std::int64_t p) {
  const float fl = floor_of(t);
  const std::int32_t i0 = wrap(saturate_i32(fl), p);
  // The next lattice line wraps as the hash reads it (unsigned): 2^31 - 1 is a cell too, with
  // an infinite coordinate and a period beyond 2^31.
  const auto i1 = static_cast<std::int32_t>(static_cast<std::uint32_t>(i0) + 1u);
  return {i0, std::int64_t{i0} + 1 == p ? 0 : i1, t - fl};
}

inline Cell noise_cell(float x, float y, std::uint32_t period) {
  expect(period >= 1, "value_noise needs a period of at least 1");
  const std::int64_t p = signed_period(period);
  const Axis ax = noise_axis(x, p), ay = noise_axis(y, p);
  return {ax.i0, ax.i1, ay.i0, ay.i1, ax.f, ay.f};
}

inline float smoothstep(float f) { return f * f * (3.0f - 2.0f * f); }

inline float blend_cell(const Cell& cell, float c00, float c10, float c01, float c11) {
  const float sx = smoothstep(cell.fx);
  const float sy = smoothstep(cell.fy);
  const float a = c00 + sx * (c10 - c00);
  const float b = c01 + sx * (c11 - c01);
  return a + sy * (b - a);
}

// 1 - 0.5^octaves, equal to 1 - ldexp(1, -octaves): halving is exact down to the smallest
// subnormal, and from 25 octaves on both round to 1.
inline float fractal_norm(std::uint32_t octaves) {
  float p = 1.0f;
  for (std::uint32_t k = 0; k < octaves && p != 0.0f; ++k) p *= 0.5f;
  return 1.0f - p;
}

// The fractal sum of texture_fbm over any sampler of value noise, so every caller adds the
// octaves in the same order.
template <typename Noise>
float fractal_sum(Noise&& noise, float u, float v, std::uint32_t scale, std::uint32_t octaves,
                  std::uint32_t seed) {
  float sum = 0.0f;
  float weight = 0.5f;
  for (std::uint32_t j = 0; j < octaves; ++j) {
    const std::uint32_t s = scale << j;
    const float fs = static_cast<float>(s);
    sum += weight * noise(u * fs, v * fs, s, seed + 101 * j);
    weight *= 0.5f;
  }
  return sum / fractal_norm(octaves);
}

}  // namespace detail

}  // namespace kestrune::visuals::textures
