/*
 * Checks the effects that enemies cause, both the one-shot bursts and the ones repeated every
 * frame. The bursts are compared by their totals, colours and sizes. The auras and the
 * disabled-tower loop add each time step to an accumulator owned by the caller, emit once it
 * reaches the pace of the effect and then set it back to zero. The tests therefore count calls
 * between emissions, and start the accumulator high where they want an emission at once. The death
 * wisps keep no such state and are drawn by chance.
 */
#include "visuals/vfx/presets/enemy.hpp"

#include "vfx_presets_fixture.hpp"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace kestrune::visuals::vfx;
using namespace vfx_presets_test;

// The two points lie about 7.1 apart, far enough for a ribbon between them to keep all its points.
constexpr glm::vec3 feet{2.0f, 0.3f, -1.0f};
constexpr glm::vec3 tower_top{-3.0f, 1.2f, 4.0f};

// A case pairs one call with the totals it must leave in an empty Vfx. Counters missing from the
// expected tally keep their defaults, so the empty one for the unknown style demands that nothing
// is emitted.
struct BurstCase {
  std::string name;
  std::function<void(Vfx&)> run;
  Tally expected;
};

TEST(EnemyEventBursts, CountsLightsDebrisAndShake) {
  const std::vector<BurstCase> cases{
      {"enrage", [](Vfx& v) { enrage_burst(v, feet, 1.0f); }, {.additive = 13}},
      {"boss phase",
       [](Vfx& v) { boss_phase_burst(v, feet, 1.0f, false); },
       {.additive = 4, .blended = 20, .lights = 1, .shake = 0.45f}},
      {"fiery boss phase",
       [](Vfx& v) { boss_phase_burst(v, feet, 1.0f, true); },
       {.additive = 4, .blended = 20, .lights = 1, .shake = 0.45f}},
      {"shield pulse", [](Vfx& v) { shield_pulse_ring(v, feet, 3.0f); }, {.additive = 2}},
      {"death blast", [](Vfx& v) { death_blast_burst(v, feet, 2.0f); }, {.additive = 15, .shake = 0.1f}},
      {"frozen", [](Vfx& v) { tower_disable_burst(v, 0, feet, tower_top); }, {.additive = 2, .debris = 5}},
      {"void bind", [](Vfx& v) { tower_disable_burst(v, 1, feet, tower_top); }, {.additive = 2, .trails = 1}},
      {"boss smash",
       [](Vfx& v) { tower_disable_burst(v, 2, feet, tower_top); },
       {.additive = 2, .trails = 1}},
      // The heavy firestorm stone impact under the tower.
      {"eruption",
       [](Vfx& v) { tower_disable_burst(v, 3, feet, tower_top); },
       {.additive = 42, .blended = 20, .lights = 1, .debris = 6, .shake = 0.16f}},
      {"embers", [](Vfx& v) { tower_disable_burst(v, 4, feet, tower_top); }, {.blended = 3}},
      {"unknown style", [](Vfx& v) { tower_disable_burst(v, 9, feet, tower_top); }, {}},
      {"corpse landing",
       [](Vfx& v) { corpse_landing_dust(v, feet, 2.0f); },
       {.blended = 14, .debris = 5, .shake = 0.08f}},
      {"dissolve", [](Vfx& v) { death_dissolve_burst(v, feet, 1.5f); }, {.additive = 11, .blended = 6}},
  };
  for (const BurstCase& c : cases) {
    Vfx vfx;
    c.run(vfx);
    EXPECT_EQ(tally(vfx), c.expected) << c.name;
    // Counts alone would not notice unusable values, so the particles of each case also go through
    // the fixture's drawable check.
    expect_drawable(vfx, c.name.c_str());
  }
}

TEST(EnemyEventBursts, BossPhaseColoursFollowTheBoss) {
  Vfx calm;
  boss_phase_burst(calm, feet, 1.0f, false);
  Vfx fiery;
  boss_phase_burst(fiery, feet, 1.0f, true);
  EXPECT_EQ(dominant_hue(calm.additive_particles), Hue::Green);
  EXPECT_EQ(dominant_hue(fiery.additive_particles), Hue::Warm);
  // The light has to follow the boss too: red leads for the fiery one and green for the other.
  EXPECT_GT(fiery.lights[0].color.r, fiery.lights[0].color.g);
  EXPECT_GT(calm.lights[0].color.g, calm.lights[0].color.r);
}

