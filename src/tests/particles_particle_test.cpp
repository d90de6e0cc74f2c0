/*
 * Runs the particle update in a headless app with a fixed frame of 0.1 s, so that motion, drag,
 * shrinking and expiry can be worked out by hand. The ring generator is tested separately as a
 * plain function of six draws, and the last test spawns a ring through commands and reads the
 * entities back.
 */
#include "visuals/particles/particle.hpp"

#include "engine/app/app.hpp"
#include "engine/app/headless.hpp"
#include "engine/app/schedules.hpp"
#include "engine/ecs/query.hpp"
#include "engine/render/components.hpp"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

namespace {

using namespace kestrune::visuals::particles;
using engine::ecs::Entity;
using engine::transform::Transform;

// A headless app running update_particles every frame of 0.1 s.
struct ParticleFixture {
  engine::app::App app;
  ParticleFixture() {
    app.add_plugins(engine::app::HeadlessPlugins{});
    // A fixed step keeps the results independent of how long a frame really takes.
    app.insert_resource(engine::time::TimeUpdateStrategy::manual_duration(engine::time::seconds(0.1)));
    app.add_systems(engine::app::Update, update_particles);
    // The first frame runs before a test spawns anything, so particles meet only later frames.
    app.update();
  }
  Entity spawn(Particle p) { return app.world().spawn(Transform::from_scale(glm::vec3(p.size)), p); }
  // Dereferenced unchecked, so the entity must still be alive and have a Transform.
  const Transform& transform(Entity e) { return *app.world().get<Transform>(e); }
};

// Moves at speed 1 along x, so a frame without drag carries it 0.1.
Particle particle(float remaining, float lifetime) {
  Particle p;
  p.velocity = {1.0f, 0.0f, 0.0f};
  p.remaining = remaining;
  p.lifetime = lifetime;
  p.size = 0.4f;
  return p;
}

TEST(MeshParticles, ExpiringParticlesDespawnWithoutMoving) {
  ParticleFixture f;
  // Less life is left than one frame lasts, so the first update removes it.
  const Entity e = f.spawn(particle(0.05f, 1.0f));
  f.app.update();
  EXPECT_FALSE(f.app.world().contains(e));
}

TEST(MeshParticles, ShrinkLinearlyOverTheirLife) {
  ParticleFixture f;
  // After one frame 0.5 of a lifetime of 1.0 is left, so the scale is 0.4 * 0.5 = 0.2.
  const Entity e = f.spawn(particle(0.6f, 1.0f));
  f.app.update();
  EXPECT_NEAR(f.transform(e).scale.x, 0.2f, 1e-6f);
  EXPECT_EQ(f.transform(e).scale.x, f.transform(e).scale.z);
  EXPECT_NEAR(f.transform(e).translation.x, 0.1f, 1e-6f);
}

TEST(MeshParticles, HeavyDragStopsThemBeforeGravityPulls) {
  ParticleFixture f;
  Particle p = particle(1.0f, 1.0f);
  // Drag of 10 over 0.1 s takes away the whole speed. Gravity is applied afterwards, giving -6 *
  // 0.1 = -0.6, and the move uses that new velocity: -0.06. In the other order drag would cancel
  // the pull too.
  p.drag = 10.0f;
  p.gravity = 6.0f;
  const Entity e = f.spawn(p);
  f.app.update();
  EXPECT_NEAR(f.transform(e).translation.x, 0.0f, 1e-6f);
  EXPECT_NEAR(f.transform(e).translation.y, -6.0f * 0.1f * 0.1f, 1e-6f);
  EXPECT_NEAR(f.app.world().get<Particle>(e)->velocity.y, -0.6f, 1e-6f);
}

TEST(MeshParticles, PausedParticlesStandStill) {
  ParticleFixture f;
  f.app.world().resource_mut<engine::time::VirtualTime>()->pause();
  // One running frame would expire this particle, so surviving two shows that paused time does not
  // advance.
  const Entity e = f.spawn(particle(0.05f, 1.0f));
  f.app.update();
  f.app.update();
  ASSERT_TRUE(f.app.world().contains(e));
  EXPECT_EQ(f.transform(e).translation, glm::vec3(0.0f));
  EXPECT_EQ(f.app.world().get<Particle>(e)->remaining, 0.05f);
}

TEST(MeshParticles, RingParticlesStayInTheirRanges) {
  for (float a : {0.0f, 0.3f, 0.999f}) {
    for (float b : {0.0f, 0.5f, 0.999f}) {
      // The bounds are shares of the arguments: speed 0.5 to 1 of 3.5, size 0.7 to 1.3 of 0.07,
      // lifetime 0.6 to 1 of 0.6.
      const Particle p = ring_particle({a, b, 1.0f - a, b, a, 1.0f - b}, 3.5f, 0.07f, 0.6f);
      const float speed = glm::length(p.velocity);
      EXPECT_GE(speed, 1.75f - 1e-5f);
      EXPECT_LE(speed, 3.5f + 1e-5f);
      EXPECT_GE(p.size, 0.049f - 1e-6f);
      EXPECT_LE(p.size, 0.091f + 1e-6f);
      EXPECT_GE(p.lifetime, 0.36f - 1e-6f);
      EXPECT_LE(p.lifetime, 0.6f + 1e-6f);
      EXPECT_EQ(p.remaining, p.lifetime);
      EXPECT_EQ(p.gravity, 6.0f);
      EXPECT_EQ(p.drag, 2.5f);
    }
  }
  // The centre of the draw box has no direction: straight up.
  const Particle up = ring_particle({0.5f, 0.2f / 1.4f, 0.5f, 0.5f, 0.5f, 0.5f}, 4.0f, 0.1f, 1.0f);
  EXPECT_EQ(up.velocity.x, 0.0f);
  EXPECT_EQ(up.velocity.z, 0.0f);
  // A middle draw gives 0.75 of the speed: 4 * 0.75 = 3.
  EXPECT_NEAR(up.velocity.y, 3.0f, 1e-5f);
}

void spawn_ring_system(engine::ecs::Commands commands) {
  spawn_particle_ring(commands, {}, {}, {1, 2, 3}, 24, 3.5f, 0.07f, 0.6f);
  // A count of zero must add nothing, so the total stays 24.
  spawn_particle_ring(commands, {}, {}, {1, 2, 3}, 0, 3.5f, 0.07f, 0.6f);
}

TEST(MeshParticles, ARingQueuesItsCountOfScaledParticles) {
  engine::app::App app;
  app.add_plugins(engine::app::HeadlessPlugins{});
  app.add_systems(engine::app::Startup, spawn_ring_system);
  // Startup systems run within this first update, and the queued spawns are applied by its end.
  app.update();
  engine::ecs::QueryState<const Particle&, const Transform&, const engine::render::Mesh3d&> state(
      app.world());
  std::size_t n = 0;
  for (auto [p, t, mesh] : state.query(app.world())) {
    ++n;
    EXPECT_EQ(t.translation, glm::vec3(1, 2, 3));
    EXPECT_EQ(t.scale, glm::vec3(p.size));
    // glm's quaternion constructor takes w first, so this is no rotation.
    EXPECT_EQ(t.rotation, glm::quat(1, 0, 0, 0));
  }
  EXPECT_EQ(n, 24u);
}

}  // namespace
