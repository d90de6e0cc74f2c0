/*
 * Checks the effects of a shot from launch through flight to impact, and the pools some shots
 * leave behind. Most tests walk a table of variant numbers, run a preset on a fresh Vfx per row
 * and compare the tally, the dominant hue or single records. Launch and impact are one-off bursts,
 * whereas flight is called repeatedly with a timer that the caller owns and the preset advances.
 * Rows give the numbers that a deliberate change to a preset has to update.
 */
#include "visuals/vfx/presets/projectile.hpp"

#include "vfx_presets_fixture.hpp"

#include "engine/render/color.hpp"

#include <glm/geometric.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using namespace kestrune::visuals::vfx;
using namespace vfx_presets_test;

// The point sits 0.78 above zero, so marks that belong on the ground cannot pass by simply reusing
// its height.
constexpr glm::vec3 at{1.0f, 0.78f, -2.0f};
constexpr glm::vec3 forward{1.0f, 0.0f, 0.0f};

// The variant is kept as an int because a std::uint8_t would be streamed as a character in failure
// messages. It is narrowed only at the call.
struct VariantCase {
  int variant;
  Tally expected;
  Hue hue = Hue::Warm;
};

// Fields omitted from a row are zero and are compared as well, so variant 3 must write no additive
// particles at all.
TEST(ProjectileLaunch, EachVariantGroupHasItsBurst) {
  const std::vector<VariantCase> cases{
      {0, {.additive = 7, .blended = 1}},
      {1, {.additive = 15, .blended = 1}},
      {2, {.additive = 7, .blended = 1}},
      {3, {.blended = 3}},
      {4, {.additive = 6, .blended = 3}},
      {5, {.blended = 3}},
      {6, {.additive = 10, .blended = 2}, Hue::Cool},
      {8, {.additive = 10, .blended = 2}, Hue::Cool},
      {9, {.additive = 13}, Hue::Violet},
      {11, {.additive = 13, .blended = 3}, Hue::Violet},
      {12, {.additive = 9, .blended = 2}},
      {14, {.additive = 9, .blended = 2}},
      {15, {.additive = 7, .blended = 3}, Hue::Green},
      {17, {.additive = 7, .blended = 3}, Hue::Green},
  };
  for (const VariantCase& c : cases) {
    Vfx vfx;
    projectile_launch(vfx, static_cast<std::uint8_t>(c.variant), at, forward);
    EXPECT_EQ(tally(vfx), c.expected) << "variant " << c.variant;
    // An empty pool casts no votes and dominant_hue would answer Warm by default, so the hue is
    // judged only when there is something to judge.
    if (!vfx.additive_particles.empty()) {
      EXPECT_EQ(dominant_hue(vfx.additive_particles), c.hue) << "variant " << c.variant;
    }
    expect_drawable(vfx, "launch");
  }
}

// The cosine of 0.35 rad is about 0.94, so a spark at the very edge of the cone still clears the
// 0.9 limit. Five of the seven additive particles of variant 0 are such sparks.
TEST(ProjectileLaunch, SparksLeaveAlongTheLaunchDirection) {
  Vfx vfx;
  projectile_launch(vfx, 0, at, forward);
  int sparks = 0;
  for (const VfxParticle& p : vfx.additive_particles) {
    if (p.kind != ParticleKind::Stretched) continue;
    ++sparks;
    // A cone of 0.35 rad: every spark's velocity leans well forward.
    EXPECT_GT(p.velocity.x, 0.9f * glm::length(p.velocity));
  }
  EXPECT_EQ(sparks, 5);
}

