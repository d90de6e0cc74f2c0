/*
 * Checks the life of a trail without an app, by calling the Vfx methods and age_trails directly.
 * start_trail stores a trail with one point under a new id, extend_trail moves its head or lays a
 * point, end_trail marks it as no longer alive, and age_trails adds time, drops expired points and
 * erases ended trails that have nothing left to draw. The id is the key into vfx.trails that ties
 * these calls together.
 */
#include "visuals/vfx/mod/trail.hpp"
#include "visuals/vfx/mod/vfx.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace {

using namespace kestrune::visuals::vfx;

TrailStyle style(float lifetime) {
  TrailStyle s;
  s.lifetime = lifetime;
  return s;
}

TEST(VfxTrail, StartGivesConsecutiveIdsThatWrap) {
  Vfx vfx;
  EXPECT_EQ(vfx.start_trail(style(1), {0, 0, 0}), 0u);
  EXPECT_EQ(vfx.start_trail(style(1), {0, 0, 0}), 1u);
  // Sets the counter to its last value to reach the wrap at once; unsigned overflow continues at
  // 0.
  vfx.next_trail_id = std::numeric_limits<std::uint32_t>::max();
  EXPECT_EQ(vfx.start_trail(style(1), {0, 0, 0}), std::numeric_limits<std::uint32_t>::max());
  EXPECT_EQ(vfx.next_trail_id, 0u);
  // Reusing id 0 replaces the trail stored there.
  EXPECT_EQ(vfx.start_trail(style(2), {5, 0, 0}), 0u);
  // The new lifetime of 2 and the single point show that the old trail was replaced, not extended.
  EXPECT_EQ(vfx.trails.at(0).lifetime, 2.0f);
  EXPECT_EQ(vfx.trails.at(0).points.size(), 1u);
}

TEST(VfxTrail, SmallStepsDragTheHeadAndLargerOnesLayPoints) {
  Vfx vfx;
  const std::uint32_t id = vfx.start_trail(style(1), {0, 0, 0});
  // Marks the first point with an age, to tell a dragged head from a newly laid one.
  vfx.trails.at(id).points.back().age = 0.3f;
  // Ten steps of 0.045 cover 0.45 in total, yet none of them is long enough to lay a point.
  for (int i = 1; i <= 10; ++i) vfx.extend_trail(id, {0.045f * static_cast<float>(i), 0, 0});
  const Trail& trail = vfx.trails.at(id);
  ASSERT_EQ(trail.points.size(), 1u);
  EXPECT_FLOAT_EQ(trail.points.back().position.x, 0.45f);
  EXPECT_EQ(trail.points.back().age, 0.3f);
  // A step of 0.15 from the head at 0.45 lays a point, which starts at age 0 while the old one
  // keeps its own.
  vfx.extend_trail(id, {0.6f, 0, 0});
  ASSERT_EQ(vfx.trails.at(id).points.size(), 2u);
  EXPECT_EQ(vfx.trails.at(id).points.back().age, 0.0f);
}

TEST(VfxTrail, UnknownIdsChangeNothing) {
  Vfx vfx;
  vfx.start_trail(style(1), {0, 0, 0});
  vfx.extend_trail(7, {1, 1, 1});
  vfx.end_trail(7);
  ASSERT_EQ(vfx.trails.size(), 1u);
  EXPECT_TRUE(vfx.trails.at(0).alive);
  EXPECT_EQ(vfx.trails.at(0).points.size(), 1u);
}

