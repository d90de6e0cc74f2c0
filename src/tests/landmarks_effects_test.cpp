/*
 * Runs the two landmark systems frame by frame in a headless app and reads what they leave in the
 * components and in Vfx. start() makes a fresh app and must come first, because the other helpers
 * reach into it; a test then spawns the gates or keeps it needs. run() hands over one frame's
 * events and empties Vfx before the update, so what is found afterwards belongs to that frame
 * alone.
 */
#include "visuals/landmarks/effects.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace kestrune::visuals::landmarks {
namespace {

using namespace engine::prelude;

// The two landmark systems over a bare simulation, at a fixed frame time.
class LandmarkEffects : public ::testing::Test {
 protected:
  // A second call replaces the app, so entities from an earlier call are no longer valid.
  void start(double frame_seconds = 1.0 / 60.0) {
    app_ = std::make_unique<App>();
    app_->add_plugins(HeadlessPlugins{});
    app_->insert_resource(TimeUpdateStrategy::manual_duration(seconds(frame_seconds)));
    kr_sim::sim::Sim sim;
    sim.config = std::make_shared<kr_sim::config::GameConfig>();
    app_->insert_resource(std::move(sim));
    // Twenty lives of twenty: a keep neither smokes nor burns until a test lowers them.
    app_->insert_resource(state::HudStats{20, 20, 0, 0});
    app_->init_resource<sim_bridge::FrameEvents>();
    app_->init_resource<vfx::Vfx>();
    // Chained, so the effects are updated before the lights and banners in each frame.
    app_->add_systems(Update, chain(system(update_landmark_fx, "update_landmark_fx"),
                                    system(animate_lights_and_banners, "animate_lights_and_banners")));
  }
  World& world() { return app_->world(); }
  vfx::Vfx& effects() { return *world().resource_mut<vfx::Vfx>(); }
  void run(std::vector<kr_sim::sim::SimEvent> events = {}) {
    // Replaces the last frame's events, so a spawn or leak is seen once and not again in later
    // frames.
    world().resource_mut<sim_bridge::FrameEvents>()->events = std::move(events);
    effects() = vfx::Vfx{};
    app_->update();
  }
  // Spawn events carry only an id; the position is looked up among these enemies. The second
  // coordinate is the world's z.
  void enemy(std::uint32_t id, float x, float z) {
    kr_sim::sim::SimEnemy e;
    e.id = id;
    e.position = {x, z};
    world().resource_mut<kr_sim::sim::Sim>()->enemies.push_back(e);
  }
  // Bursts lying within 0.1 of `at`, by atlas cell.
  std::size_t particles_near(glm::vec3 at, std::uint8_t cell, float reach = 0.1f) {
    std::size_t n = 0;
    // Both pools are searched, so a caller need not know how a cell is blended.
    for (const auto* pool : {&effects().additive_particles, &effects().blended_particles})
      for (const vfx::VfxParticle& p : *pool) n += p.cell == cell && glm::distance(p.position, at) < reach;
    return n;
  }
  std::unique_ptr<App> app_;
};

TEST_F(LandmarkEffects, ASpawnFlashesTheNearestGate) {
  struct Case {
    float x;
    bool second;
  };
  // At x = 9 the right gate is 1 away and the left 19. At x = 0 both are 10 away, and the gate
  // spawned first takes the tie.
  for (const Case& c : {Case{9.0f, true}, Case{0.0f, false}, Case{-3.0f, false}}) {
    start();
    const Entity left = world().spawn(GateFx{{-10.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, 0.0f});
    const Entity right = world().spawn(GateFx{{10.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, 0.0f});
    enemy(4, c.x, 0.0f);
    // Id 99 is not in the simulation, so its event must flash no gate.
    run({kr_sim::sim::event::EnemySpawned{.enemy = 4}, kr_sim::sim::event::EnemySpawned{.enemy = 99}});
    // The flash is set to 0.35 and already loses one frame's time in the same update.
    const float flashed = 0.35f - 1.0f / 60.0f;
    EXPECT_NEAR(world().get<GateFx>(right)->flash, c.second ? flashed : 0.0f, 1e-5f) << c.x;
    EXPECT_NEAR(world().get<GateFx>(left)->flash, c.second ? 0.0f : flashed, 1e-5f) << c.x;
  }
}

TEST_F(LandmarkEffects, SpawnSparksForTheFirstFramesOfAFlash) {
  start();
  world().spawn(GateFx{{0.0f, 1.23f, 0.0f}, {1.0f, 0.0f, 0.0f}, 0.0f});
  enemy(1, 0.0f, 0.0f);
  int sparking = 0;
  // Twenty frames last 0.33 s, less than the 0.35 s flash, so the gate is lit throughout while the
  // sparks stop early.
  for (int frame = 0; frame < 20; ++frame) {
    run(frame == 0 ? std::vector<kr_sim::sim::SimEvent>{kr_sim::sim::event::EnemySpawned{.enemy = 1}}
                   : std::vector<kr_sim::sim::SimEvent>{});
    sparking += std::any_of(effects().additive_particles.begin(), effects().additive_particles.end(),
                            [](const vfx::VfxParticle& p) { return p.kind == vfx::ParticleKind::Stretched; });
  }
  EXPECT_GE(sparking, 2);
  EXPECT_LE(sparking, 3);
}

TEST_F(LandmarkEffects, SmokeAndFireFollowTheLives) {
  struct Case {
    std::int32_t lives, max_lives;
    std::size_t smoking;
    bool fire;
  };
  // 12 of 20 lives smoke at two points; 6 of 20 at all three, with fire. Negative lives count as
  // the worst state, and a maximum of 0 as an unharmed keep.
  for (const Case& c : {Case{20, 20, 0, false}, Case{12, 20, 2, false}, Case{6, 20, 3, true}, Case{-4, 20, 3, true},
                        Case{0, 0, 0, false}}) {
    start(1.0);  // a second a frame: every chance fires
    KeepFx keep;
    // The points lie 5 apart, far beyond the search reach of 0.1, so none counts a neighbour's
    // particles.
    keep.damage_points = {{0.0f, 2.0f, 0.0f}, {5.0f, 2.0f, 0.0f}, {10.0f, 2.0f, 0.0f}};
    world().spawn(std::move(keep));
    *world().resource_mut<state::HudStats>() = {c.lives, c.max_lives, 0, 0};
    run();
    for (std::size_t i = 0; i < 3; ++i) {
      const glm::vec3 q{5.0f * static_cast<float>(i), 2.0f, 0.0f};
      EXPECT_EQ(particles_near(q, 4), i < c.smoking ? 1u : 0u) << c.lives << "/" << c.max_lives << " smoke " << i;
      EXPECT_EQ(particles_near(q + glm::vec3(0.0f, -0.15f, 0.0f), 6), c.fire && i < c.smoking ? 1u : 0u)
          << c.lives << "/" << c.max_lives << " fire " << i;
    }
  }
}

TEST_F(LandmarkEffects, BraziersBurnAndALeakFlashesTheKeep) {
  start();
  KeepFx keep;
  keep.fire_points = {{1.0f, 0.8f, 0.0f}, {-1.0f, 0.8f, 0.0f}};
  keep.center = {0.0f, 1.4f, 0.0f};
  const Entity e = world().spawn(std::move(keep));
  run();
  EXPECT_EQ(effects().additive_sprites.size(), 2u) << "a glow over each brazier";
  EXPECT_TRUE(effects().lights.empty());
  run({kr_sim::sim::event::EnemyLeaked{}});
  EXPECT_NEAR(world().get<KeepFx>(e)->hit, 0.6f - 1.0f / 60.0f, 1e-5f);
  ASSERT_EQ(effects().lights.size(), 1u);
  EXPECT_EQ(effects().lights[0].intensity, 60000.0f);
  EXPECT_EQ(effects().lights[0].position, glm::vec3(0.0f, 1.4f, 0.0f));
  EXPECT_EQ(particles_near({0.0f, 0.5f, 0.0f}, 12, 0.81f), 6u) << "hit dust";
  // With the leak's own frame this makes four, or 0.067 s.
  for (int i = 0; i < 3; ++i) run();
  EXPECT_TRUE(effects().lights.empty()) << "the flash lasts 0.05 s";
}

TEST_F(LandmarkEffects, LightsFlickerAndBannersSway) {
  EXPECT_FLOAT_EQ(flicker_intensity(10.0f, 0.0f, 0.0f), 8.2f);
  const glm::quat rest = sway_rotation(0.0f, 0.0f);
  // At time 0 and phase 0 a banner is already turned by 0.4 about the upright axis.
  EXPECT_NEAR(glm::angle(rest), 0.4f, 1e-6f);
  EXPECT_NEAR(glm::axis(rest).y, 1.0f, 1e-6f);
  for (float t = 0.0f; t < 3.0f; t += 0.05f) {
    const float i = flicker_intensity(100.0f, 1.3f, t);
    EXPECT_GE(i, 64.0f);
    EXPECT_LE(i, 100.0f);
  }
  start();
  engine::render::PointLight light;
  const Entity lamp = world().spawn(light, Flicker{9000.0f, 1.7f});
  const Entity flag = world().spawn(Transform{}, Sway{0.5f});
  run();
  // Read after the update, so the formula is given the same time the system used.
  const float t = world().resource<Time>()->elapsed_secs();
  EXPECT_FLOAT_EQ(world().get<engine::render::PointLight>(lamp)->intensity, flicker_intensity(9000.0f, 1.7f, t));
  const glm::quat turned = world().get<Transform>(flag)->rotation;
  EXPECT_NEAR(glm::dot(turned, sway_rotation(0.5f, t)), 1.0f, 1e-6f);
}

}  // namespace
}  // namespace kestrune::visuals::landmarks
