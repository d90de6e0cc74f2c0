/*
 * Checks what run_finale does after a battle ends: fireworks on a victory, smoke on a defeat, and
 * a camera that swings round the keep in both. Instead of a whole game it uses a small world with
 * the resources listed in the fixture. Each step advances the real clock by one frame, clears the
 * effects and runs the system once, so what is found afterwards belongs to that frame. The Finale
 * resource carries the elapsed time and the outcome between steps.
 */
#include "ui/juice/finale.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include <glm/geometric.hpp>
#include <vector>

#include "ui_game_fixture.hpp"

namespace kestrune::ui::juice {
namespace {

using namespace engine::prelude;
using state::GameState;

// Events fall on whole frames, so the time checks below allow one frame of lateness.
constexpr float dt = 1.0f / 60.0f;
// Also the last point of the path, which is how the finale learns where the keep is.
const glm::vec3 keep{6.0f, 0.3f, -4.0f};

// Only what the finale reads: the clock, the state, a path ending at the keep and a camera.
class FinaleWorld : public ::testing::Test {
 protected:
  FinaleWorld() {
    world.insert_resource(engine::time::RealTime{});
    world.insert_resource(State<GameState>(GameState::Gameplay));
    map::MapGrid grid;
    grid.main_path = {{-6.0f, 0.3f, 2.0f}, keep};
    world.insert_resource(grid);
    world.insert_resource(Finale{});
    world.insert_resource(visuals::vfx::Vfx{});
    camera = world.spawn(input::MainCamera{});
  }
  // One frame; what the finale pushed into a cleared Vfx.
  visuals::vfx::Vfx step() {
    // The clock moves first, because the system works from the time that has passed since the step
    // before.
    world.resource_mut<engine::time::RealTime>()->update_by(engine::time::seconds(dt));
    *world.resource_mut<visuals::vfx::Vfx>() = visuals::vfx::Vfx{};
    engine::ecs::run_system_once(world, run_finale);
    return *world.resource<visuals::vfx::Vfx>();
  }
  // Sets the state directly, without a transition, so the finale has to notice the change by
  // itself.
  void show(GameState s) { world.resource_mut<State<GameState>>()->set(s); }
  // Returns a copy, so a rig taken before some steps can be compared with the one after them.
  input::MainCamera rig() { return *world.get<input::MainCamera>(camera); }
  float finale_time() { return world.resource<Finale>()->time; }

  World world;
  Entity camera;
};

// Runs for 12 seconds so that a launch after the ninth would be seen. A frame with a light counts
// as a launch, and its centre must lie within 3 units of the keep to each side and 5 to 7 above
// it.
TEST_F(FinaleWorld, AVictoryLaunchesFireworksAboveTheKeepForNineSeconds) {
  show(GameState::Victory);
  std::vector<float> launches;
  for (int i = 0; i < 12 * 60; ++i) {
    const auto vfx = step();
    if (vfx.lights.empty()) continue;
    launches.push_back(finale_time());
    // The firework's light stands at its centre.
    const glm::vec3 p = vfx.lights.front().position;
    EXPECT_LE(std::abs(p.x - keep.x), 3.0f + 1e-4f);
    EXPECT_LE(std::abs(p.z - keep.z), 3.0f + 1e-4f);
    EXPECT_GE(p.y - keep.y, 5.0f - 1e-4f);
    EXPECT_LE(p.y - keep.y, 7.0f + 1e-4f);
    EXPECT_FALSE(vfx.additive_particles.empty() && vfx.blended_particles.empty());
  }
  ASSERT_GE(launches.size(), 14u);
  EXPECT_NEAR(launches.front(), 0.3f, dt);
  EXPECT_LT(launches.back(), 9.0f);
  // The pause between launches is at most 0.67 s, so the last one cannot come before about 8.31 s
  // unless the show ends early.
  EXPECT_GT(launches.back(), 9.0f - 0.67f - dt);
  for (std::size_t i = 1; i < launches.size(); ++i) {
    EXPECT_GE(launches[i] - launches[i - 1], 0.35f - 1e-4f);
    EXPECT_LE(launches[i] - launches[i - 1], 0.67f + dt);
  }
}

// Smoke brings no light, so a frame counts as a puff when it has particles.
TEST_F(FinaleWorld, ADefeatPuffsSmokeAtTheKeepEveryQuarterSecond) {
  show(GameState::GameOver);
  std::vector<float> puffs;
  for (int i = 0; i < 5 * 60; ++i) {
    const auto vfx = step();
    if (vfx.additive_particles.empty() && vfx.blended_particles.empty()) continue;
    puffs.push_back(finale_time());
    EXPECT_TRUE(vfx.lights.empty());
  }
  // From 0.3 s on, puffs 15 frames apart come to 19 in 5 seconds; with 16 frames between them
  // there are still 18.
  ASSERT_GE(puffs.size(), 18u);
  EXPECT_NEAR(puffs.front(), 0.3f, dt);
  for (std::size_t i = 1; i < puffs.size(); ++i) EXPECT_NEAR(puffs[i] - puffs[i - 1], 0.25f, dt + 1e-4f);
}

// The first step pins the rate and the long run pins the goal. For a victory, k is 0.015, so the
// distance goes from 28 to 27.76 and the pitch from 0.9 to 0.8925.
TEST_F(FinaleWorld, TheCameraGlidesIntoAnOrbitOfTheKeep) {
  struct Case {
    GameState state;
    float distance;
  };
  for (const Case c : {Case{GameState::Victory, 12.0f}, Case{GameState::GameOver, 10.5f}}) {
    SCOPED_TRACE(c.distance);
    *world.get_mut<input::MainCamera>(camera) = input::MainCamera{{-10.0f, 0.0f, 10.0f}, 0.0f, 0.9f, 28.0f};
    show(c.state);
    step();
    // One step of k = 0.9 dt towards the target.
    const float k = 0.9f * dt;
    EXPECT_NEAR(rig().distance, 28.0f + (c.distance - 28.0f) * k, 1e-4f);
    EXPECT_NEAR(rig().pitch, 0.9f + (0.4f - 0.9f) * k, 1e-5f);
    EXPECT_NEAR(rig().yaw, 0.06f * dt, 1e-6f);
    // Thirty seconds leave next to nothing of the starting offset, since each step removes 1.5
    // percent of what remains.
    for (int i = 0; i < 60 * 30; ++i) step();
    EXPECT_NEAR(rig().distance, c.distance, 0.01f);
    EXPECT_NEAR(rig().pitch, 0.4f, 0.001f);
    // The focus circles the keep about 4.2 units from it (it trails the turning target a little), 1.2 above it.
    EXPECT_NEAR(glm::length(glm::vec2(rig().focus.x - keep.x, rig().focus.z - keep.z)), 4.2f, 0.05f);
    EXPECT_NEAR(rig().focus.y, keep.y + 1.2f, 0.01f);
    show(GameState::Gameplay);
    step();
    // Leaving the end screen clears the outcome, so the next case starts a new finale.
    EXPECT_EQ(world.resource<Finale>()->outcome, Finale::none);
  }
}

// With no path there is no keep to aim at. One second is well past the first launch at 0.3 s, and
// the rig must stay exactly as it was.
TEST_F(FinaleWorld, WithoutAPathNothingHappens) {
  world.resource_mut<map::MapGrid>()->main_path.clear();
  show(GameState::Victory);
  const input::MainCamera before = rig();
  for (int i = 0; i < 60; ++i) EXPECT_TRUE(step().lights.empty());
  EXPECT_EQ(rig(), before);
}

}  // namespace
}  // namespace kestrune::ui::juice
