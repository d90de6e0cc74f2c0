/*
 * Runs tick_vfx in a headless app and checks what one frame does to the Vfx resource: pools and
 * trails age, one-frame lists are emptied, density follows the settings, and shake is handed over
 * to CameraShake as trauma. A test sets up the resources through the fixture, calls app.update()
 * and reads them again. The fixture has already run one frame, so the next update advances the
 * clock by a full 0.1 s unless it is paused.
 */
#include "visuals/vfx/mod/tick.hpp"

#include "engine/app/app.hpp"
#include "engine/app/headless.hpp"
#include "engine/app/schedules.hpp"
#include "engine/time/time.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace {

using namespace kestrune::visuals::vfx;
using kestrune::save::GameSettings;
using kestrune::visuals::environment::CameraShake;

// A headless app that runs tick_vfx every frame of 0.1 s.
struct TickFixture {
  engine::app::App app;
  TickFixture() {
    app.add_plugins(engine::app::HeadlessPlugins{});
    app.insert_resource(engine::time::TimeUpdateStrategy::manual_duration(engine::time::seconds(0.1)));
    // tick_vfx works on these three resources, which are inserted by hand because register_vfx is
    // not used here.
    app.insert_resource(Vfx{});
    app.insert_resource(CameraShake{});
    app.insert_resource(GameSettings{});
    app.add_systems(engine::app::Update, tick_vfx);
    // The first frame's clock step is 0; start from a running clock.
    app.update();
  }
  Vfx& vfx() { return *app.world().resource_mut<Vfx>(); }
  float trauma() { return app.world().resource<CameraShake>()->trauma; }
};

VfxParticle moving() {
  VfxParticle p;
  // One unit per second along x, so a frame of 0.1 s moves it to x = 0.1, well inside its lifetime
  // of 5 s.
  p.velocity = {1.0f, 0.0f, 0.0f};
  p.lifetime = 5.0f;
  return p;
}

TEST(VfxTick, AgesPoolsAndTrailsAndClearsTheOneFrameLists) {
  TickFixture f;
  f.vfx().additive_particles.push_back(moving());
  f.vfx().blended_particles.push_back(moving());
  f.vfx().additive_sprites.push_back(moving());
  f.vfx().blended_sprites.push_back(moving());
  f.vfx().beams.push_back(VfxBeam{});
  f.vfx().lights.push_back(VfxLight{});
  f.vfx().debris.push_back(DebrisRequest{});
  const std::uint32_t trail = f.vfx().start_trail(TrailStyle{}, {0, 0, 0});
  f.app.update();
  const Vfx& vfx = f.vfx();
  EXPECT_TRUE(vfx.additive_sprites.empty());
  EXPECT_TRUE(vfx.blended_sprites.empty());
  EXPECT_TRUE(vfx.beams.empty());
  // The request queues belong to the flash-light system.
  EXPECT_EQ(vfx.lights.size(), 1u);
  EXPECT_EQ(vfx.debris.size(), 1u);
  EXPECT_NEAR(vfx.additive_particles[0].age, 0.1f, 1e-6f);
  EXPECT_NEAR(vfx.blended_particles[0].position.x, 0.1f, 1e-6f);
  EXPECT_NEAR(vfx.trails.at(trail).points[0].age, 0.1f, 1e-6f);
}

TEST(VfxTick, WhilePausedNothingAgesButOneFrameListsStillClear) {
  TickFixture f;
  f.app.world().resource_mut<engine::time::VirtualTime>()->pause();
  f.vfx().additive_particles.push_back(moving());
  VfxParticle instant = moving();
  // An age of 0 already reaches a lifetime of 0, so this one must go even though the clock stands
  // still: expiry is checked on a step of 0 too.
  instant.lifetime = 0.0f;
  f.vfx().additive_particles.push_back(instant);
  f.vfx().additive_sprites.push_back(moving());
  f.app.update();
  ASSERT_EQ(f.vfx().additive_particles.size(), 1u);
  EXPECT_EQ(f.vfx().additive_particles[0].age, 0.0f);
  EXPECT_EQ(f.vfx().additive_particles[0].position.x, 0.0f);
  EXPECT_TRUE(f.vfx().additive_sprites.empty());
}

TEST(VfxTick, DensityFollowsTheEffectsSetting) {
  TickFixture f;
  // Switched off and then on again, so neither value can pass merely by being the default.
  f.app.world().resource_mut<GameSettings>()->high_effects = false;
  f.app.update();
  EXPECT_EQ(f.vfx().density, 0.5f);
  f.app.world().resource_mut<GameSettings>()->high_effects = true;
  f.app.update();
  EXPECT_EQ(f.vfx().density, 1.0f);
}

TEST(VfxTick, ShakeRaisesTraumaByAtMostPointSixPerFrameAndNeverAboveOne) {
  struct Case {
    float trauma;
    float shake;
    float expected;
  };
  // The cases cover the plain sum, the cap per frame (1.5 adds 0.6), the ceiling (0.7 + 0.5 stops
  // at 1) and shakes of zero, below zero and NaN, which leave the trauma alone.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {0.0f, 0.25f, 0.25f}, {0.0f, 1.5f, 0.6f},  {0.7f, 0.5f, 1.0f},
      {0.3f, 0.0f, 0.3f},   {0.3f, -0.2f, 0.3f}, {0.3f, nan, 0.3f},
  };
  for (const Case& c : cases) {
    // A new app per case keeps trauma from carrying over.
    TickFixture f;
    f.app.world().resource_mut<CameraShake>()->trauma = c.trauma;
    f.vfx().shake = c.shake;
    f.app.update();
    EXPECT_FLOAT_EQ(f.trauma(), c.expected) << c.trauma << " + " << c.shake;
    // A shake that was used is reset in full: of 1.5 the 0.9 above the cap is lost, not saved for
    // the next frame. NaN > 0 is false, so the NaN case skips this check.
    if (c.shake > 0.0f) {
      EXPECT_EQ(f.vfx().shake, 0.0f);
    }
  }
  // A NaN shake is dropped, so later shakes still arrive.
  TickFixture f;
  // Left in place, the NaN would swallow later additions, since NaN + 0.2 is NaN again.
  f.vfx().shake = nan;
  f.app.update();
  f.vfx().shake = 0.2f;
  f.app.update();
  EXPECT_FLOAT_EQ(f.trauma(), 0.2f);
}

}  // namespace
