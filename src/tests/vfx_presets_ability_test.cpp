/*
 * Runs the ability effects on an empty Vfx and inspects what they leave in its particle, sprite,
 * trail and light lists. One table pins the totals of the one-shot bursts, and the later tests
 * look at single effects in detail. Effects called once a frame are driven in loops with a chosen
 * time step, and the meteor trail also keeps a timer that the caller owns and passes back in.
 * Several tests pick particles by index, so the order in which an effect emits them is part of
 * what is checked.
 */
#include "visuals/vfx/presets/ability.hpp"

#include "vfx_presets_fixture.hpp"

#include "engine/render/color.hpp"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace kestrune::visuals::vfx;
using namespace vfx_presets_test;

constexpr glm::vec3 spot{3.0f, 0.78f, -2.0f};

// The expected tally names just the counters that matter to a case; the ones left out keep their
// default values.
struct BurstCase {
  std::string name;
  std::function<void(Vfx&)> run;
  Tally expected;
};

TEST(AbilityBursts, CountsLightsDebrisAndShake) {
  const std::vector<BurstCase> cases{
      {"holy strike",
       [](Vfx& v) { holy_strike_bolt(v, spot); },
       {.additive = 19, .lights = 1, .trails = 2, .shake = 0.05f}},
      {"meteor warning", [](Vfx& v) { meteor_warning(v, spot, 2.0f, 1.5f); }, {.additive = 15, .blended = 1}},
      {"meteor impact",
       [](Vfx& v) { meteor_impact_burst(v, spot, 2.0f); },
       {.additive = 91, .blended = 44, .lights = 1, .debris = 16, .shake = 0.5f}},
      {"chain bolt", [](Vfx& v) { chain_bolt_spark(v, spot); }, {.additive = 8}},
      {"war horn",
       [](Vfx& v) {
         // The horn takes two points, here one straight above the other: the lower at height 0.3
         // and the upper at the shared spot.
         war_horn_burst(v, {spot.x, 0.3f, spot.z}, spot);
       },
       {.additive = 13}},
      {"gold rush coins", [](Vfx& v) { gold_rush_coins(v, spot); }, {.additive = 23}},
      {"time rift", [](Vfx& v) { time_rift_field(v, spot, 2.5f, 6.0f); }, {.additive = 75}},
      {"barricade raise",
       [](Vfx& v) { barricade_raise(v, spot); },
       {.blended = 12, .debris = 5, .shake = 0.08f}},
      {"barricade chips", [](Vfx& v) { barricade_chips(v, spot); }, {.blended = 1, .debris = 1}},
      {"barricade break",
       [](Vfx& v) { barricade_break_burst(v, spot); },
       {.blended = 18, .debris = 14, .shake = 0.15f}},
      {"keep smoke", [](Vfx& v) { finale_keep_smoke(v, spot); }, {.additive = 7, .blended = 3}},
      {"firework", [](Vfx& v) { finale_firework(v, spot, 2); }, {.additive = 102, .lights = 1}},
  };
  for (const BurstCase& c : cases) {
    // A new Vfx for each case keeps counts from adding up across the table.
    Vfx vfx;
    c.run(vfx);
    EXPECT_EQ(tally(vfx), c.expected) << c.name;
    expect_drawable(vfx, c.name.c_str());
  }
}

// Each bolt is laid complete in one call and is already not alive afterwards. The end points must
// match exactly, so the jag may move just the nine points between them.
TEST(HolyStrike, TwoFadingBoltsFromTheSkyOntoThePoint) {
  Vfx vfx;
  holy_strike_bolt(vfx, spot);
  ASSERT_EQ(vfx.trails.size(), 2u);
  std::vector<float> widths;
  for (const auto& [id, trail] : vfx.trails) {
    EXPECT_FALSE(trail.alive);
    ASSERT_EQ(trail.points.size(), 11u);
    EXPECT_EQ(trail.points.front().position, spot + glm::vec3(0.6f, 16.0f, -0.4f));
    EXPECT_EQ(trail.points.back().position, spot);
    // The jag never strays more than 0.3 from the straight line, and less near the ground.
    for (std::size_t i = 1; i < 10; ++i) {
      const float s = static_cast<float>(i) / 10.0f;
      const glm::vec3 line = trail.points.front().position + (spot - trail.points.front().position) * s;
      // The allowed stray shrinks along the bolt: 0.3 * (1 - 0.25) = 0.225 at the middle point,
      // and 0.165 at the last one before the ground.
      EXPECT_LE(glm::length(trail.points[i].position - line), 0.3f * (1.0f - 0.5f * s) + 1e-4f);
    }
    widths.push_back(trail.width);
  }
  // Both bolts share their polyline.
  EXPECT_EQ(vfx.trails.begin()->second.points[5].position,
            std::next(vfx.trails.begin())->second.points[5].position);
  // The widths are listed in the container's iteration order, so the wide bolt has to come before
  // the narrow one.
  EXPECT_EQ(widths, (std::vector<float>{0.32f, 0.07f}));
}

