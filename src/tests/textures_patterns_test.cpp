/*
 * Checks the pattern functions behind the textures and the faster row-based way of evaluating
 * them. The first half tests visible properties of single patterns: matching edges, ink on black,
 * a gold banner top, glow in the lowest lava. The second half takes sample_pattern, texture_fbm
 * and value_noise as the reference and requires RowNoise and sample_pattern_row to give exactly
 * the same results. RowNoise keeps state: a row has to be begun first, then a pixel, before it is
 * asked for values.
 */
#include "visuals/textures/patterns.hpp"

#include "visuals/textures/noise.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <limits>
#include <cmath>
#include <vector>

namespace {

using namespace kestrune::visuals::textures;

TEST(TextureFbm, IsANormalisedSumOfDoublingOctaves) {
  for (float u : {0.0f, 0.13f, 0.5f, 0.97f}) {
    // With one octave the weight is divided out again, so plain noise remains; the scale 4 also
    // serves as its period.
    EXPECT_FLOAT_EQ(texture_fbm(u, 0.3f, 4, 1, 9), value_noise(u * 4, 0.3f * 4, 4, 9));
    // The second octave doubles scale and period from 4 to 8, halves the weight and adds 101 to
    // the seed. The weights sum to 0.5 + 0.25 = 0.75, which keeps the result within 0 to 1.
    const float two =
        (0.5f * value_noise(u * 4, 1.2f, 4, 9) + 0.25f * value_noise(u * 8, 2.4f, 8, 110)) / 0.75f;
    EXPECT_FLOAT_EQ(texture_fbm(u, 0.3f, 4, 2, 9), two);
  }
  for (int i = 0; i < 500; ++i) {
    // 7 and 500 share no factor, so the second coordinate visits all 500 steps once and the points
    // spread over the whole square.
    const float f = texture_fbm(i / 500.0f, (i * 7 % 500) / 500.0f, 3, 5, 301);
    ASSERT_GE(f, 0.0f);
    ASSERT_LE(f, 1.0f);
  }
}

TEST(Patterns, TheSeamlessOnesMatchAcrossBothEdges) {
  // Vortex, Runes and Banner are not in this list, so their edges are not compared.
  const Pattern seamless[] = {
      Pattern::Marble,      Pattern::DarkStone, Pattern::SoftBumps, Pattern::Lava,        Pattern::Banded,
      Pattern::RidgedVeins, Pattern::Frost,     Pattern::WoodGrain, Pattern::CrackedWall, Pattern::Bricks};
  for (Pattern p : seamless) {
    for (int i = 0; i < 64; ++i) {
      const float t = (i + 0.37f) / 64.0f;
      // Coordinate 1.0 lies one pixel past the last column, where a repeating texture starts again
      // at 0.
      const PatternSample left = sample_pattern(p, 0.0f, t), right = sample_pattern(p, 1.0f, t);
      const PatternSample top = sample_pattern(p, t, 0.0f), bottom = sample_pattern(p, t, 1.0f);
      // Whole periods in float leave only rounding of the periodic terms.
      for (int c = 0; c < 3; ++c) {
        ASSERT_NEAR(left.color[c], right.color[c], 2e-3f) << int(p) << " row " << t;
        ASSERT_NEAR(top.color[c], bottom.color[c], 2e-3f) << int(p) << " column " << t;
      }
      ASSERT_NEAR(left.height, right.height, 2e-3f) << int(p);
      ASSERT_NEAR(top.height, bottom.height, 2e-3f) << int(p);
    }
  }
}

TEST(Patterns, VortexIsBlackOutsideItsDiscWithABrightCore) {
  for (auto [u, v] :
       {std::pair{0.0f, 0.0f}, {255 / 256.0f, 0.0f}, {0.0f, 255 / 256.0f}, {255 / 256.0f, 255 / 256.0f}}) {
    EXPECT_EQ(sample_pattern(Pattern::Vortex, u, v).color, glm::vec3(0.0f));
  }
  EXPECT_FLOAT_EQ(sample_pattern(Pattern::Vortex, 0.5f, 0.5f).color.r, 0.9f);
}

TEST(Patterns, RunesAreInkOnBlackWithStavesTwoToThreePixelsWide) {
  for (int y = 0; y < 256; ++y) {
    int run = 0;
    for (int x = 0; x < 256; ++x) {
      const glm::vec3 c = sample_pattern(Pattern::Runes, x / 256.0f, y / 256.0f).color;
      ASSERT_TRUE(c == glm::vec3(0.0f) || c == glm::vec3(1.0f));
      // Row 64 is the middle of the top cells: the staves alone cross it there... unless a branch does.
      if (y == 64 && x < 32) run += c.r == 1.0f;
    }
    if (y == 64) {
      // The stave gives 2 to 3 pixels, and the upper limit of 6 leaves room for a branch that
      // crosses the same row.
      EXPECT_GE(run, 2);
      EXPECT_LE(run, 6);
    }
  }
  // The stave of cell 0 sits at columns 15..17 and reaches 0.32 of the cell up and down.
  EXPECT_EQ(sample_pattern(Pattern::Runes, 16 / 256.0f, 30 / 256.0f).color.r, 1.0f);
  EXPECT_EQ(sample_pattern(Pattern::Runes, 13 / 256.0f, 30 / 256.0f).color.r, 0.0f);
  // The top cell is 128 rows high, and 0.32 of that is about 41. The stave thus spans rows 23 to
  // 105: row 30 lies on it, row 1 above it.
  EXPECT_EQ(sample_pattern(Pattern::Runes, 16 / 256.0f, 1 / 256.0f).color.r, 0.0f);
}

TEST(Patterns, BannerHasAGoldTopForAnyClothAndClothAtTheBottom) {
  const glm::vec3 red{0.7f, 0.1f, 0.1f}, blue{0.1f, 0.2f, 0.8f};
  for (int y = 0; y < 18; ++y) {
    for (int x = 0; x < 256; x += 5) {
      const glm::vec3 a = sample_pattern(Pattern::Banner, x / 256.0f, y / 256.0f, red).color;
      // The cloth colour must not enter these rows at all, so red and blue banners have to match
      // exactly.
      ASSERT_EQ(a, sample_pattern(Pattern::Banner, x / 256.0f, y / 256.0f, blue).color);
      ASSERT_GT(a.r, a.b);
    }
  }
  const glm::vec3 bottom = sample_pattern(Pattern::Banner, 0.5f, 255 / 256.0f, blue).color;
  // The cloth itself has a blue to red ratio of 8; asking for 4 leaves room for shading.
  EXPECT_GT(bottom.b, bottom.r * 4.0f);
}

TEST(Patterns, LavaGlowsInItsLowestPlaces) {
  float glow_height = -1e9f, rock_height = 1e9f;
  for (int i = 0; i < 4096; ++i) {
    // The index runs over a 64 x 64 grid: the remainder is the column and the whole-number
    // quotient the row.
    const PatternSample s = sample_pattern(Pattern::Lava, (i % 64) / 64.0f, (i / 64) / 64.0f);
    if (s.color.r > 0.9f) glow_height = std::max(glow_height, s.height);
    if (s.color.r < 0.1f) rock_height = std::min(rock_height, s.height);
  }
  // The highest glowing point must lie below the lowest dark one, so the two height ranges may not
  // overlap.
  EXPECT_LT(glow_height, rock_height);
}

}  // namespace

