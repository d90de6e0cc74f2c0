#include "visuals/vfx/mod/integrate.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace kestrune::visuals::vfx;

VfxParticle falling(float bounce) {
  VfxParticle p;
  p.position = {0.0f, 0.25f, 0.0f};
  p.velocity = {2.0f, -4.0f, 1.0f};
  p.lifetime = 10.0f;
  p.bounce = bounce;
  if (bounce > 0.0f) p.floor = bounce_floor;
  return p;
}

TEST(VfxIntegrate, BounceStopsAFallingParticleOnItsFloor) {
  std::vector<VfxParticle> pool{falling(0.0f), falling(0.5f)};
  integrate_particles(pool, 0.1f);
  ASSERT_EQ(pool.size(), 2u);
  // Without a floor it falls through the ground.
  EXPECT_FLOAT_EQ(pool[0].position.y, 0.25f - 0.4f);
  EXPECT_FLOAT_EQ(pool[0].velocity.y, -4.0f);
  // With one it sits on 0.2 and leaves upward at half its falling speed, slower sideways.
  EXPECT_FLOAT_EQ(pool[1].position.y, 0.2f);
  EXPECT_FLOAT_EQ(pool[1].velocity.y, 2.0f);
  EXPECT_FLOAT_EQ(pool[1].velocity.x, 1.2f);
  EXPECT_FLOAT_EQ(pool[1].velocity.z, 0.6f);
}

TEST(VfxIntegrate, MotionUsesTheDampedNewVelocity) {
  VfxParticle p;
  p.lifetime = 10.0f;
  p.velocity = {1.0f, 0.0f, 0.0f};
  p.acceleration = {0.0f, -10.0f, 0.0f};
  p.drag = 2.0f;
  p.spin = 3.0f;
  std::vector<VfxParticle> pool{p};
  integrate_particles(pool, 0.25f);
  // (v + a dt) x (1 - 0.5), then moved by it.
  EXPECT_FLOAT_EQ(pool[0].velocity.x, 0.5f);
  EXPECT_FLOAT_EQ(pool[0].velocity.y, -1.25f);
  EXPECT_FLOAT_EQ(pool[0].position.x, 0.125f);
  EXPECT_FLOAT_EQ(pool[0].position.y, -0.3125f);
  EXPECT_FLOAT_EQ(pool[0].rotation, 0.75f);
  // Drag x dt above 1 stops the particle instead of reversing it.
  pool[0].drag = 8.0f;
  integrate_particles(pool, 0.25f);
  EXPECT_EQ(pool[0].velocity, glm::vec3(0.0f));
}

TEST(VfxIntegrate, ExpiredParticlesLeaveAndTheRestKeepTheirOrder) {
  std::vector<VfxParticle> pool(6);
  const float lifetimes[] = {0.05f, 1.0f, 0.0f, 2.0f, 0.1f, 3.0f};
  for (int i = 0; i < 6; ++i) {
    pool[i].lifetime = lifetimes[i];
    pool[i].cell = static_cast<std::uint8_t>(i);
  }
  integrate_particles(pool, 0.1f);
  ASSERT_EQ(pool.size(), 3u);
  EXPECT_EQ(pool[0].cell, 1);
  EXPECT_EQ(pool[1].cell, 3);
  EXPECT_EQ(pool[2].cell, 5);
  // A lifetime of 0 ends even without time passing; nothing else ages or moves.
  pool[0].lifetime = 0.1f;  // its age is exactly 0.1 now
  integrate_particles(pool, 0.0f);
  EXPECT_EQ(pool.size(), 2u);
}

// Pools with expired particles in runs at the front, the back, the middle and everywhere: the
// survivors come out in pool order, each stepped exactly as it would be alone.
TEST(VfxIntegrate, SurvivorsOfEveryPatternOfExpiryKeepTheirOrderAndTheirStep) {
  struct Case {
    const char* name;
    // 'x' expires this step, '.' lives on.
    const char* pattern;
  };
  const Case cases[] = {
      {"none expire", "........"},
      {"all expire", "xxxxx"},
      {"the first", "x......."},
      {"the last", ".......x"},
      {"a run in the middle", "..xxx..."},
      {"every other", "x.x.x.x."},
      {"runs of each length", ".x..xx...xxx....x"},
  };
  for (const Case& c : cases) {
    const std::string pattern = c.pattern;
    std::vector<VfxParticle> pool(pattern.size());
    for (std::size_t i = 0; i < pool.size(); ++i) {
      VfxParticle& p = pool[i];
      p.cell = static_cast<std::uint8_t>(i);
      p.lifetime = pattern[i] == 'x' ? 0.05f : 2.0f;
      p.position = {0.3f * static_cast<float>(i), 1.0f, -0.2f * static_cast<float>(i)};
      p.velocity = {1.0f, 0.5f * static_cast<float>(i), -1.0f};
      p.acceleration = {0.0f, -9.8f, 0.0f};
      p.drag = 0.1f * static_cast<float>(i);
      p.spin = 0.7f;
    }
    std::vector<VfxParticle> want;
    for (const VfxParticle& p : pool) {
      std::vector<VfxParticle> alone{p};
      integrate_particles(alone, 0.1f);
      want.insert(want.end(), alone.begin(), alone.end());
    }
    integrate_particles(pool, 0.1f);
    ASSERT_EQ(pool.size(), want.size()) << c.name;
    for (std::size_t k = 0; k < pool.size(); ++k) {
      EXPECT_EQ(pool[k].cell, want[k].cell) << c.name << ", survivor " << k;
      EXPECT_EQ(pool[k].position, want[k].position) << c.name << ", survivor " << k;
      EXPECT_EQ(pool[k].velocity, want[k].velocity) << c.name << ", survivor " << k;
      EXPECT_EQ(pool[k].rotation, want[k].rotation) << c.name << ", survivor " << k;
      EXPECT_EQ(pool[k].age, want[k].age) << c.name << ", survivor " << k;
    }
  }
}

}  // namespace
