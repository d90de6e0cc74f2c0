#include "visuals/terrain/scatter.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace kestrune::visuals::terrain {
namespace {

// Points spread over a few cells either side of the origin, negative ones included.
template <class F>
void each_point(float from, float to, float step, F&& f) {
  for (float x = from; x < to; x += step)
    for (float z = from; z < to; z += step) f(x, z);
}

TEST(ScatterDiscs, DensityDecidesHowManyCellsHoldADisc) {
  struct Case {
    float density;
    float min_share, max_share;
  } cases[] = {
      {1.0f, 1.0f, 1.0f},  // a disc in every cell: discs wider than a cell cover everything
      {4.0f, 1.0f, 1.0f},
      {1e-6f, 0.0f, 0.01f},
  };
  for (const Case& c : cases) {
    int hits = 0, points = 0;
    each_point(-3.0f, 3.0f, 0.1f, [&](float x, float z) {
      const DiscHit hit = scatter_discs(x, z, 1.0f, c.density, 1.5f, 1.5f, 5);
      hits += hit.hit;
      ++points;
      if (hit.hit) {
        EXPECT_EQ(hit.disc_radius, 1.5f) << "equal radii give one size";
        EXPECT_LT(hit.center_distance, hit.disc_radius);
        EXPECT_GE(hit.pick, 0.0f);
        EXPECT_LE(hit.pick, 1.0f);
      }
    });
    const float share = static_cast<float>(hits) / static_cast<float>(points);
    EXPECT_GE(share, c.min_share) << c.density;
    EXPECT_LE(share, c.max_share) << c.density;
  }
}

TEST(ScatterDiscs, RadiiStayInTheirRangeAndSeedsDiffer) {
  int differ = 0;
  each_point(-2.0f, 2.0f, 0.05f, [&](float x, float z) {
    const DiscHit a = scatter_discs(x, z, 0.5f, 0.5f, 0.1f, 0.3f, 11);
    const DiscHit b = scatter_discs(x, z, 0.5f, 0.5f, 0.1f, 0.3f, 12);
    if (a.hit) {
      EXPECT_GE(a.disc_radius, 0.1f);
      EXPECT_LE(a.disc_radius, 0.3f);
    }
    differ += a.hit != b.hit;
  });
  EXPECT_GT(differ, 100);
}

TEST(CellNoise, NearestBeforeSecondAndCellsOnBothSidesOfZero) {
  each_point(-4.0f, 4.0f, 0.07f, [&](float x, float z) {
    const CellSample s = cell_noise(x, z, 1.0f, 3);
    ASSERT_LE(s.nearest, s.second) << x << "," << z;
    // The point's own cell holds a feature point at most 0.85 cells away along each axis.
    ASSERT_LT(s.nearest, 0.85f * std::sqrt(2.0f) + 1e-5f) << x << "," << z;
    ASSERT_GE(s.cell_value, 0.0f);
    ASSERT_LE(s.cell_value, 1.0f);
  });
}

TEST(CellNoise, IsContinuousAcrossCellBorders) {
  // The distance to the nearest feature point moves by at most the distance moved.
  for (float x = -3.0f; x < 3.0f; x += 0.013f) {
    const float a = cell_noise(x, 0.37f, 0.42f, 241).nearest;
    const float b = cell_noise(x + 0.013f, 0.37f, 0.42f, 241).nearest;
    ASSERT_LE(std::abs(a - b), 0.0131f) << x;
  }
}

TEST(ScatterPebbles, AmountsAtOrBelowOneHundredthChangeNothing) {
  each_point(-1.0f, 1.0f, 0.011f, [&](float x, float z) {
    glm::vec3 color{0.3f, 0.4f, 0.5f};
    float relief = 0.25f;
    scatter_pebbles(color, relief, x, z, {0.9f, 0.1f, 0.1f}, 0.01f);
    ASSERT_EQ(color, glm::vec3(0.3f, 0.4f, 0.5f));
    ASSERT_EQ(relief, 0.25f);
  });
}

TEST(ScatterPebbles, TwoLayersAtDensitiesScaledByTheAmount) {
  // Amount 0.02: the layers lie at densities 0.009 (cell 0.09) and 0.0044 (cell 0.2); a point is
  // painted exactly where one of them has a disc.
  int painted = 0;
  each_point(-3.0f, 3.0f, 0.0071f, [&](float x, float z) {
    glm::vec3 color{0.3f, 0.4f, 0.5f};
    float relief = 0.0f;
    scatter_pebbles(color, relief, x, z, {0.9f, 0.1f, 0.1f}, 0.02f);
    const bool small = scatter_discs(x, z, 0.09f, 0.009f, 0.012f, 0.024f, 31).hit;
    const bool large = scatter_discs(x, z, 0.2f, 0.0044f, 0.022f, 0.042f, 37).hit;
    ASSERT_EQ(relief > 0.0f || color != glm::vec3(0.3f, 0.4f, 0.5f), small || large) << x << "," << z;
    painted += small || large;
  });
  EXPECT_GT(painted, 0);
}

TEST(ScatterStones, PaintOnlyInsideTheirDiscsAndRaiseTheRelief) {
  each_point(-2.0f, 2.0f, 0.013f, [&](float x, float z) {
    glm::vec3 color{0.2f, 0.2f, 0.2f};
    float relief = 0.0f;
    scatter_stones(color, relief, x, z, {0.8f, 0.7f, 0.6f}, 0.9f, 0.1f, 0.05f, 0.1f, 17);
    const DiscHit hit = scatter_discs(x, z, 0.9f, 0.1f, 0.05f, 0.1f, 17);
    if (!hit.hit) {
      ASSERT_EQ(relief, 0.0f);
      ASSERT_EQ(color, glm::vec3(0.2f));
    } else if (hit.center_distance < 0.82f * hit.disc_radius) {
      ASSERT_GT(relief, 0.79f);  // full cover: 0.8 + 0.4 q
    }
  });
}

}  // namespace
}  // namespace kestrune::visuals::terrain
