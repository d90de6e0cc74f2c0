#include "visuals/animate/spin_bob.hpp"

#include "engine/app/app.hpp"
#include "engine/app/headless.hpp"
#include "engine/app/schedules.hpp"
#include "engine/time/time.hpp"

#include <gtest/gtest.h>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/quaternion.hpp>

#include <vector>

namespace {

using namespace engine::ecs;
using engine::transform::Transform;
using kestrune::visuals::animate::Bob;
using kestrune::visuals::animate::Spin;
using kestrune::visuals::animate::spin_and_bob;

// A headless app whose frames each advance the clock by `step` seconds.
struct SpinFixture {
  engine::app::App app;
  explicit SpinFixture(double step) {
    app.add_plugins(engine::app::HeadlessPlugins{});
    app.insert_resource(engine::time::TimeUpdateStrategy::manual_duration(engine::time::seconds(step)));
    app.add_systems(engine::app::Update, spin_and_bob);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) app.update();
  }
  const Transform& transform(Entity e) { return *app.world().get<Transform>(e); }
};

glm::vec3 turned_x(const Transform& t) { return t.rotation * glm::vec3(1, 0, 0); }

TEST(SpinAndBob, SpinAtPiTurnsHalfATurnPerSecondOfGameTime) {
  for (double speed : {1.0, 2.0}) {
    SpinFixture f(0.1);
    f.app.world().resource_mut<engine::time::VirtualTime>()->set_relative_speed(speed);
    const Entity e = f.app.world().spawn(Transform{}, Spin{{0, 1, 0}, glm::pi<float>()});
    f.frames(1);
    const glm::vec3 before = turned_x(f.transform(e));
    // One second of real time is `speed` seconds of game time: speed half turns.
    f.frames(10);
    const glm::vec3 after = turned_x(f.transform(e));
    EXPECT_NEAR(glm::dot(before, after), speed == 1.0 ? -1.0f : 1.0f, 1e-3f) << speed;
  }
}

TEST(SpinAndBob, SpinTurnsInTheObjectsOwnFrame) {
  SpinFixture f(0.5);
  // Lying on its side: its own y axis is the world's x.
  const glm::quat on_side = glm::angleAxis(-glm::half_pi<float>(), glm::vec3(0, 0, 1));
  const Entity e = f.app.world().spawn(Transform::from_rotation(on_side), Spin{{0, 1, 0}, glm::pi<float>()});
  f.frames(3);
  // The own y axis stays on world x while the object turns about it.
  const glm::vec3 own_y = f.transform(e).rotation * glm::vec3(0, 1, 0);
  EXPECT_NEAR(glm::distance(own_y, glm::vec3(1, 0, 0)), 0.0f, 1e-5f);
}

TEST(SpinAndBob, BobOverwritesTheTranslationFromItsBase) {
  SpinFixture f(0.25);
  const Entity flat = f.app.world().spawn(Transform::from_xyz(9, 9, 9), Bob{{1, 2, 3}, 0.0f, 1.0f, 0.3f});
  const Entity bobbing = f.app.world().spawn(Transform::from_xyz(0, 0, 0), Bob{{1, 2, 3}, 0.5f, 1.0f, 0.0f});
  const Entity both =
      f.app.world().spawn(Transform{}, Spin{{0, 1, 0}, 1.0f}, Bob{{0, 1, 0}, 0.5f, 1.0f, 0.0f});
  f.frames(1);  // elapsed 0.25 s: a quarter cycle
  EXPECT_EQ(f.transform(flat).translation, glm::vec3(1, 2, 3));
  EXPECT_NEAR(f.transform(bobbing).translation.y, 2.5f, 1e-5f);
  EXPECT_EQ(f.transform(bobbing).translation.x, 1.0f);
  EXPECT_NEAR(f.transform(both).translation.y, 1.5f, 1e-5f);
  EXPECT_GT(std::abs(f.transform(both).rotation.y), 0.0f);
  // Another writer is undone the next frame.
  f.app.world().get_mut<Transform>(flat)->translation = {7, 7, 7};
  f.frames(1);
  EXPECT_EQ(f.transform(flat).translation, glm::vec3(1, 2, 3));
}

TEST(SpinAndBob, MarksTheTransformsItTouchesAndOnlyThose) {
  SpinFixture f(0.1);
  const Entity spun = f.app.world().spawn(Transform{}, Spin{{0, 1, 0}, 0.0f});
  const Entity still = f.app.world().spawn(Transform{});
  std::vector<Entity> changed;
  f.app.add_systems(engine::app::Last, [&](Query<Entity, Changed<Transform>> q) {
    changed.clear();
    for (Entity e : q) changed.push_back(e);
  });
  f.frames(2);
  // Even a spin of speed 0 marks its transform changed every frame.
  EXPECT_EQ(changed, std::vector<Entity>{spun});
  (void)still;
}

}  // namespace

namespace {

TEST(SpinAndBob, StandStillWhileTheVirtualClockIsPaused) {
  SpinFixture f(0.1);
  const Entity e = f.app.world().spawn(Transform{}, Spin{{0, 1, 0}, 2.0f}, Bob{{0, 0, 0}, 1.0f, 0.3f, 0.0f});
  f.frames(2);
  const Transform before = f.transform(e);
  f.app.world().resource_mut<engine::time::VirtualTime>()->pause();
  f.frames(5);
  EXPECT_EQ(f.transform(e).rotation, before.rotation);
  EXPECT_EQ(f.transform(e).translation, before.translation);
}

}  // namespace
