/*
 * Runs the ambient creatures in a headless app with a fixed time step and checks when butterflies
 * and flocks appear, how they move and when they go. Each test builds a LifeFixture with one level
 * per theme, calls start_level to put a new terrain shape in the world, and then steps frames.
 * Systems react to that shape and keep their random state and flock timer in the shared LifeState
 * resource, which the tests read back. A level must therefore be started before creatures can be
 * expected. The last test checks the facing rotation on its own, without an app.
 */
#include "visuals/ambient_life/life.hpp"
#include "visuals/ambient_life/register.hpp"

#include "map/map_grid.hpp"
#include "state/resources.hpp"
#include "visuals/mod/wyrand.hpp"
#include "visuals/terrain/shape.hpp"

#include "engine/app/app.hpp"
#include "engine/app/headless.hpp"
#include "engine/app/schedules.hpp"
#include "engine/hierarchy/hierarchy.hpp"
#include "engine/render/components.hpp"
#include "engine/time/time.hpp"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace engine::ecs;
using namespace kestrune::visuals::ambient_life;
using engine::transform::Transform;
using kestrune::visuals::terrain::TerrainShape;

// A headless app with the creatures' systems, levels of the given themes on a 10 x 6 grid of
// 2-unit cells, and frames of `step` seconds.
struct LifeFixture {
  engine::app::App app;
  // The manual clock makes every update advance by exactly `step`, so frame counts translate into
  // game seconds: 60 frames of 0.1 s are 6 s. The resources go in before register_ambient_life so
  // that they are there when the first frame runs.
  explicit LifeFixture(std::vector<std::string> themes, double step = 0.1) {
    app.add_plugins(engine::app::HeadlessPlugins{});
    app.insert_resource(engine::time::TimeUpdateStrategy::manual_duration(engine::time::seconds(step)));
    app.insert_resource(engine::assets::Assets<engine::render::Mesh>{});
    app.insert_resource(engine::assets::Assets<engine::render::StandardMaterial>{});
    auto config = std::make_shared<kr_sim::config::GameConfig>();
    // The position of a theme in the list is the level index that start_level takes.
    for (const std::string& theme : themes) {
      kr_sim::config::LevelConfig level;
      level.map.theme = theme;
      config->levels.push_back(level);
    }
    app.insert_resource(kestrune::state::LoadedConfig{config});
    app.insert_resource(kestrune::state::LevelState{});
    kestrune::map::MapGrid grid;
    grid.width = 10;
    grid.depth = 6;
    grid.cell_size = 2.0f;
    app.insert_resource(grid);
    register_ambient_life(app);
  }
  World& world() { return app.world(); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) app.update();
  }
  // A level start: the world build replaces the terrain shape.
  void start_level(std::size_t level) {
    // The level is set before the shape is inserted, so the frame that notices the new shape
    // already reads the right theme.
    world().resource_mut<kestrune::state::LevelState>()->level = level;
    TerrainShape shape;
    shape.width = 10;
    shape.depth = 6;
    shape.cell_size = 2.0f;
    // Half extents in world units: 10 cells * 2 / 2 = 10 and 6 cells * 2 / 2 = 6. The tests use
    // them as bounds for the butterflies' homes.
    shape.half_width = 10.0f;
    shape.half_depth = 6.0f;
    world().insert_resource(shape);
  }
  // Collects the entities into a vector first, so a caller can despawn them while looping without
  // disturbing a running query.
  template <class T>
  std::vector<Entity> all() {
    std::vector<Entity> out;
    QueryState<Entity, const T&> q(world());
    for (auto [e, c] : q.query(world())) out.push_back(e);
    return out;
  }
  const LifeState& life() { return *world().resource<LifeState>(); }
};

TEST(AmbientLife, NothingHappensBeforeTheFirstTerrain) {
  LifeFixture f({"sky"});
  f.frames(100);  // 10 s: a flock would be due after 6 s
  EXPECT_TRUE(f.all<Butterfly>().empty());
  EXPECT_TRUE(f.all<Flock>().empty());
  // The random state stays at its initial 0 until a level start seeds it, whereas the assets below
  // are made even without terrain.
  EXPECT_EQ(f.life().rng, 0u);
  EXPECT_EQ(f.life().flock_timer, 0.0f);
  EXPECT_NE(f.world().resource<LifeAssets>(), nullptr);
}

