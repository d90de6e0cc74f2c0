#include "visuals/textures/noise.hpp"

#include "visuals/meshgen/expect.hpp"

#include <cmath>
#include <limits>

namespace kestrune::visuals::textures {
namespace {

// Saturating float-to-int; NaN gives 0.
std::int32_t saturate_i32(float f) {
  if (std::isnan(f)) return 0;
  if (f <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
  if (f >= 2147483648.0f) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(f);
}

// std::floor without the library call for the usual range; beyond 2^23 every float is whole.
float floor_of(float f) {
  if (!(std::abs(f) < 8388608.0f)) return std::floor(f);
  const auto i = static_cast<std::int32_t>(f);
  return static_cast<float>(f < static_cast<float>(i) ? i - 1 : i);
}

// i mod period, non-negative. Most samples already lie in the first period: no division then.
std::int32_t wrap(std::int64_t i, std::int64_t period) {
  if (i >= 0 && i < period) return static_cast<std::int32_t>(i);
  const std::int64_t r = i % period;
  return static_cast<std::int32_t>(r < 0 ? r + period : r);
}

}  // namespace

float value_noise(float x, float y, std::uint32_t period, std::uint32_t seed) {
  expect(period >= 1, "value_noise needs a period of at least 1");
  const float flx = floor_of(x);
  const float fly = floor_of(y);
  const std::int64_t ix = saturate_i32(flx);
  const std::int64_t iy = saturate_i32(fly);
  const float fx = x - flx;
  const float fy = y - fly;
  // The period is read as a signed 32-bit number; one beyond that range wraps nothing.
  const std::int64_t p = static_cast<std::int32_t>(period) > 0 ? static_cast<std::int32_t>(period)
                                                               : std::int64_t{1} << 32;
  const std::int32_t x0 = wrap(ix, p);
  const std::int32_t x1 = x0 + 1 == p ? 0 : x0 + 1;
  const std::int32_t y0 = wrap(iy, p);
  const std::int32_t y1 = y0 + 1 == p ? 0 : y0 + 1;
  const float c00 = lattice_value(x0, y0, seed);
  const float c10 = lattice_value(x1, y0, seed);
  const float c01 = lattice_value(x0, y1, seed);
  const float c11 = lattice_value(x1, y1, seed);
  const float sx = fx * fx * (3.0f - 2.0f * fx);
  const float sy = fy * fy * (3.0f - 2.0f * fy);
  const float a = c00 + sx * (c10 - c00);
  const float b = c01 + sx * (c11 - c01);
  return a + sy * (b - a);
}

}  // namespace kestrune::visuals::textures
