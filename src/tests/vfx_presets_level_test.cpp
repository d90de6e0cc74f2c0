/*
 * Runs the level presets on fresh Vfx values and reads back the records they append. Nothing here
 * ages or clears a pool, so repeated calls on one Vfx add up, and the rate tests divide simulated
 * time into many short calls and count what piled up. Chance comes from the generator held inside
 * the Vfx, whose starting state is the same for each fresh one, so counts repeat from run to run
 * and two instances can be compared draw for draw. A large dt pushes an emitter's chance to
 * certainty, while a dt of 0 isolates what is written regardless of time.
 */
#include "visuals/vfx/presets/level.hpp"

#include "vfx_presets_fixture.hpp"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace kestrune::visuals::vfx;
using namespace vfx_presets_test;

constexpr glm::vec3 focus{5.0f, 0.3f, -4.0f};
constexpr glm::vec3 cell{2.0f, 0.3f, 1.0f};

// Fields left out of an expected Tally stay zero, so these rows also claim that the rise lights
// nothing and does not shake the camera.
TEST(LevelBursts, GraveRiseAndEruption) {
  Vfx rise;
  grave_rise(rise, cell);
  EXPECT_EQ(tally(rise), (Tally{.additive = 12, .blended = 5, .debris = 3}));
  expect_drawable(rise, "grave rise");

  Vfx eruption;
  eruption_burst(eruption, cell);
  EXPECT_EQ(tally(eruption), (Tally{.additive = 55, .blended = 6, .lights = 1, .debris = 6, .shake = 0.12f}));
  EXPECT_EQ(dominant_hue(eruption.additive_particles), Hue::Warm);
  expect_drawable(eruption, "eruption");
}

// The last argument is the frame time. At 0 the comparison covers the three glow layers alone,
// which do not depend on chance.
TEST(ShrineGlow, AnOccupiedShrineShinesBrighter) {
  Vfx empty;
  shrine_glow(empty, cell, 2.7f, {0.4f, 1.0f, 0.6f, 0.9f}, 0.0f, false, 0.0f);
  Vfx occupied;
  shrine_glow(occupied, cell, 2.7f, {0.4f, 1.0f, 0.6f, 0.9f}, 0.0f, true, 0.0f);
  ASSERT_EQ(empty.additive_sprites.size(), 3u);
  ASSERT_EQ(occupied.additive_sprites.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(empty.additive_sprites[i].kind, ParticleKind::Ground);
    // The ratio is checked layer by layer: a start alpha of 0.5 on the empty shrine would have to
    // be 0.8 on the occupied one.
    EXPECT_NEAR(occupied.additive_sprites[i].ramp.start.a, 1.6f * empty.additive_sprites[i].ramp.start.a,
                1e-5f);
  }
  // Stacked just apart so the three never fight for depth.
  EXPECT_LT(empty.additive_sprites[0].position.y, empty.additive_sprites[1].position.y);
  EXPECT_LT(empty.additive_sprites[1].position.y, empty.additive_sprites[2].position.y);
}

TEST(ShrineGlow, MoteRateRisesWhenOccupied) {
  auto motes = [](bool occupied) {
    Vfx vfx;
    // 6000 calls of 0.01 s make the sixty seconds. At 2.5 a second a call has a 0.025 chance,
    // giving 150 motes with a standard deviation near 12, so the tolerance of 40 is a little over
    // three deviations.
    for (int i = 0; i < 6000; ++i)
      shrine_glow(vfx, cell, 2.7f, {0.4f, 1.0f, 0.6f, 0.9f}, 0.0f, occupied, 0.01f);
    return static_cast<double>(vfx.additive_particles.size());
  };
  // Sixty seconds: 2.5 or 9 a second.
  EXPECT_NEAR(motes(false), 150.0, 40.0);
  EXPECT_NEAR(motes(true), 540.0, 80.0);
}

// The glow strength k is the remaining time over 8, capped at 1: 10 s gives 1, 1.6 s gives 0.2 and
// 1.2 s gives 0.15.
TEST(EruptionGlow, FadesOverItsLastEightSeconds) {
  struct Case {
    float remaining;
    // Random numbers drawn with dt 0: the upper glow's rotation and every chance that is tried.
    int draws;
    // Start alpha of the first additive sprite. It has already reached 0.25 at k 0.2 and stays
    // there down to 0.
    float bright_alpha;
  };
  const std::vector<Case> cases{
      {10.0f, 4, 1.0f},  // k 1: flame, smoke and spark tried
      {1.6f, 3, 0.25f},  // k 0.2: no spark
      {1.2f, 2, 0.25f},  // k 0.15: no flame either
      {0.0f, 2, 0.25f},
  };
  for (const Case& c : cases) {
    Vfx vfx;
    eruption_glow(vfx, cell, 1.9f, c.remaining, 0.0f, 0.0f);
    ASSERT_EQ(vfx.blended_sprites.size(), 1u);
    ASSERT_EQ(vfx.additive_sprites.size(), 3u);
    const glm::vec4 bright = vfx.additive_sprites[0].ramp.start;
    EXPECT_FLOAT_EQ(bright.a, c.bright_alpha) << c.remaining;
    // At the end the alpha is still 0.25, so it is the colour going to black that makes the
    // additive sprite add no light.
    if (c.remaining == 0.0f) {
      EXPECT_EQ(glm::vec3(bright), glm::vec3(0.0f));
    }
    // The count needs its own run on a fresh Vfx, because draws_of replays the generator from its
    // starting state. At k 0.2 the three draws are the rotation, the flame and the smoke.
    EXPECT_EQ(draws_of([&](Vfx& v) { eruption_glow(v, cell, 1.9f, c.remaining, 0.0f, 0.0f); }), c.draws)
        << c.remaining;
  }
}