namespace {

TEST(Patterns, RowsGiveTheSameBitsAsDirectSampling) {
  // 256 is the game's size; 100 is no power of two (u is rounded) and not a whole number of
  // the row blocks; 40 is smaller than one block.
  for (std::uint32_t size : {256u, 100u, 40u}) {
    // The loop counts through the enum's numbers, so Bricks has to remain the last pattern or
    // later ones go untested.
    for (int p = 0; p <= int(Pattern::Bricks); ++p) {
      RowNoise noise(size);
      std::vector<glm::vec3> colors(size);
      std::vector<float> heights(size);
      // One RowNoise serves all rows of a pattern. Skipping two rows each time shows that a row
      // does not depend on its direct predecessor.
      for (std::uint32_t y = 0; y < size; y += 3) {
        sample_pattern_row(Pattern(p), {0.3f, 0.6f, 0.9f}, y, noise, colors, heights);
        for (std::uint32_t x = 0; x < size; ++x) {
          const float u = float(x) / float(size), v = float(y) / float(size);
          const PatternSample direct = sample_pattern(Pattern(p), u, v, {0.3f, 0.6f, 0.9f});
          ASSERT_EQ(direct.color, colors[x]) << p << " at " << x << "," << y << " of " << size;
          ASSERT_EQ(direct.height, heights[x]) << p << " at " << x << "," << y << " of " << size;
        }
      }
    }
  }
}

TEST(RowNoise, SamplesAwayFromThePixelEqualTheDirectNoise) {
  // Warped and out-of-range coordinates take the one-by-one path, which remembers cells.
  RowNoise noise(64);
  noise.begin_row(5);
  for (std::uint32_t x = 0; x < 64; ++x) {
    // u() and v() belong to the current pixel, so it has to be set before they are read.
    noise.begin_pixel(x);
    // The shifts move the point off the pixel, and v even drops below zero for larger x.
    const float u = noise.u() + 0.3f * std::sin(0.2f * float(x)), v = noise.v() - 0.01f * float(x);
    ASSERT_EQ(noise.fbm(u, v, 5, 3, 415), texture_fbm(u, v, 5, 3, 415)) << x;
    ASSERT_EQ(noise.noise(3.0f * u, -7.5f * v, 3, 417), value_noise(3.0f * u, -7.5f * v, 3, 417)) << x;
    ASSERT_EQ(noise.noise(1e9f * u, 2.0f, 12, 619), value_noise(1e9f * u, 2.0f, 12, 619)) << x;
    // At the pixel, a scale beyond 2^23 lattice cells still matches.
    ASSERT_EQ(noise.fbm(noise.u(), noise.v(), 1u << 24, 2, 9),
              texture_fbm(noise.u(), noise.v(), 1u << 24, 2, 9));
  }
}

TEST(RowNoise, BlocksOfPointsEqualTheDirectNoise) {
  // Lanes inside one period either side, beyond it, beyond 2^23, negative, NaN and infinite:
  // the vectorised lanes and the ones sent the long way must all match.
  constexpr std::uint32_t n = RowNoise::block;
  float xs[n], ys[n];
  for (std::uint32_t i = 0; i < n; ++i) {
    xs[i] = -1.3f + 0.07f * float(i) + 0.2f * std::sin(float(i));
    ys[i] = 2.9f - 0.11f * float(i);
  }
  // Each special value gets its own lane among ordinary ones, so a lane taking another route must
  // not disturb its neighbours. The highest lane written is 14, so a block needs at least 15
  // lanes.
  xs[3] = 40.5f;
  ys[7] = -25.25f;
  xs[9] = 1e9f;
  ys[10] = -3e8f;
  xs[11] = std::numeric_limits<float>::quiet_NaN();
  ys[12] = std::numeric_limits<float>::infinity();
  xs[13] = -0.0f;
  xs[14] = 2.0f;  // on the period's edge
  // Period 1 folds everything onto one cell. 0x7FFFFFFF and 0x80000000 lie on either side of the
  // signed 32-bit limit, and 0xFFFFFFFF is the largest period possible.
  const struct {
    std::uint32_t period, seed;
  } cases[] = {{1, 3}, {3, 417}, {6, 518}, {12, 619}, {0x7FFFFFFFu, 9}, {0x80000000u, 9}, {0xFFFFFFFFu, 2}};
  for (const auto& c : cases) {
    float out[n];
    RowNoise::noise_points(xs, ys, c.period, c.seed, out);
    for (std::uint32_t i = 0; i < n; ++i) {
      const float want = value_noise(xs[i], ys[i], c.period, c.seed);
      // Compared as bits because the NaN lane would fail any == test.
      ASSERT_EQ(std::bit_cast<std::uint32_t>(out[i]), std::bit_cast<std::uint32_t>(want))
          << "period " << c.period << " lane " << i;
    }
  }
  float fbm[n];
  // The same lanes run through three octaves, with periods 5, 10 and 20, so the special values
  // must also survive the summing.
  RowNoise::fbm_points(xs, ys, 5, 3, 415, fbm);
  for (std::uint32_t i = 0; i < n; ++i) {
    const float want = texture_fbm(xs[i], ys[i], 5, 3, 415);
    ASSERT_EQ(std::bit_cast<std::uint32_t>(fbm[i]), std::bit_cast<std::uint32_t>(want)) << i;
  }
}

}  // namespace