// Impacts run with a splash of 0 on a grounded target. The debris column counts pieces, not
// requests: variant 5 expects 10 pieces.
TEST(ProjectileImpact, EachVariantGroupHasItsBurst) {
  const std::vector<VariantCase> cases{
      {0, {.additive = 9, .blended = 1, .debris = 2}},
      {1, {.additive = 17, .debris = 3}},
      {2, {.additive = 6, .blended = 1}},
      {3, {.additive = 24, .blended = 20, .lights = 1, .debris = 6, .shake = 0.12f}},
      {4, {.additive = 42, .blended = 20, .lights = 1, .debris = 6, .shake = 0.16f}},
      {5, {.additive = 11, .blended = 21, .lights = 1, .debris = 10, .shake = 0.28f}},
      {6, {.additive = 16, .blended = 2, .debris = 2}, Hue::Cool},
      {7, {.additive = 17, .blended = 13, .debris = 2}, Hue::Cool},
      {8, {.additive = 22, .blended = 2, .debris = 4}, Hue::Cool},
      {9, {.additive = 15, .lights = 1}, Hue::Violet},
      {10, {.additive = 23, .lights = 1}, Hue::Violet},
      {11, {.additive = 20, .blended = 4, .lights = 1}, Hue::Violet},
      {12, {.additive = 18, .blended = 5, .lights = 1, .shake = 0.06f}},
      {13, {.additive = 26, .blended = 7, .lights = 1, .shake = 0.06f}},
      {14, {.additive = 19, .blended = 5, .lights = 1, .shake = 0.06f}},
      {15, {.additive = 22, .blended = 5}, Hue::Green},
      {17, {.additive = 22, .blended = 5}, Hue::Green},
  };
  for (const VariantCase& c : cases) {
    Vfx vfx;
    projectile_impact(vfx, static_cast<std::uint8_t>(c.variant), at, 0.0f, false);
    EXPECT_EQ(tally(vfx), c.expected) << "variant " << c.variant;
    // No guard is needed here, since each row expects at least six additive particles.
    EXPECT_EQ(dominant_hue(vfx.additive_particles), c.hue) << "variant " << c.variant;
    expect_drawable(vfx, "impact");
  }
}

TEST(ProjectileImpact, AnAirborneTargetLeavesNoGroundMarks) {
  struct Case {
    int variant;
    std::size_t ground_marks_on_ground;
  };
  // Ground rings, decals, mist rings and runes all lie flat.
  const std::vector<Case> cases{{7, 2}, {11, 1}, {12, 2}, {13, 2}, {14, 2}};
  // Counts ground-aligned particles in both pools; adding the comparison adds 1 for a match and 0
  // otherwise.
  auto flat = [](const Vfx& vfx) {
    std::size_t n = 0;
    for (const auto* pool : {&vfx.additive_particles, &vfx.blended_particles}) {
      for (const VfxParticle& p : *pool) n += p.kind == ParticleKind::Ground;
    }
    return n;
  };
  for (const Case& c : cases) {
    Vfx ground;
    projectile_impact(ground, static_cast<std::uint8_t>(c.variant), at, 0.0f, false);
    Vfx air;
    projectile_impact(air, static_cast<std::uint8_t>(c.variant), at, 0.0f, true);
    EXPECT_EQ(flat(ground), c.ground_marks_on_ground) << c.variant;
    EXPECT_EQ(flat(air), 0u) << c.variant;
    // The blast still shakes the camera.
    EXPECT_FLOAT_EQ(air.shake, ground.shake) << c.variant;
  }
}

// A splash of 0 must not shrink the blast to nothing: the light still reaches 2.4 and the flash
// still measures 0.4.
TEST(ProjectileImpact, FlakWithoutSplashUsesItsSmallestBlast) {
  Vfx vfx;
  projectile_impact(vfx, 12, at, 0.0f, false);
  ASSERT_EQ(vfx.lights.size(), 1u);
  EXPECT_FLOAT_EQ(vfx.lights[0].range, 2.4f);
  EXPECT_EQ(vfx.lights[0].color, engine::render::Color::srgb(1.0f, 0.5f, 0.3f));
  // The flash is the first particle.
  EXPECT_FLOAT_EQ(vfx.additive_particles[0].size, 0.4f);
}

