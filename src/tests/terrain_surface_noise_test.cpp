/*
 * Checks that the inline noise1 gives the same results as the general value_noise with the period
 * fixed to ground_period, for ordinary and extreme coordinates.
 */
#include "visuals/terrain/surface_noise.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <limits>

namespace kestrune::visuals::terrain {
namespace {

TEST(SurfaceNoise, TheInlineNoiseIsValueNoiseOfTheGroundPeriodBitForBit) {
  const float inf = std::numeric_limits<float>::infinity();
  const float special[] = {0.0f,
                           -0.0f,
                           0.5f,
                           -0.5f,
                           65535.99f,
                           65536.0f,
                           -65536.0f,
                           1e7f,
                           -3e9f,
                           3e9f,
                           inf,
                           -inf,
                           std::numeric_limits<float>::quiet_NaN()};
  // Every special value is paired with every other, 13 x 13 pairs. Bits are compared because NaN
  // never equals itself and because == would accept -0 for 0.
  for (float u : special)
    for (float v : special)
      ASSERT_EQ(std::bit_cast<std::uint32_t>(noise1(u, v, 7)),
                std::bit_cast<std::uint32_t>(textures::value_noise(u, v, ground_period, 7)))
          << u << "," << v;
  // Here the results are ordinary numbers, so == is enough; the range crosses zero on both axes.
  for (float u = -300.0f; u < 300.0f; u += 0.731f)
    for (float v = -70.0f; v < 70.0f; v += 0.917f)
      ASSERT_EQ(noise1(u, v, 131), textures::value_noise(u, v, ground_period, 131)) << u << "," << v;
}

}  // namespace
}  // namespace kestrune::visuals::terrain
