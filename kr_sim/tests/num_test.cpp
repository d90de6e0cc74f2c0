/*
 * Pins float-to-integer conversion and saturating arithmetic at the edges of their ranges, where
 * plain C++ would be undefined or wrap.
 */
#include "kr_sim/num.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

TEST(Num, FloatToIntSaturatesTruncatesAndZeroesNan) {
  struct Case {
    float in;
    std::int32_t i32;
    std::uint32_t u32;
    std::uint8_t u8;
  };
  const float inf = std::numeric_limits<float>::infinity();
  // Each target type clamps on its own: 300.5 becomes 300 in both 32-bit types but 255 in eight
  // bits, and -2.9 becomes -2 signed but 0 unsigned.
  const Case cases[] = {
      {2.9f, 2, 2, 2},          {-2.9f, -2, 0, 0},
      {std::nanf(""), 0, 0, 0}, {inf, INT32_MAX, UINT32_MAX, 255},
      {-inf, INT32_MIN, 0, 0},  {3.0e9f, INT32_MAX, 3000000000u, 255},
      {300.5f, 300, 300, 255},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(kr_sim::f32_to_i32(c.in), c.i32) << c.in;
    EXPECT_EQ(kr_sim::f32_to_u32(c.in), c.u32) << c.in;
    EXPECT_EQ(kr_sim::f32_to_u8(c.in), c.u8) << c.in;
  }
  EXPECT_EQ(kr_sim::f32_to_u64(1.0e30f), UINT64_MAX);
}

TEST(Num, SaturatingArithmeticStopsAtTheBounds) {
  EXPECT_EQ(kr_sim::saturating_add(INT32_MAX, 1), INT32_MAX);
  EXPECT_EQ(kr_sim::saturating_sub(INT32_MIN, 1), INT32_MIN);
  // 70000 x 70000 is 4,900,000,000, above the 2,147,483,647 an int32 can hold.
  EXPECT_EQ(kr_sim::saturating_mul(70000, 70000), INT32_MAX);
  EXPECT_EQ(kr_sim::saturating_mul(-70000, 70000), INT32_MIN);
  EXPECT_EQ(kr_sim::saturating_add(40, 2), 42);
}

}  // namespace
