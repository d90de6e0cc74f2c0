/*
 * Checks the effects for building, upgrading, charging and firing a tower by calling each emitter
 * on a fresh Vfx and reading what it appended to the pools. The shared fixture supplies tally,
 * which counts the entries per pool, draws_of, which counts the random numbers a call consumes,
 * and the hue helpers. No tick runs here, so what a call pushes stays in place to be inspected.
 * Several checks index a pool directly, which makes the order in which an emitter pushes its
 * entries part of what is tested.
 */
#include "visuals/vfx/presets/tower.hpp"

#include "vfx_presets_fixture.hpp"

#include "engine/render/color.hpp"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

namespace {

using namespace kestrune::visuals::vfx;
using namespace vfx_presets_test;

constexpr glm::vec3 base{1.0f, 0.3f, 2.0f};
// Lies 1.5 straight above base: glows and beams start here, ground effects at base.
constexpr glm::vec3 rig{1.0f, 1.8f, 2.0f};
constexpr glm::vec3 target{5.0f, 0.8f, -1.0f};

TEST(TowerBuildAndUpgrade, OneShotBursts) {
  Vfx build;
  tower_build_dust(build, base);
  EXPECT_EQ(tally(build), (Tally{.additive = 1, .blended = 16, .debris = 6, .shake = 0.1f}));
  EXPECT_FLOAT_EQ(build.debris[0].position.y, base.y + 0.25f);
  expect_drawable(build, "build dust");

  Vfx upgrade;
  tower_upgrade_burst(upgrade, base, 1.6f);
  // Ground ring, decal, 28 sparks, 14 motes, flash and glow.
  EXPECT_EQ(tally(upgrade), (Tally{.additive = 46, .lights = 1}));
  EXPECT_EQ(upgrade.lights[0].color, engine::render::Color::srgb(1.0f, 0.8f, 0.4f));
  // The burst's third argument is a height above base: 0.3 + 1.6 puts the light at 1.9.
  EXPECT_FLOAT_EQ(upgrade.lights[0].position.y, base.y + 1.6f);
  EXPECT_EQ(dominant_hue(upgrade.additive_particles), Hue::Warm);
  expect_drawable(upgrade, "upgrade");
}

TEST(TowerBuildAndUpgrade, UpgradeSparksRiseWithoutBouncing) {
  Vfx vfx;
  tower_upgrade_burst(vfx, base, 1.6f);
  int sparks = 0;
  // The kind tells the sparks from the burst's other additive entries: 28 of the 46 must be
  // Stretched.
  for (const VfxParticle& p : vfx.additive_particles) {
    if (p.kind != ParticleKind::Stretched) continue;
    ++sparks;
    EXPECT_GT(p.velocity.y, 0.0f);
    EXPECT_GT(p.acceleration.y, 0.0f);
    EXPECT_FALSE(p.floor.has_value());
  }
  EXPECT_EQ(sparks, 28);
  // The decal lies for 1.3 s.
  EXPECT_FLOAT_EQ(vfx.additive_particles[1].lifetime, 1.3f);
  // Index 1 counts on the decal being pushed second; another emission moved ahead of it breaks
  // this check and the one before it.
  EXPECT_EQ(vfx.additive_particles[1].kind, ParticleKind::Ground);
}

TEST(WeaponChargeGlow, FrostArcaneBeamAndSupportTowersGlowInTheirGroupsColour) {
  // The group colour of each variant; none: no sprite and no random number drawn.
  std::array<std::optional<glm::vec3>, 24> colour{};
  // Variants 0 to 5 and 12 to 17 stay empty, which makes them the silent cases of the loop below.
  for (int v = 6; v <= 8; ++v) colour[v] = glm::vec3(1.925f, 3.15f, 3.5f);
  for (int v = 9; v <= 10; ++v) colour[v] = glm::vec3(2.88f, 1.6f, 4.0f);
  colour[11] = glm::vec3(2.2f, 0.8f, 4.0f);
  for (int v = 18; v <= 20; ++v) colour[v] = glm::vec3(4.0f, 3.2f, 1.6f);
  for (int v = 21; v <= 23; ++v) colour[v] = glm::vec3(1.2f, 2.25f, 3.0f);
  for (int variant = 0; variant < 24; ++variant) {
    const auto v = static_cast<std::uint8_t>(variant);
    const bool glows = colour[variant].has_value();
    // Counted on a separate Vfx, so the sprite checks below see the result of a single call.
    const int draws = draws_of([&](Vfx& vfx) { weapon_charge_glow(vfx, v, rig, 0.5f, 1.0f); });
    EXPECT_EQ(draws, glows ? 1 : 0) << variant;
    Vfx vfx;
    weapon_charge_glow(vfx, v, rig, 0.5f, 1.0f);
    // Stops the test on a wrong count, because the lines below read element 0.
    ASSERT_EQ(vfx.additive_sprites.size(), glows ? 1u : 0u) << variant;
    if (!glows) continue;
    EXPECT_FLOAT_EQ(vfx.additive_sprites[0].size, 0.55f) << variant;
    const glm::vec4 c = vfx.additive_sprites[0].ramp.start;
    // One distance covers red, green and blue together. Variant 18 at full charge gives 0.22 x
    // (4.0, 3.2, 1.6) = (0.88, 0.704, 0.352).
    EXPECT_NEAR(glm::distance(glm::vec3(c), 0.22f * *colour[variant]), 0.0f, 1e-5f) << variant;
    EXPECT_FLOAT_EQ(c.a, 0.8f) << variant;
  }
}

TEST(WeaponChargeGlow, BrightensWithTheCharge) {
  Vfx empty;
  weapon_charge_glow(empty, 19, rig, 1.0f, 0.0f);
  Vfx full;
  weapon_charge_glow(full, 19, rig, 1.0f, 1.0f);
  // Variant 19 has a group red of 4.0, so red climbs from 0.32 without charge to 0.88 at full
  // charge.
  EXPECT_NEAR(empty.additive_sprites[0].ramp.start.r, 0.08f * 4.0f, 1e-5f);
  EXPECT_NEAR(full.additive_sprites[0].ramp.start.r, 0.22f * 4.0f, 1e-5f);
  EXPECT_FLOAT_EQ(full.additive_sprites[0].ramp.start.a, 0.8f);
}

TEST(TowerBeam, WidthFollowsTheClampedRamp) {
  struct Case {
    int variant;
    float ramp;
    float core;
  };
  // At t 0 the flicker is 0.9.
  const std::vector<Case> cases{
      {18, 0.0f, 0.075f * 0.9f}, {18, 1.0f, 0.075f * 0.9f},       {18, 2.0f, 0.1f * 0.9f},
      {18, 10.0f, 0.15f * 0.9f}, {20, 4.0f, 0.15f * 0.9f * 1.3f}, {19, NAN, 0.075f * 0.9f},
  };
  // The expected cores fit 0.05 + 0.025 m with m held to 1..4: ramp 2 gives 0.1 and ramp 10 gives
  // 0.15. NaN must count as 1, which std::clamp alone would not do, since it hands a NaN back.
  for (const Case& c : cases) {
    Vfx vfx;
    tower_beam(vfx, static_cast<std::uint8_t>(c.variant), rig, target, c.ramp, 0.0f, 0.0f);
    ASSERT_EQ(vfx.beams.size(), 2u);
    EXPECT_NEAR(vfx.beams[1].width, c.core, 1e-6f) << c.variant << " " << c.ramp;
    // Entry 0 is the wider beam around the core: variant 18 at ramp 2 has a core of 0.09 and 0.288
    // here.
    EXPECT_NEAR(vfx.beams[0].width, 3.2f * c.core, 1e-6f) << c.variant << " " << c.ramp;
    EXPECT_EQ(vfx.beams[0].start, rig);
    EXPECT_EQ(vfx.beams[0].end, target);
  }
}

TEST(TowerBeam, APausedBeamGlowsButThrowsNothing) {
  Vfx vfx;
  tower_beam(vfx, 18, rig, target, 2.0f, 1.0f, 0.0f);
  EXPECT_EQ(tally(vfx), (Tally{.sprites = 3, .beams = 2}));
  // Three sprite rotations and the two chances.
  EXPECT_EQ(draws_of([](Vfx& v) { tower_beam(v, 18, rig, target, 2.0f, 1.0f, 0.0f); }), 5);
}

TEST(TowerBeam, EmbersGrowDenserWithTheRamp) {
  auto embers = [](float ramp) {
    Vfx vfx;
    // 600 steps of 1/60 s make the ten seconds. Nothing ages the embers in between, so they can be
    // counted at the end.
    for (int i = 0; i < 600; ++i) tower_beam(vfx, 18, rig, target, ramp, 0.0f, 1.0f / 60.0f);
    std::size_t n = 0;
    for (const VfxParticle& p : vfx.additive_particles) n += p.cell == 2;
    return n;
  };
  // Ten seconds: (6 + 6 m) bursts of two a second.
  const std::size_t low = embers(1.0f);
  const std::size_t high = embers(4.0f);
  // With m = 1 that is 12 x 2 x 10 = 240. Bursts come by chance, hence the wide bands, but
  // 180..300 and 510..690 do not overlap.
  EXPECT_NEAR(static_cast<double>(low), 240.0, 60.0);
  EXPECT_NEAR(static_cast<double>(high), 600.0, 90.0);
}

TEST(TowerLinkBeam, PulsesBetweenAThirdAndFull) {
  struct Case {
    float t;
    float pulse;
  };
  // 0.8 cycles a second: a quarter period is 0.3125 s.
  const std::vector<Case> cases{{0.0f, 0.35f}, {0.3125f, 1.0f}, {0.9375f, 0.35f}};
  // 0.9375 s is three quarters of the 1.25 s period, where a sine reaches -1. The pulse expected
  // there is 0.35, as at t 0, so the lower half of the wave is cut off rather than mirrored.
  for (const Case& c : cases) {
    Vfx vfx;
    tower_link_beam(vfx, 22, rig, target, c.t, 0.0f);
    ASSERT_EQ(vfx.beams.size(), 2u);
    const BeamColors colors = beam_colors(22);
    // The core comes first and the glow second here, the reverse of tower_beam's order.
    EXPECT_NEAR(vfx.beams[0].color.a, c.pulse * colors.core.a, 1e-4f) << c.t;
    EXPECT_NEAR(vfx.beams[1].color.b, c.pulse * colors.glow.b, 1e-4f) << c.t;
    EXPECT_FLOAT_EQ(vfx.beams[0].width, 0.025f);
    EXPECT_FLOAT_EQ(vfx.beams[1].width, 0.1f);
    ASSERT_EQ(vfx.additive_sprites.size(), 1u);
    EXPECT_EQ(vfx.additive_sprites[0].position, target);
  }
}

TEST(TowerLinkBeam, SupportLinksAreCoolAndOthersWarm) {
  for (int variant : {0, 18, 19, 20, 21, 22, 23}) {
    const BeamColors c = beam_colors(static_cast<std::uint8_t>(variant));
    EXPECT_EQ(hue_of(c.glow), variant >= 21 ? Hue::Cool : (variant == 19 ? Hue::Violet : Hue::Warm))
        << variant;
  }
}

}  // namespace