TEST(MeteorWarning, MarksOutliveTheImpact) {
  Vfx vfx;
  meteor_warning(vfx, spot, 2.0f, 0.2f);
  // The rune is the first additive particle and the embers follow it, which is why the loop below
  // starts at index 1.
  const VfxParticle& rune = vfx.additive_particles[0];
  // The warning lasts 0.2 s, so the rune stays 0.15 s past the impact and the blended mark 0.1 s.
  EXPECT_FLOAT_EQ(rune.lifetime, 0.35f);
  EXPECT_EQ(rune.kind, ParticleKind::Ground);
  // The rune brightens towards the impact.
  EXPECT_GT(rune.ramp.end.a, rune.ramp.middle.a);
  ASSERT_EQ(vfx.blended_particles.size(), 1u);
  EXPECT_FLOAT_EQ(vfx.blended_particles[0].lifetime, 0.3f);
  // A short warning still gives its embers up to 0.6 s.
  for (std::size_t i = 1; i < vfx.additive_particles.size(); ++i) {
    EXPECT_GE(vfx.additive_particles[i].lifetime, 0.5f);
    EXPECT_LE(vfx.additive_particles[i].lifetime, 0.6f);
  }
}

TEST(MeteorTrail, PuffsAtSixtyFramesEveryFrameAndAtOneTwentyEveryOther) {
  struct Case {
    float dt;
    std::vector<bool> puffs;
  };
  const std::vector<Case> cases{
      {1.0f / 60.0f, {true, true, true, true}},
      {1.0f / 120.0f, {false, true, false, true}},
      {0.0f, {false, false}},
  };
  for (const Case& c : cases) {
    Vfx vfx;
    // The timer carries the time since the last puff from call to call. At 1/120 s a single step
    // is not enough and two are, and a paused frame with a step of 0 never becomes due.
    float timer = 0.0f;
    std::vector<bool> puffs;
    for (std::size_t i = 0; i < c.puffs.size(); ++i) {
      const std::size_t before = vfx.blended_particles.size();
      // Sprites are emitted anew on each call, so clearing them first makes the count that of one
      // frame. The particles are left to pile up, and growth of the blended list marks a puff.
      vfx.additive_sprites.clear();
      meteor_trail(vfx, spot, {0.0f, -8.0f, 2.0f}, c.dt, timer);
      EXPECT_EQ(vfx.additive_sprites.size(), 2u);
      puffs.push_back(vfx.blended_particles.size() > before);
    }
    EXPECT_EQ(puffs, c.puffs) << c.dt;
  }
}

TEST(MeteorTrail, SmokeTrailsBehindOrRisesAboveAMeteorAtRest) {
  struct Case {
    glm::vec3 velocity;
    glm::vec3 smoke_centre;
  };
  // The smoke starts 0.4 behind the meteor, whatever its speed: 10 downwards puts it 0.4 above,
  // and 4 along +X puts it 0.4 back. A meteor at rest has no direction to normalise, so above is
  // the fallback.
  const std::vector<Case> cases{
      {{0.0f, -10.0f, 0.0f}, spot + glm::vec3(0.0f, 0.4f, 0.0f)},
      {{4.0f, 0.0f, 0.0f}, spot - glm::vec3(0.4f, 0.0f, 0.0f)},
      {{0.0f, 0.0f, 0.0f}, spot + glm::vec3(0.0f, 0.4f, 0.0f)},
  };
  for (const Case& c : cases) {
    Vfx vfx;
    // A timer that starts at 1 is already past the pace, so the puff comes at once even with a
    // time step of 0.
    float timer = 1.0f;
    meteor_trail(vfx, spot, c.velocity, 0.0f, timer);
    ASSERT_EQ(vfx.blended_particles.size(), 2u);
    for (const VfxParticle& p : vfx.blended_particles) {
      EXPECT_LE(glm::length(p.position - c.smoke_centre), 0.3f + 1e-4f);
    }
    if (c.velocity == glm::vec3(0.0f)) {
      // Fire and embers inherit nothing: their speed is their own spread alone.
      for (const VfxParticle& p : vfx.additive_particles) EXPECT_LE(glm::length(p.velocity), 4.0f + 1e-4f);
    }
  }
}

TEST(GoldRush, OneCompleteSetPerPointInOrder) {
  const std::vector<glm::vec3> points{{0, 1, 0}, {10, 1, 0}, {20, 1, 0}};
  Vfx vfx;
  gold_rush_burst(vfx, points);
  ASSERT_EQ(vfx.additive_particles.size(), 33u);
  for (std::size_t i = 0; i < 33; ++i) {
    // Each point gets 11 particles in a row, so particles 22 to 32 belong to the third point at x
    // = 20. The points are 10 apart, which makes a particle from the wrong set stand out.
    const std::size_t set = i / 11;
    // Every particle of a set starts at its point; the flash comes first.
    EXPECT_NEAR(vfx.additive_particles[i].position.x, points[set].x, 1e-4f) << i;
    if (i % 11 == 0) {
      EXPECT_EQ(vfx.additive_particles[i].cell, 1) << i;
    }
  }
  Vfx none;
  // An empty list of points is valid and emits nothing.
  gold_rush_burst(none, {});
  EXPECT_EQ(tally(none), Tally{});
}