TEST(ProjectileImpact, MarksLieOnTheGroundForTheirTime) {
  Vfx vfx;
  // The hit is at height 2 with a splash of 2. The mark must nevertheless lie at 0.215, just above
  // the 0.2 floor that debris uses, and D comes to 2.8, so its size falls between 2.24 and 2.8.
  projectile_impact(vfx, 5, {0.0f, 2.0f, 0.0f}, 2.0f, false);
  int decals = 0;
  for (const VfxParticle& p : vfx.blended_particles) {
    if (p.kind != ParticleKind::Ground) continue;
    ++decals;
    EXPECT_FLOAT_EQ(p.position.y, 0.215f);
    EXPECT_FLOAT_EQ(p.lifetime, 5.0f);
    EXPECT_EQ(p.cell, 14);
    // 0.8 D to D with D = 1.4 x splash.
    EXPECT_GE(p.size, 0.8f * 2.8f - 1e-5f);
    EXPECT_LE(p.size, 2.8f + 1e-5f);
  }
  EXPECT_EQ(decals, 1);
  ASSERT_EQ(vfx.debris.size(), 1u);
  EXPECT_FLOAT_EQ(vfx.debris[0].size, 0.11f);
  EXPECT_EQ(vfx.debris[0].kind, 0);
}

// The full counts are those of the impact table: 2, 3 and 6 pieces for variants 0, 1 and 3.
TEST(ProjectileImpact, LowDensityHalvesDebrisButKeepsOnePiece) {
  struct Case {
    int variant;
    std::uint32_t pieces;
  };
  // n 2 asks for 1, n 3 for 2 (1.5 rounds away from zero), n 6 for 3.
  const std::vector<Case> cases{{0, 1}, {1, 2}, {3, 3}};
  for (const Case& c : cases) {
    Vfx vfx;
    // Density has to be set before the call, because the piece count is fixed when the request is
    // written.
    vfx.density = 0.5f;
    projectile_impact(vfx, static_cast<std::uint8_t>(c.variant), at, 0.0f, false);
    ASSERT_EQ(vfx.debris.size(), 1u) << c.variant;
    EXPECT_EQ(vfx.debris[0].count, c.pieces) << c.variant;
  }
}

TEST(ProjectileFlight, HeadsAndPuffIntervalsByVariant) {
  struct Case {
    int variant;
    std::size_t sprites;
    // 0: never puffs.
    float interval;
  };
  const std::vector<Case> cases{
      {0, 1, 0.0f},   {1, 2, 0.0f},   {2, 1, 0.0f},  {3, 0, 0.05f},  {4, 1, 0.025f},
      {5, 0, 0.05f},  {6, 1, 0.03f},  {9, 2, 0.02f}, {11, 2, 0.03f}, {12, 1, 0.04f},
      {15, 1, 0.04f}, {17, 1, 0.04f}, {18, 0, 0.0f}, {23, 0, 0.0f},
  };
  for (const Case& c : cases) {
    const auto variant = static_cast<std::uint8_t>(c.variant);
    Vfx vfx;
    float timer = 0.0f;
    // Each step is 0.6 of the interval, so the first call falls short and the second passes it.
    // Variant 3 with 0.05 steps by 0.03: the timer reads 0.03, then reaches 0.06 and puffs.
    const float step = c.interval > 0.0f ? 0.6f * c.interval : 0.1f;
    projectile_flight(vfx, variant, at, forward, step, timer);
    // Sprites are counted before the second call, which would append another set to the same Vfx.
    EXPECT_EQ(vfx.additive_sprites.size(), c.sprites) << c.variant;
    EXPECT_TRUE(vfx.additive_particles.empty() && vfx.blended_particles.empty()) << c.variant;
    EXPECT_FLOAT_EQ(timer, step) << c.variant;
    projectile_flight(vfx, variant, at, forward, step, timer);
    const bool puffed = !vfx.additive_particles.empty() || !vfx.blended_particles.empty();
    EXPECT_EQ(puffed, c.interval > 0.0f) << c.variant;
    // Groups without puffs never reset their timer.
    EXPECT_FLOAT_EQ(timer, c.interval > 0.0f ? 0.0f : 2.0f * step) << c.variant;
    expect_drawable(vfx, "flight");
  }
}

