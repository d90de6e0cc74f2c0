/*
 * Converts floats to integers and does 32-bit arithmetic so that results out of range stop at the
 * type's bounds.
 */
#include "kr_sim/num.hpp"

#include <cmath>
#include <limits>

namespace kr_sim {
namespace {

template <typename Int>
Int saturate(float v) {
  if (std::isnan(v)) return 0;
  // Compare in double: every Int bound up to 64 bits is exact enough there for the clamp.
  const double d = std::trunc(static_cast<double>(v));
  constexpr double lo = static_cast<double>(std::numeric_limits<Int>::min());
  constexpr double hi = static_cast<double>(std::numeric_limits<Int>::max());
  if (d <= lo) return std::numeric_limits<Int>::min();
  // The u64 maximum rounds up to 2^64 as a double, so the test must include equality for the cast
  // below to fit. For u8, 300.7 gives 255 and -0.5 gives 0.
  if (d >= hi) return std::numeric_limits<Int>::max();
  return static_cast<Int>(d);
}

std::int32_t clamp_i64(std::int64_t v) {
  if (v > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (v < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v);
}

}  // namespace

std::int32_t f32_to_i32(float v) { return saturate<std::int32_t>(v); }
std::uint32_t f32_to_u32(float v) { return saturate<std::uint32_t>(v); }
std::uint64_t f32_to_u64(float v) { return saturate<std::uint64_t>(v); }
std::uint8_t f32_to_u8(float v) { return saturate<std::uint8_t>(v); }

// Widened to 64 bits first, where no sum, difference or product of two 32-bit values overflows:
// 2147483647 + 1 is clamped back to 2147483647.
std::int32_t saturating_add(std::int32_t a, std::int32_t b) { return clamp_i64(std::int64_t{a} + b); }
std::int32_t saturating_sub(std::int32_t a, std::int32_t b) { return clamp_i64(std::int64_t{a} - b); }
std::int32_t saturating_mul(std::int32_t a, std::int32_t b) { return clamp_i64(std::int64_t{a} * b); }

}  // namespace kr_sim