TEST(AmbientLife, TenButterfliesAtALevelStartInSkyAndVerdantOnly) {
  struct Case {
    std::string theme;
    std::size_t butterflies;
  };
  // Theme names are matched with their case, so "Verdant" gets no butterflies.
  const Case cases[] = {{"sky", 10}, {"verdant", 10}, {"swamp", 0}, {"frost", 0}, {"hell", 0}, {"Verdant", 0}};
  for (const Case& c : cases) {
    LifeFixture f({c.theme});
    f.start_level(0);
    f.frames(1);
    EXPECT_EQ(f.all<Butterfly>().size(), c.butterflies) << c.theme;
    // The first start of level 0 leaves 1 here, even in themes without butterflies. Level 1 gives
    // 7920 in a later test.
    EXPECT_EQ(f.life().rng, 1u);
    for (Entity b : f.all<Butterfly>()) {
      EXPECT_TRUE(f.world().has<kestrune::map::MapTile>(b));
      const auto* children = f.world().get<engine::hierarchy::Children>(b);
      ASSERT_NE(children, nullptr);
      EXPECT_EQ(children->size(), 3u);  // body and two wings
      const Butterfly& fly = *f.world().get<Butterfly>(b);
      EXPECT_LE(std::fabs(fly.home.x), 10.0f);
      EXPECT_LE(std::fabs(fly.home.z), 6.0f);
      EXPECT_EQ(fly.home.y, 0.0f);
    }
  }
}

TEST(AmbientLife, AButterflysFirstTargetIsItsHomeSoItSinksFirst) {
  LifeFixture f({"verdant"});
  f.start_level(0);
  f.frames(1);
  for (Entity b : f.all<Butterfly>()) {
    const Butterfly& fly = *f.world().get<Butterfly>(b);
    EXPECT_EQ(fly.target, fly.home);
    // Spawned at 0.6 and moved once towards the home on the ground.
    EXPECT_LT(f.world().get<Transform>(b)->translation.y, 0.6f + 0.3f * 0.1f + 1e-5f);
  }
  // The first target is the home itself, so a new one is chosen only after arrival; 30 frames of
  // 0.1 s leave time for that.
  f.frames(30);
  // Within 3 s every butterfly has come close to its home and chosen a roaming target.
  for (Entity b : f.all<Butterfly>()) {
    const Butterfly& fly = *f.world().get<Butterfly>(b);
    EXPECT_NE(fly.target, fly.home);
    EXPECT_LE(std::fabs(fly.target.x - fly.home.x), 1.5f);
    // Roaming targets lie between 0.65 and 1.25 high, with a small allowance for rounding.
    EXPECT_GE(fly.target.y, 0.3f + 0.35f - 1e-5f);
    EXPECT_LE(fly.target.y, 0.3f + 0.95f + 1e-5f);
  }
}

TEST(AmbientLife, AReenteredLevelGetsOtherButterflies) {
  LifeFixture f({"sky", "sky"});
  auto homes = [&] {
    std::vector<float> xs;
    for (Entity b : f.all<Butterfly>()) xs.push_back(f.world().get<Butterfly>(b)->home.x);
    // Sorted because the query promises no order, and two sets of homes are compared as a whole.
    std::sort(xs.begin(), xs.end());
    return xs;
  };
  f.start_level(1);
  f.frames(1);
  EXPECT_EQ(f.life().rng, 7920u);
  const auto first = homes();
  // Removes the first ten so that the final count of 10 covers the second start alone.
  for (Entity b : f.all<Butterfly>()) engine::hierarchy::despawn_recursive(f.world(), b);
  f.start_level(1);
  f.frames(1);
  // Starting level 1 again adds another 7920 to the stored state, giving 15840, and so the same
  // level places its butterflies elsewhere.
  EXPECT_EQ(f.life().rng, 2 * 7920u);
  EXPECT_NE(homes(), first);
  EXPECT_EQ(homes().size(), 10u);
}

TEST(AmbientLife, FlocksFlyInAVAndGoWhenTheirLifeRunsOut) {
  LifeFixture f({"swamp"});
  f.start_level(0);
  f.frames(1);
  // The countdown starts from 6 s and already loses one step in the frame of the level start.
  EXPECT_FLOAT_EQ(f.life().flock_timer, 6.0f - 0.1f);
  f.frames(60);
  const auto flocks = f.all<Flock>();
  ASSERT_EQ(flocks.size(), 1u);
  const Flock& flock = *f.world().get<Flock>(flocks[0]);
  EXPECT_NEAR(glm::length(flock.velocity), 3.2f, 1e-5f);  // large birds in the swamp
  // The next wait is at least 22 s; the second taken off allows for the frames run since the flock
  // appeared.
  EXPECT_GE(f.life().flock_timer, 22.0f - 1.0f);
  const auto* children = f.world().get<engine::hierarchy::Children>(flocks[0]);
  ASSERT_NE(children, nullptr);
  ASSERT_GE(children->size(), 3u);
  ASSERT_LE(children->size(), 8u);
  std::vector<glm::vec3> offsets;
  for (Entity bird : *children) offsets.push_back(f.world().get<Bird>(bird)->offset);
  // Bird i sits k = (i + 1) / 2 pairs back, alternating sides: x = 0, -0.9, +0.9, -1.8, ...
  for (std::size_t i = 0; i < offsets.size(); ++i) {
    // Bird 3 has k = 2 and an odd index, so x = -1.8 and z is -1.6 give or take 0.2. Bird 4
    // mirrors it at x = +1.8, and the leader has k = 0.
    const float k = static_cast<float>((i + 1) / 2);
    EXPECT_FLOAT_EQ(offsets[i].x, (i % 2 == 1 ? -0.9f : 0.9f) * k) << i;
    EXPECT_NEAR(offsets[i].z, -0.8f * k, 0.2f + 1e-5f) << i;
    EXPECT_LE(std::fabs(offsets[i].y), 0.3f);
  }
  // The flock flies along its heading, facing it.
  const Transform& t = *f.world().get<Transform>(flocks[0]);
  // Local +z is the front of a flock, so a dot product of 1 with its heading means it does not fly
  // sideways.
  const glm::vec3 forward = t.rotation * glm::vec3(0, 0, 1);
  EXPECT_NEAR(glm::dot(forward, glm::normalize(flock.velocity)), 1.0f, 1e-4f);
  EXPECT_GE(t.translation.y, 5.5f);
  EXPECT_LE(t.translation.y, 8.5f);
  // It lives as long as it needs to cross the field and then goes with its birds.
  const float life = flock.life;
  const Entity first_bird = (*children)[0];
  // The division is cut to whole frames, so two more are added to be sure the life has run out.
  f.frames(static_cast<int>(life / 0.1f) + 2);
  EXPECT_FALSE(f.world().contains(flocks[0]));
  EXPECT_FALSE(f.world().contains(first_bird));
}

