/*
 * Pins down the small pure functions behind enemy views: bar width, lane offset, aura lookup and
 * health share. Each is checked with a table of inputs, including the limits and bad values.
 */
#include "enemies/components.hpp"
#include "enemies/health_bars.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace {

using namespace kestrune::enemies;

// The width starts at 0.9 for 60 health and gains 0.35 for each factor of ten: 600 gives 1.25 and
// 6000 gives 1.6. Lower values stay at 0.9, and the cap of 1.8 is reached near 22366.
TEST(EnemyViews, BarWidthGrowsWithTheLogOfMaximumHealth) {
  struct Case {
    float max_health, width;
  } cases[] = {{0.0f, 0.9f}, {60.0f, 0.9f}, {600.0f, 1.25f}, {6000.0f, 1.6f}, {22366.0f, 1.8f}, {1e7f, 1.8f}};
  for (const Case& c : cases) EXPECT_NEAR(bar_width(c.max_health), c.width, 1e-4f) << c.max_health;
  EXPECT_LT(bar_width(20000.0f), 1.8f);
}

TEST(EnemyViews, LanesHashTheIdInWrappingArithmetic) {
  struct Case {
    std::uint32_t id;
    float lane;
  } cases[] = {{1, 0.1538f}, {2, -0.1516f}};
  for (const Case& c : cases) EXPECT_NEAR(enemy_lane(c.id), c.lane, 1e-4f) << c.id;
  // Large ids overflow in the hash; the lane must still fall in the range from -1 up to but not
  // including 1.
  for (std::uint32_t id : {0u, 127u, 128u, 0xffffffffu}) {
    EXPECT_GE(enemy_lane(id), -1.0f);
    EXPECT_LT(enemy_lane(id), 1.0f);
  }
}

TEST(EnemyViews, AuraKeysMatchExactly) {
  struct Case {
    const char* key;
    std::uint8_t kind;
  } cases[] = {{"rage", 0},  {"brood", 1}, {"ember", 2}, {"ghost", 3}, {"shaman", 4},    {"dust", 5},
               {"frost", 6}, {"void", 7},  {"boss", 8},  {"boss_fire", 9}, {"runes", 10}, {"Rage", 255},
               {"boss ", 255}, {"", 255}, {"fire", 255}};
  // 255 means no aura, and the match is exact in case and spacing.
  for (const Case& c : cases) EXPECT_EQ(aura_kind(c.key), c.kind) << c.key;
}

TEST(HealthBars, ShareAndFillMaterialFollowHealth) {
  struct Case {
    float health, max_health, share;
    std::size_t fill;
  } cases[] = {{61, 100, 0.61f, 0}, {60, 100, 0.6f, 1}, {31, 100, 0.31f, 1}, {30, 100, 0.3f, 2},
               {150, 100, 1.0f, 0}, {-5, 100, 0.0f, 2},
               // A maximum of 0 has no share: shown empty rather than as a NaN scale.
               {0, 0, 0.0f, 2}, {std::numeric_limits<float>::quiet_NaN(), 100, 0.0f, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.health << " of " << c.max_health);
    EXPECT_FLOAT_EQ(health_share(c.health, c.max_health), c.share);
    // The limits belong to the lower band: exactly 0.6 takes fill 1 and exactly 0.3 takes fill 2.
    EXPECT_EQ(fill_index(health_share(c.health, c.max_health)), c.fill);
  }
}

}  // namespace