// A frame of 0.2 s spans four intervals of 0.05 but yields one puff, and nothing is carried over.
// With no time passing the head sprite is still written, so a paused shot stays visible.
TEST(ProjectileFlight, ALongFramePuffsOnceAndAPausedOneStillGlows) {
  Vfx vfx;
  float timer = 0.0f;
  projectile_flight(vfx, 3, at, forward, 0.2f, timer);
  EXPECT_EQ(vfx.blended_particles.size(), 1u);
  EXPECT_EQ(timer, 0.0f);

  Vfx paused;
  float still = 0.0f;
  projectile_flight(paused, 0, at, forward, 0.0f, still);
  EXPECT_EQ(paused.additive_sprites.size(), 1u);
}

TEST(ProjectileFlight, FirePotFlamesTrailBehindTheShot) {
  Vfx vfx;
  float timer = 0.0f;
  // The direction argument has a length of 10 here, since the flames scale with it. The 0.03 s
  // step exceeds the 0.025 interval, so the first call already puffs.
  projectile_flight(vfx, 4, at, {10.0f, 0.0f, 0.0f}, 0.03f, timer);
  ASSERT_EQ(vfx.additive_particles.size(), 2u);
  // Inherits -0.08 of the shot's velocity on top of at most 0.6 of its own spread.
  for (const VfxParticle& p : vfx.additive_particles) EXPECT_LT(p.velocity.x, -0.8f + 0.6f + 1e-4f);
}

TEST(PoolEffects, SplashLiesForThePoolsLife) {
  for (int variant : {15, 17}) {
    Vfx vfx;
    pool_splash(vfx, static_cast<std::uint8_t>(variant), {2.0f, 0.0f, 3.0f}, 1.5f, 6.0f);
    ASSERT_EQ(vfx.blended_particles.size(), 1u);
    ASSERT_EQ(vfx.additive_particles.size(), 1u);
    for (const VfxParticle& p : {vfx.blended_particles[0], vfx.additive_particles[0]}) {
      EXPECT_FLOAT_EQ(p.lifetime, 6.0f);
      EXPECT_EQ(p.kind, ParticleKind::Ground);
    }
    // The acid pool glows yellower than the plague pool.
    const glm::vec4 glow = vfx.additive_particles[0].ramp.start;
    // Comparing two booleans tests both directions: variant 17 must have more than 0.2 red and
    // variant 15 must not.
    EXPECT_EQ(glow.r > 0.2f, variant == 17) << variant;
  }
}

// Either a radius of 0 or a frame time of 0 prevents bubbles, yet both chances are still drawn.
// The generator therefore advances by the same two steps in either case.
TEST(PoolEffects, BubblesDrawTheirTwoChancesEvenWhenNothingCanRise) {
  for (const auto& [r, step] : {std::pair{0.0f, 0.016f}, std::pair{2.0f, 0.0f}}) {
    // Ordinary variables can be captured by the lambda below in any standard version, structured
    // bindings only since C++20.
    const float radius = r;
    const float dt = step;
    Vfx vfx;
    pool_bubbles(vfx, {}, radius, dt);
    EXPECT_EQ(tally(vfx), Tally{});
    EXPECT_EQ(draws_of([&](Vfx& v) { pool_bubbles(v, {}, radius, dt); }), 2);
  }
}

TEST(PoolEffects, BubblesRiseWithinThePool) {
  Vfx vfx;
  // A chance of at least 1 for both: a bubble and a fume every call.
  const glm::vec3 centre{4.0f, 0.0f, -1.0f};
  for (int i = 0; i < 50; ++i) pool_bubbles(vfx, centre, 2.0f, 0.5f);
  EXPECT_EQ(vfx.additive_particles.size(), 50u);
  EXPECT_EQ(vfx.blended_particles.size(), 50u);
  for (const VfxParticle& p : vfx.additive_particles) {
    EXPECT_FLOAT_EQ(p.position.y, 0.26f);
    // The limit is 0.8 of the pool's radius, 0.8 x 2 = 1.6, measured on the ground plane, so
    // bubbles keep clear of the rim.
    EXPECT_LE(glm::length(glm::vec2(p.position.x - centre.x, p.position.z - centre.z)), 1.6f + 1e-4f);
  }
}

}  // namespace