TEST(TerrainCellFx, MudOnSlowingCellsAndGlintsOnOthers) {
  Vfx mud;
  // Three seconds a call makes the mud certain, two particles each time, hence 20 after ten calls.
  for (int i = 0; i < 10; ++i) terrain_cell_fx(mud, cell, true, 3.0f);
  EXPECT_EQ(mud.blended_particles.size(), 20u);
  EXPECT_TRUE(mud.additive_particles.empty());
  Vfx glint;
  for (int i = 0; i < 10; ++i) terrain_cell_fx(glint, cell, false, 2.0f);
  EXPECT_EQ(glint.additive_particles.size(), 10u);
  // This cell is the sprite's index in the atlas and has nothing to do with the position constant
  // of the same name.
  EXPECT_EQ(glint.additive_particles[0].cell, 1);
  Vfx paused;
  terrain_cell_fx(paused, cell, true, 0.0f);
  terrain_cell_fx(paused, cell, false, 0.0f);
  EXPECT_EQ(tally(paused), Tally{});
}

TEST(GraveGlow, FlickersEveryFrameAndMistsByChance) {
  Vfx vfx;
  grave_glow(vfx, cell, 0.0f, 0.0f);
  ASSERT_EQ(vfx.additive_sprites.size(), 1u);
  EXPECT_FLOAT_EQ(vfx.additive_sprites[0].position.y, cell.y + 1.0f);
  EXPECT_TRUE(vfx.blended_particles.empty());
  // A whole second makes the mist certain, whereas the earlier call with no elapsed time wrote the
  // glow and nothing else.
  grave_glow(vfx, cell, 0.0f, 1.0f);
  EXPECT_EQ(vfx.blended_particles.size(), 1u);
}

// Rain falls at 240 drops a second: 240 / 60 is 4 and 240 / 30 is 8. A zero, negative or NaN frame
// time must write nothing at all.
TEST(StormWeather, RainfallScalesWithTheFrame) {
  struct Case {
    float dt;
    std::size_t drops;
  };
  const std::vector<Case> cases{{1.0f / 60.0f, 4}, {1.0f / 30.0f, 8}, {0.0f, 0}, {-1.0f, 0}, {NAN, 0}};
  for (const Case& c : cases) {
    Vfx vfx;
    storm_weather(vfx, focus, c.dt);
    std::size_t drops = 0;
    for (const VfxParticle& p : vfx.blended_particles) {
      // Blended particles that fall slower than 10 units a second are not raindrops and stay out
      // of the count.
      if (p.velocity.y > -10.0f) continue;
      ++drops;
      EXPECT_GE(p.position.y, 9.0f);
      EXPECT_LE(p.position.y, 12.0f);
      // Upwind of the focus so that they land around it.
      EXPECT_LE(glm::length(glm::vec2(p.position.x - (focus.x - 3.0f), p.position.z - (focus.z - 1.0f))),
                22.0f);
    }
    EXPECT_EQ(drops, c.drops) << c.dt;
    // Written as a negated comparison so that NaN lands here too; dt <= 0 would be false for it.
    if (!(c.dt > 0.0f)) {
      EXPECT_EQ(tally(vfx), Tally{}) << c.dt;
    }
  }
}

// The puff count must not shrink with the frame time: even 0.1 ms yields one. Its velocity is the
// wind argument, unchanged.
TEST(HazeWeather, OnePuffAFrameAtOrdinaryFrameRates) {
  for (float dt : {1e-4f, 1.0f / 144.0f, 1.0f / 60.0f}) {
    Vfx vfx;
    haze_weather(vfx, focus, {5.5f, 0.2f, 1.8f}, dt);
    std::size_t haze = 0;
    for (const VfxParticle& p : vfx.blended_particles) haze += p.cell == 12;
    EXPECT_EQ(haze, 1u) << dt;
    EXPECT_EQ(vfx.blended_particles[0].velocity, glm::vec3(5.5f, 0.2f, 1.8f));
  }
}

struct ThemeCase {
  std::string theme;
  std::size_t additive;
  std::size_t blended;
  // Atlas cells over both particle pools together; repeats collapse because it is a set.
  std::set<int> cells;
};

