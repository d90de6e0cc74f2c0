#include "visuals/textures/noise.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using kestrune::visuals::textures::lattice_value;
using kestrune::visuals::textures::value_noise;

TEST(LatticeValue, MatchesTheHashWorkedByHand) {
  // ix = 1, iy = 0, seed = 0: h = 374761393; h ^= h >> 13; h *= 1274126177 (mod 2^32).
  std::uint32_t h = 374761393u;
  h ^= h >> 13;
  h *= 1274126177u;
  const float expected = static_cast<float>((h & 0xFFFFFFu) ^ (h >> 16)) / 16777215.0f;
  EXPECT_EQ(lattice_value(1, 0, 0), expected);
  EXPECT_EQ(lattice_value(0, 0, 0), 0.0f);
  // Negative coordinates wrap as unsigned products instead of overflowing.
  const float v = lattice_value(-7, -123456, 0xFFFFFFFFu);
  EXPECT_GE(v, 0.0f);
  EXPECT_LE(v, 1.0f);
}

TEST(ValueNoise, EqualsTheLatticeValueAtLatticePoints) {
  for (int ix = -3; ix < 8; ++ix) {
    for (int iy = 0; iy < 5; ++iy) {
      EXPECT_EQ(value_noise(float(ix), float(iy), 5, 77), lattice_value(((ix % 5) + 5) % 5, iy % 5, 77));
    }
  }
}

TEST(ValueNoise, RepeatsWithItsPeriodAlsoForNegativeCoordinates) {
  for (std::uint32_t p : {1u, 3u, 8u, 65536u}) {
    // Dyadic fractions, so x + p is exact and only the wrapping is tested.
    for (float x : {-13.75f, -2.25f, 0.375f, 3.875f}) {
      for (float y : {-1.5f, 0.0f, 2.75f}) {
        const float fp = static_cast<float>(p);
        EXPECT_EQ(value_noise(x + fp, y, p, 9), value_noise(x, y, p, 9)) << p << " " << x;
        EXPECT_EQ(value_noise(x, y - fp, p, 9), value_noise(x, y, p, 9)) << p << " " << y;
      }
    }
  }
}

TEST(ValueNoise, IsConstantWithPeriodOne) {
  const float c = lattice_value(0, 0, 31);
  for (float x : {-4.3f, 0.25f, 0.5f, 7.9f}) EXPECT_FLOAT_EQ(value_noise(x, x * 0.37f, 1, 31), c);
}

TEST(ValueNoise, StaysInRangeAndIsContinuous) {
  float prev = value_noise(0.0f, 0.3f, 16, 5);
  for (int i = 1; i < 4000; ++i) {
    const float v = value_noise(i * 0.004f, 0.3f, 16, 5);
    ASSERT_GE(v, 0.0f);
    ASSERT_LE(v, 1.0f);
    // The slope of a smoothstep blend is at most 1.5 x the corner difference per unit.
    ASSERT_LT(std::abs(v - prev), 0.0065f) << i;
    prev = v;
  }
}

TEST(ValueNoise, SaturatesHugeAndUndefinedCoordinates) {
  EXPECT_TRUE(std::isfinite(value_noise(3e9f, -3e9f, 7, 1)));
  // An undefined coordinate takes lattice cell 0 instead of an undefined conversion.
  EXPECT_TRUE(std::isnan(value_noise(std::nanf(""), 0.5f, 7, 1)));
}

TEST(ValueNoiseDeath, PeriodZeroStopsTheProgram) { EXPECT_DEATH(value_noise(0.5f, 0.5f, 0, 1), "period"); }

}  // namespace