TEST(EnemyEventBursts, LowDensityStillEmitsSingleParticles) {
  Vfx vfx;
  // Half density cuts the 20 blended particles of the table to 10, but an effect made of a single
  // particle must not be scaled away to none.
  vfx.density = 0.5f;
  boss_phase_burst(vfx, feet, 1.0f, false);
  EXPECT_EQ(vfx.blended_particles.size(), 10u);
  // Flash, glow, ground ring and shock ring: one each.
  EXPECT_EQ(vfx.additive_particles.size(), 4u);
}

TEST(EnemyEventBursts, RingsGrowToTheirRadius) {
  Vfx vfx;
  shield_pulse_ring(vfx, feet, 3.0f);
  const VfxParticle& ground = vfx.additive_particles[0];
  const VfxParticle& ring = vfx.additive_particles[1];
  EXPECT_EQ(ground.kind, ParticleKind::Ground);
  // The ground ring lies at 0.21, a little under the feet at 0.3, while the upright ring is 0.8
  // above them. The growing ring ends at 1.4 * 3 = 4.2.
  EXPECT_FLOAT_EQ(ground.position.y, 0.21f);
  EXPECT_NEAR(ring.end_size, 1.4f * 3.0f, 1e-4f);
  EXPECT_FLOAT_EQ(ring.position.y, feet.y + 0.8f);
}

TEST(TowerDisableBurst, ABindLaysARibbonFromTheSourceThatFades) {
  Vfx vfx;
  tower_disable_burst(vfx, 1, feet, tower_top);
  ASSERT_EQ(vfx.trails.size(), 1u);
  const Trail& trail = vfx.trails.begin()->second;
  EXPECT_FALSE(trail.alive);
  // Nine points make eight steps of roughly 0.9 each, with both ends exactly on the given
  // positions.
  ASSERT_EQ(trail.points.size(), 9u);
  EXPECT_EQ(trail.points.front().position, feet);
  EXPECT_EQ(trail.points.back().position, tower_top);
  EXPECT_FLOAT_EQ(trail.lifetime, 0.35f);

  // From right beside the tower every step is short, so the single point is dragged along.
  Vfx close;
  // The whole way is just 0.3, so eight steps are under 0.04 each. Points that close together are
  // not kept apart, and the ribbon stays at one point.
  tower_disable_burst(close, 2, tower_top - glm::vec3(0.3f, 0.0f, 0.0f), tower_top);
  ASSERT_EQ(close.trails.size(), 1u);
  EXPECT_EQ(close.trails.begin()->second.points.size(), 1u);
}

struct AuraCase {
  int kind;
  std::uint32_t flags;
  // Calls of 1/64 s between emissions; 0 for none.
  int period;
  std::size_t sprites;
};

TEST(EnemyAura, EachKindPacesItsEmissionsAndGlowsEveryFrame) {
  // The burrower emits just with both flags set; the table also tries each flag alone and expects
  // nothing.
  constexpr std::uint32_t digging = aura_burrowed | aura_moving;
  // The period is the pace divided by 1/64 s, rounded up: 0.05 * 64 = 3.2 gives 4 calls. A pace of
  // 0.25 s is met exactly on call 16, so reaching the pace must count as due, not just passing it.
  const std::vector<AuraCase> cases{
      {0, aura_enraged, 4, 1},   // 0.05 s
      {0, 0, 20, 0},             // 0.3 s
      {1, 0, 13, 1},             // 0.2 s
      {2, 0, 3, 1},              // 0.04 s
      {3, aura_ethereal, 3, 1},  // 0.04 s
      {3, 0, 7, 1},              // 0.1 s
      {4, 0, 23, 0},             // 0.35 s
      {5, digging, 3, 0},        // 0.04 s
      {5, aura_burrowed, 0, 0},  // standing still underground
      {5, aura_moving, 0, 0},    // walking above ground
      {6, 0, 5, 1},              // 0.07 s
      {7, 0, 4, 1},              // 0.06 s
      {8, 0, 16, 0},             // 0.25 s
      {9, 0, 16, 0},             // 0.25 s
      {10, 0, 6, 1},             // 0.09 s
      {11, 0, 0, 0},             // no such aura
  };
  // A step of 1/64 is exact in binary, so the sums carry no rounding error and the call numbers
  // can be compared exactly.
  constexpr float dt = 1.0f / 64.0f;
  for (const AuraCase& c : cases) {
    Vfx vfx;
    float acc = 0.0f;
    std::vector<int> emitted_at;
    for (int call = 1; call <= 50; ++call) {
      const std::size_t before = vfx.additive_particles.size() + vfx.blended_particles.size();
      // The glow is emitted on each call whether or not particles are due, so the sprites are
      // counted per call while the particles accumulate.
      vfx.additive_sprites.clear();
      enemy_aura(vfx, static_cast<std::uint8_t>(c.kind), feet, 1.2f, c.flags, dt, acc);
      EXPECT_EQ(vfx.additive_sprites.size(), c.sprites) << "kind " << c.kind << " call " << call;
      if (vfx.additive_particles.size() + vfx.blended_particles.size() > before) emitted_at.push_back(call);
    }
    std::vector<int> expected;
    // Emissions fall on whole multiples of the period because the remainder is dropped. At 0.05 s,
    // carrying 0.0125 s over would move the second emission from call 8 to call 7. The test for a
    // period above 0 also keeps the loop from running forever.
    for (int k = 1; c.period > 0 && k * c.period <= 50; ++k) expected.push_back(k * c.period);
    EXPECT_EQ(emitted_at, expected) << "kind " << c.kind << " flags " << c.flags;
    expect_drawable(vfx, "aura");
  }
}