// Theme names are matched by exact case. "Storm" gets the plain single particle, while lower-case
// "storm" has its own weather, tested further down.
TEST(ThemeAmbient, EachThemeHasItsParticles) {
  // One second per call: every emitter with a rate of 1 or more fires once.
  const std::vector<ThemeCase> cases{
      {"sky", 1, 1, {13, 19}},      {"verdant", 1, 1, {13, 19}}, {"hell", 1, 1, {2, 13}},
      {"volcano", 1, 1, {2, 13}},   {"void", 1, 0, {13}},        {"crystal", 1, 0, {13}},
      {"swamp", 1, 1, {13, 19}},    {"sunken", 1, 1, {13, 19}},  {"ruins", 1, 1, {13, 19}},
      {"graveyard", 1, 1, {0, 19}}, {"frost", 0, 1, {8}},        {"desert", 1, 0, {13}},
      {"canyon", 1, 0, {13}},       {"Storm", 1, 0, {13}},       {"", 1, 0, {13}},
  };
  for (const ThemeCase& c : cases) {
    Vfx vfx;
    theme_ambient(vfx, c.theme, focus, 1.0f);
    EXPECT_EQ(vfx.additive_particles.size(), c.additive) << c.theme;
    EXPECT_EQ(vfx.blended_particles.size(), c.blended) << c.theme;
    std::set<int> cells;
    for (const auto* pool : {&vfx.additive_particles, &vfx.blended_particles}) {
      for (const VfxParticle& p : *pool) cells.insert(p.cell);
    }
    EXPECT_EQ(cells, c.cells) << c.theme;
    expect_drawable(vfx, c.theme.c_str());
  }
}

TEST(ThemeAmbient, TwinThemesLookAlike) {
  struct Pair {
    std::string a;
    std::string b;
  };
  for (const Pair& p : {Pair{"desert", "canyon"}, Pair{"sky", "verdant"}, Pair{"Storm", "no such theme"}}) {
    Vfx a;
    Vfx b;
    for (int i = 0; i < 200; ++i) {
      theme_ambient(a, p.a, focus, 0.05f);
      theme_ambient(b, p.b, focus, 0.05f);
    }
    ASSERT_EQ(a.additive_particles.size(), b.additive_particles.size()) << p.a;
    ASSERT_EQ(a.blended_particles.size(), b.blended_particles.size()) << p.a;
    // Equal generator states after ten simulated seconds mean that both themes made the same
    // number of draws, including chances that failed.
    EXPECT_EQ(a.rng, b.rng) << p.a;
  }
}

// Over sixty seconds 840 embers are 14 a second and 420 are 7. Both tolerances are a little over
// three standard deviations of such a count.
TEST(ThemeAmbient, VolcanoEmbersComeAtHalfTheRateOfHell) {
  auto embers = [](const char* theme) {
    Vfx vfx;
    for (int i = 0; i < 6000; ++i) theme_ambient(vfx, theme, focus, 0.01f);
    return static_cast<double>(vfx.additive_particles.size());
  };
  EXPECT_NEAR(embers("hell"), 840.0, 90.0);
  EXPECT_NEAR(embers("volcano"), 420.0, 65.0);
}

TEST(ThemeAmbient, StormLightningAndRain) {
  Vfx vfx;
  // A chance of 1 for the lightning.
  theme_ambient(vfx, "storm", focus, 1.0f / 0.12f);
  ASSERT_EQ(vfx.lights.size(), 1u);
  EXPECT_FLOAT_EQ(vfx.lights[0].intensity, 4000000.0f);
  EXPECT_GE(vfx.lights[0].position.y, 14.0f);
  EXPECT_LE(vfx.lights[0].position.y, 20.0f);
  ASSERT_EQ(vfx.blended_particles.size(), 1u);
  EXPECT_EQ(vfx.blended_particles[0].kind, ParticleKind::Stretched);
}

TEST(ThemeAmbient, LeavesTakeOnlyTheirPalettesColours) {
  Vfx vfx;
  for (int i = 0; i < 3000; ++i) theme_ambient(vfx, "ruins", focus, 1.0f);
  const std::vector<glm::vec3> palette{{0.7f, 0.5f, 0.18f}, {0.6f, 0.38f, 0.14f}, {0.5f, 0.55f, 0.2f}};
  std::set<std::size_t> seen;
  for (const VfxParticle& p : vfx.blended_particles) {
    ASSERT_EQ(p.cell, 19);
    EXPECT_EQ(p.ramp.start.a, 0.0f);
    EXPECT_EQ(p.ramp.middle.a, 1.0f);
    // The palette size stands for no match. Colours are compared exactly, so a leaf must carry a
    // palette entry unaltered; blending or tinting it would fail here.
    std::size_t match = palette.size();
    for (std::size_t i = 0; i < palette.size(); ++i) {
      if (glm::vec3(p.ramp.middle) == palette[i]) match = i;
    }
    ASSERT_LT(match, palette.size());
    seen.insert(match);
  }
  EXPECT_EQ(seen.size(), 3u);
}

}  // namespace