TEST(AmbientLife, TheFlockTimerStandsStillWhilePausedAndWhereNoFlocksFly) {
  {
    LifeFixture f({"desert"});
    f.start_level(0);
    f.frames(10);
    f.world().resource_mut<engine::time::VirtualTime>()->pause();
    const float held = f.life().flock_timer;
    // Ten seconds of frames would bring a running timer, which starts at 6 s, to its end.
    f.frames(100);
    EXPECT_EQ(f.life().flock_timer, held);
    EXPECT_TRUE(f.all<Flock>().empty());
  }
  {
    LifeFixture f({"hell"});
    f.start_level(0);
    f.frames(200);
    // The timer is set at the level start but never counted down here, so it still holds the full
    // 6 s after 20 s.
    EXPECT_EQ(f.life().flock_timer, 6.0f);
    EXPECT_TRUE(f.all<Flock>().empty());
  }
}

TEST(AmbientLife, WingsFlapAboutTheForwardAxisAndHoldWhilePaused) {
  LifeFixture f({"sky"});
  f.start_level(0);
  f.frames(3);
  const auto wings = f.all<Flap>();
  // Ten butterflies with two wings each.
  ASSERT_EQ(wings.size(), 20u);
  for (Entity w : wings) {
    const Transform& t = *f.world().get<Transform>(w);
    // With x and y at zero the quaternion can only turn about z, the forward axis.
    EXPECT_EQ(t.rotation.x, 0.0f);
    EXPECT_EQ(t.rotation.y, 0.0f);
    const Flap& flap = *f.world().get<Flap>(w);
    // The wing on the negative side is mirrored by a negative x scale, so its size has to be
    // compared without the sign.
    EXPECT_EQ(std::signbit(t.scale.x), flap.side < 0.0f);
    EXPECT_FLOAT_EQ(std::fabs(t.scale.x), 0.28f);
  }
  f.world().resource_mut<engine::time::VirtualTime>()->pause();
  std::vector<glm::quat> held;
  for (Entity w : wings) held.push_back(f.world().get<Transform>(w)->rotation);
  std::vector<glm::vec3> places;
  for (Entity b : f.all<Butterfly>()) places.push_back(f.world().get<Transform>(b)->translation);
  f.frames(5);
  for (std::size_t i = 0; i < wings.size(); ++i) EXPECT_EQ(f.world().get<Transform>(wings[i])->rotation, held[i]);
  // Comparing by index relies on this query giving the same order as the one before the pause,
  // which holds as no butterfly was added or removed in between.
  const auto flies = f.all<Butterfly>();
  for (std::size_t i = 0; i < flies.size(); ++i) EXPECT_EQ(f.world().get<Transform>(flies[i])->translation, places[i]);
}

TEST(Facing, TurnsForwardOntoTheGroundDirection) {
  // Includes half a turn, where the direction is opposite to +z and a shortest-arc rotation would
  // have no unique axis.
  for (float a : {0.0f, 0.5f, 1.5707964f, 3.1415927f, -2.0f}) {
    const glm::vec3 d{std::sin(a), 0.0f, std::cos(a)};
    const glm::quat q = facing(d);
    EXPECT_NEAR(glm::length(q * glm::vec3(0, 0, 1) - d), 0.0f, 1e-5f) << a;
    // Up must stay up: the turn is a pure yaw without pitch or roll.
    EXPECT_NEAR((q * glm::vec3(0, 1, 0)).y, 1.0f, 1e-5f) << a;
  }
}

}  // namespace