TEST(EnemyAura, EmberAtSixtyFramesEmitsEveryThirdFrame) {
  Vfx vfx;
  float acc = 0.0f;
  std::vector<std::size_t> sizes;
  for (int call = 0; call < 6; ++call) {
    enemy_aura(vfx, 2, feet, 1.0f, 0, 1.0f / 60.0f, acc);
    sizes.push_back(vfx.additive_particles.size());
  }
  // Fire and an ember together on the third and sixth frame.
  EXPECT_EQ(sizes, (std::vector<std::size_t>{0, 0, 2, 2, 2, 4}));
}

TEST(EnemyAura, ABurrowerThatStopsEmitsAtOnceWhenItMovesAgain) {
  Vfx vfx;
  float acc = 0.0f;
  // Standing still, the burrower goes on adding time without emitting: 10 * 0.02 = 0.2 s.
  for (int i = 0; i < 10; ++i) enemy_aura(vfx, 5, feet, 1.0f, aura_burrowed, 0.02f, acc);
  EXPECT_TRUE(vfx.blended_particles.empty());
  EXPECT_NEAR(acc, 0.2f, 1e-5f);
  enemy_aura(vfx, 5, feet, 1.0f, aura_burrowed | aura_moving, 0.001f, acc);
  // The saved 0.2 s is worth five paces of 0.04 s but pays for one emission of two particles,
  // after which the accumulator is exactly 0. There is no burst to catch up.
  EXPECT_EQ(vfx.blended_particles.size(), 2u);
  EXPECT_EQ(acc, 0.0f);
}

TEST(EnemyAura, RageSharesOneAccumulatorBetweenItsTwoPaces) {
  Vfx vfx;
  float acc = 0.0f;
  enemy_aura(vfx, 0, feet, 1.0f, 0, 0.06f, acc);
  // Calm: the 0.3 s ember is not due yet.
  EXPECT_TRUE(vfx.additive_particles.empty());
  // The time step is 0, so the switch of flag alone makes the emission due.
  enemy_aura(vfx, 0, feet, 1.0f, aura_enraged, 0.0f, acc);
  // Enraged, the same 0.06 s are past the 0.05 s fire pace.
  EXPECT_EQ(vfx.additive_particles.size(), 2u);
  EXPECT_EQ(vfx.additive_particles[0].cell, 6);
}

TEST(EnemyAura, AGhostThatIsNotEtherealGlowsAtHalfBrightness) {
  Vfx solid;
  float acc = 0.0f;
  // A step of 0.1 s just meets the solid ghost's pace and is well past the ethereal one's 0.04 s,
  // so both emit smoke on this single call.
  enemy_aura(solid, 3, feet, 1.0f, 0, 0.1f, acc);
  Vfx ethereal;
  float acc2 = 0.0f;
  enemy_aura(ethereal, 3, feet, 1.0f, aura_ethereal, 0.1f, acc2);
  ASSERT_EQ(solid.additive_sprites.size(), 1u);
  // Brightness is halved in the colour while the glow's alpha stays 0.6. The smoke is halved in
  // its alpha instead, 0.14 against 0.28.
  EXPECT_NEAR(solid.additive_sprites[0].ramp.start.b * 2.0f, ethereal.additive_sprites[0].ramp.start.b,
              1e-5f);
  EXPECT_FLOAT_EQ(solid.additive_sprites[0].ramp.start.a, 0.6f);
  ASSERT_EQ(solid.blended_particles.size(), 1u);
  EXPECT_NEAR(solid.blended_particles[0].ramp.middle.a, 0.14f, 1e-6f);
  EXPECT_NEAR(ethereal.blended_particles[0].ramp.middle.a, 0.28f, 1e-6f);
}