TEST(VfxTrail, AgeingDropsOldPointsButALiveTrailKeepsItsHead) {
  Vfx vfx;
  const std::uint32_t id = vfx.start_trail(style(0.5f), {0, 0, 0});
  for (int i = 1; i <= 4; ++i) vfx.extend_trail(id, {static_cast<float>(i), 0, 0});
  age_trails(vfx.trails, 0.3f);
  vfx.extend_trail(id, {10, 0, 0});
  age_trails(vfx.trails, 0.3f);
  // The five points of age 0.6 are gone, the one of age 0.3 stays.
  ASSERT_EQ(vfx.trails.at(id).points.size(), 1u);
  // The remaining point is now 1.3 old with a lifetime of 0.5. It survives because the trail is
  // alive and needs a head to continue from.
  age_trails(vfx.trails, 1.0f);
  ASSERT_EQ(vfx.trails.at(id).points.size(), 1u);
  EXPECT_EQ(vfx.trails.at(id).points.back().position.x, 10.0f);
  // It regrows when the head moves again.
  vfx.extend_trail(id, {11, 0, 0});
  EXPECT_EQ(vfx.trails.at(id).points.size(), 2u);
}

TEST(VfxTrail, ALifetimeThatIsNotFiniteIsAlreadyOver) {
  // Comparing an age with NaN is false and no age exceeds infinity, so a plain check would keep
  // such points forever.
  for (float lifetime : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    Vfx vfx;
    const std::uint32_t id = vfx.start_trail(style(lifetime), {0, 0, 0});
    for (int i = 1; i <= 3; ++i) vfx.extend_trail(id, {static_cast<float>(i), 0, 0});
    age_trails(vfx.trails, 0.01f);
    ASSERT_TRUE(vfx.trails.contains(id)) << lifetime;
    EXPECT_EQ(vfx.trails.at(id).points.size(), 1u) << lifetime;  // only the head
    vfx.extend_trail(id, {9, 0, 0});
    // Once ended, the trail loses the protection of its head, and the next ageing removes it.
    vfx.end_trail(id);
    age_trails(vfx.trails, 0.01f);
    EXPECT_FALSE(vfx.trails.contains(id)) << lifetime;
  }
}

TEST(VfxTrail, EndedTrailsFadeFromTheTailAndAreRemoved) {
  Vfx vfx;
  // Builds an ended trail with the given ages, oldest first. The points lie 1 apart so that each
  // call lays one; the loop starts at 1 because start_trail has already made the first.
  const auto trail_of = [&](float lifetime, std::initializer_list<float> ages) {
    const std::uint32_t id = vfx.start_trail(style(lifetime), {0, 0, 0});
    float x = 0.0f;
    for (std::size_t i = 1; i < ages.size(); ++i) vfx.extend_trail(id, {x += 1.0f, 0, 0});
    std::size_t i = 0;
    for (float age : ages) vfx.trails.at(id).points[i++].age = age;
    vfx.end_trail(id);
    return id;
  };
  // Started and ended without a second point.
  const std::uint32_t lone = trail_of(1.0f, {0.0f});
  // Five points all older than the lifetime.
  const std::uint32_t old = trail_of(0.2f, {0.3f, 0.3f, 0.3f, 0.3f, 0.3f});
  // Two points expire, two young ones remain.
  const std::uint32_t fading = trail_of(0.5f, {0.45f, 0.45f, 0.1f, 0.0f});

  age_trails(vfx.trails, 0.1f);
  // Its point is just 0.1 old with a lifetime of 1: it goes because an ended trail of one point
  // has no segment to draw.
  EXPECT_FALSE(vfx.trails.contains(lone));
  EXPECT_FALSE(vfx.trails.contains(old));
  ASSERT_TRUE(vfx.trails.contains(fading));
  EXPECT_FALSE(vfx.trails.at(fading).alive);
  // 0.45 + 0.1 passes the lifetime of 0.5, while the young points reach 0.2 and 0.1.
  EXPECT_EQ(vfx.trails.at(fading).points.size(), 2u);
  // An ended trail still accepts points.
  vfx.extend_trail(fading, {9, 0, 0});
  EXPECT_EQ(vfx.trails.at(fading).points.size(), 3u);
  // The three ages become 0.8, 0.7 and 0.6, all past 0.5, so the trail empties and is erased.
  age_trails(vfx.trails, 0.6f);
  EXPECT_FALSE(vfx.trails.contains(fading));
}

}  // namespace