TEST(GoldRush, CoinsFallAndBounce) {
  Vfx vfx;
  gold_rush_coins(vfx, spot);
  int coins = 0;
  for (const VfxParticle& p : vfx.additive_particles) {
    // Coins are told from the other particles of the burst by their atlas cell, 14 out of the 23
    // counted in the table above.
    if (p.cell != 13) continue;
    ++coins;
    EXPECT_TRUE(p.floor.has_value());
    EXPECT_LT(p.acceleration.y, 0.0f);
  }
  EXPECT_EQ(coins, 14);
}

TEST(GoldRush, GlintPulsesAndDropsACoinNowAndThen) {
  Vfx vfx;
  // The fourth argument drives the pulse, and half pi is where a sine peaks. The last one is 0,
  // which must rule out a coin.
  gold_rush_glint(vfx, spot, 0.0f, glm::half_pi<float>(), 0.0f);
  ASSERT_EQ(vfx.additive_sprites.size(), 2u);
  EXPECT_NEAR(vfx.additive_sprites[0].size, 0.55f, 1e-5f);
  EXPECT_TRUE(vfx.additive_particles.empty());
  Vfx often;
  // With 0.5 as the last argument each call has to drop exactly one coin, so no chance is left in
  // the count.
  for (int i = 0; i < 10; ++i) gold_rush_glint(often, spot, 0.0f, 0.0f, 0.5f);
  EXPECT_EQ(often.additive_particles.size(), 10u);
}

TEST(TimeRift, EverythingButTheFlashLastsTheRift) {
  // A radius of 0 must give the same number of particles and place the long-lived ones exactly
  // above the centre, with no NaN from a division by the radius.
  for (float radius : {2.5f, 0.0f}) {
    Vfx vfx;
    time_rift_field(vfx, spot, radius, 6.0f);
    ASSERT_EQ(vfx.additive_particles.size(), 75u) << radius;
    int whole = 0;
    for (const VfxParticle& p : vfx.additive_particles) {
      // The comparison adds 1 or 0. Exact equality holds because these particles take the duration
      // as it was passed in; the other 3 of the 75 have lifetimes of their own.
      whole += p.lifetime == 6.0f;
      if (radius == 0.0f && p.lifetime == 6.0f) {
        EXPECT_FLOAT_EQ(p.position.x, spot.x);
        EXPECT_FLOAT_EQ(p.position.z, spot.z);
      }
    }
    // Two runes, rim, tint, 48 motes and 20 sparkles.
    EXPECT_EQ(whole, 72) << radius;
    EXPECT_EQ(dominant_hue(vfx.additive_particles), Hue::Violet);
  }
}

TEST(WarHornGlow, GlowsEveryFrameAndSparksByChance) {
  Vfx paused;
  war_horn_glow(paused, spot, 0.0f);
  EXPECT_EQ(tally(paused), (Tally{.sprites = 1}));
  Vfx vfx;
  for (int i = 0; i < 600; ++i) war_horn_glow(vfx, spot, 1.0f / 60.0f);
  // Ten seconds at twelve rising sparks a second.
  EXPECT_NEAR(static_cast<double>(vfx.additive_particles.size()), 120.0, 35.0);
  for (const VfxParticle& p : vfx.additive_particles) EXPECT_GT(p.acceleration.y, 0.0f);
}

TEST(FinaleFirework, ColourIndexWrapsAndTheLightIsLinear) {
  Vfx vfx;
  finale_firework(vfx, spot, 5);
  // Index 5 has to wrap round to a colour of the palette. The light is the first particle's middle
  // colour times 0.15, alpha included: 6 * 0.15 = 0.9 and 1.8 * 0.15 = 0.27.
  EXPECT_EQ(vfx.additive_particles[0].ramp.middle, glm::vec4(6.0f, 1.8f, 1.32f, 1.0f));
  ASSERT_EQ(vfx.lights.size(), 1u);
  const engine::render::Color light = vfx.lights[0].color;
  EXPECT_NEAR(light.r, 0.9f, 1e-6f);
  EXPECT_NEAR(light.g, 0.27f, 1e-6f);
  EXPECT_NEAR(light.b, 0.198f, 1e-6f);
  EXPECT_NEAR(light.a, 0.15f, 1e-6f);
  EXPECT_FLOAT_EQ(vfx.lights[0].intensity, 80000.0f);
}

}  // namespace