TEST(EnemyAura, SparksOfVoidAndRunesConvergeOnTheEnemy) {
  for (int kind : {7, 10}) {
    Vfx vfx;
    float acc = 1.0f;
    enemy_aura(vfx, static_cast<std::uint8_t>(kind), feet, 1.0f, 0, 0.0f, acc);
    ASSERT_EQ(vfx.additive_particles.size(), 1u) << kind;
    const VfxParticle& spark = vfx.additive_particles[0];
    const glm::vec3 centre = feet + glm::vec3(0.0f, 0.5f, 0.0f);
    // Where the spark is at the end of its life when it flies straight at constant speed. It has
    // to meet the point 0.5 above the feet, so the velocity must be the distance divided by the
    // lifetime.
    const glm::vec3 end = spark.position + spark.velocity * spark.lifetime;
    EXPECT_NEAR(glm::length(end - centre), 0.0f, 1e-4f) << kind;
  }
}

TEST(TowerDisabledLoop, EmitsEveryEightyMilliseconds) {
  struct Case {
    float dt;
    std::vector<bool> emits;
  };
  // At 0.03 s the third call reaches 0.09 s and is the first past 0.08 s; the count then starts
  // again from zero. At 0.1 s each call is due.
  const std::vector<Case> cases{
      {0.1f, {true, true, true, true}},
      {0.03f, {false, false, true, false, false, true}},
      {0.0f, {false, false}},
  };
  for (const Case& c : cases) {
    Vfx vfx;
    float acc = 0.0f;
    std::vector<bool> emits;
    for (std::size_t i = 0; i < c.emits.size(); ++i) {
      const std::size_t before = vfx.blended_particles.size();
      tower_disabled_loop(vfx, 0, tower_top, c.dt, acc);
      emits.push_back(vfx.blended_particles.size() > before);
    }
    EXPECT_EQ(emits, c.emits) << c.dt;
  }
}

TEST(TowerDisabledLoop, EachStyleHasItsLook) {
  struct Case {
    int style;
    Tally expected;
    std::uint8_t first_cell;
  };
  const std::vector<Case> cases{
      {0, {.additive = 2, .blended = 1, .sprites = 1}, 7},
      {1, {.additive = 2, .sprites = 1}, 9},
      {2, {.additive = 3, .blended = 1}, 6},
      {3, {.additive = 3, .blended = 1}, 6},
      {4, {.additive = 2, .blended = 1}, 2},
      {7, {}, 0},
  };
  for (const Case& c : cases) {
    Vfx vfx;
    float acc = 0.0f;
    tower_disabled_loop(vfx, static_cast<std::uint8_t>(c.style), tower_top, 0.1f, acc);
    EXPECT_EQ(tally(vfx), c.expected) << c.style;
    if (!vfx.additive_particles.empty()) {
      EXPECT_EQ(vfx.additive_particles[0].cell, c.first_cell) << c.style;
    }
    // The accumulator is cleared even for style 7, which has no look and emits nothing.
    EXPECT_EQ(acc, 0.0f) << c.style;
  }
}

TEST(DeathFadeWisps, AboutFourteenASecond) {
  struct Case {
    float dt;
    int calls;
    int low;
    int high;
  };
  // Ten seconds at 140 frames a second give about 140.
  const std::vector<Case> cases{{0.1f, 20, 20, 20}, {0.0f, 20, 0, 0}, {1.0f / 140.0f, 1400, 110, 170}};
  for (const Case& c : cases) {
    Vfx vfx;
    for (int i = 0; i < c.calls; ++i) death_fade_wisps(vfx, feet, 1.0f, c.dt);
    const int wisps = static_cast<int>(vfx.blended_particles.size());
    EXPECT_GE(wisps, c.low) << c.dt;
    EXPECT_LE(wisps, c.high) << c.dt;
  }
  Vfx vfx;
  // A step of 0.1 s makes the wisp certain, so the first entry can be read straight away.
  death_fade_wisps(vfx, feet, 2.0f, 0.1f);
  const VfxParticle& wisp = vfx.blended_particles[0];
  EXPECT_FLOAT_EQ(wisp.position.y, feet.y + 0.4f);
  EXPECT_LE(glm::length(glm::vec2(wisp.position.x - feet.x, wisp.position.z - feet.z)), 0.7f + 1e-5f);
}

}  // namespace
