/*
 * Runs the flash light and debris system in a headless app and checks what it leaves in the world.
 * Tests queue requests in the Vfx resource, and each app.update() then empties both queues, spawns
 * what fits under the caps of 8 lights and 160 pieces, and ages what is already alive by 0.1 s.
 * Requests must therefore be queued before the update that should spawn them, and what finds no
 * room is lost, not kept for later. Results are read back through queries on the spawned entities.
 */
#include "visuals/vfx/mod/flash_debris.hpp"

#include "engine/app/app.hpp"
#include "engine/app/headless.hpp"
#include "engine/app/schedules.hpp"
#include "engine/ecs/query.hpp"
#include "engine/render/components.hpp"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <algorithm>
#include <limits>
#include <vector>

namespace {

using namespace kestrune::visuals::vfx;
using engine::ecs::Entity;
using engine::ecs::QueryState;
using engine::render::PointLight;
using engine::transform::Transform;
using kestrune::save::GameSettings;

// A headless app running the system every frame of 0.1 s, with placeholder asset handles.
struct FlashFixture {
  engine::app::App app;
  FlashFixture() {
    app.add_plugins(engine::app::HeadlessPlugins{});
    app.insert_resource(engine::time::TimeUpdateStrategy::manual_duration(engine::time::seconds(0.1)));
    app.insert_resource(Vfx{});
    app.insert_resource(VfxAssets{});
    app.insert_resource(GameSettings{});
    app.add_systems(engine::app::Update, update_flash_lights_and_debris);
    // One update with nothing queued by the test, so that each test starts after the app's first
    // frame.
    app.update();
  }
  Vfx& vfx() { return *app.world().resource_mut<Vfx>(); }
  // Intensities run from 1 to n, so a light's intensity tells which request it came from. The
  // lifetime of 10 s outlasts the few frames a test runs.
  void request_lights(int n) {
    for (int i = 1; i <= n; ++i) {
      vfx().push_light({0, 1, 0}, engine::render::Color::white(), static_cast<float>(i), 5.0f, 10.0f);
    }
  }
  std::vector<float> light_intensities() {
    std::vector<float> out;
    QueryState<const FlashLight&> state(app.world());
    for (const FlashLight& f : state.query(app.world())) out.push_back(f.intensity);
    // Sorted so that the tests do not depend on the order in which the query visits entities.
    std::sort(out.begin(), out.end());
    return out;
  }
  std::size_t debris_count() {
    QueryState<const Debris&> state(app.world());
    return state.query(app.world()).count();
  }
};

TEST(VfxFlashLights, AtMostEightLightsTakenInQueueOrder) {
  FlashFixture f;
  f.request_lights(10);
  f.app.update();
  EXPECT_EQ(f.light_intensities(), (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_TRUE(f.vfx().lights.empty());

  FlashFixture five;
  five.request_lights(5);
  five.app.update();
  five.vfx().lights.clear();
  for (int i = 0; i < 4; ++i)
    five.vfx().push_light({0, 0, 0}, engine::render::Color::white(), 100.0f + i, 1, 10);
  // Five lights are still alive, which leaves three slots: 100, 101 and 102 are taken and 103 is
  // dropped, so the brightest is 102.
  five.app.update();
  const std::vector<float> got = five.light_intensities();
  ASSERT_EQ(got.size(), 8u);
  EXPECT_EQ(got.back(), 102.0f);
}

TEST(VfxFlashLights, ProjectileLightsOffDropsEveryRequest) {
  FlashFixture f;
  f.app.world().resource_mut<GameSettings>()->disable_bullet_lights = true;
  // Several frames show that the requests are thrown away each time and do not pile up while the
  // setting is on.
  for (int frame = 0; frame < 3; ++frame) {
    f.request_lights(3);
    f.app.update();
    EXPECT_TRUE(f.vfx().lights.empty());
  }
  EXPECT_TRUE(f.light_intensities().empty());
}

// Holds copies, so what was seen stays valid after later updates change or despawn the entities.
struct LightSeen {
  PointLight light;
  glm::vec3 at;
};

std::vector<LightSeen> lights_of(engine::ecs::World& world) {
  std::vector<LightSeen> out;
  QueryState<const PointLight&, const Transform&, const FlashLight&> state(world);
  for (auto [light, transform, flash] : state.query(world)) out.push_back({light, transform.translation});
  return out;
}

// The lifetime of 0.2 s spans two frames. The first update spawns the light at its full 1000
// without ageing it, the second brings it to half its life, (1 - 0.5)^2 x 1000 = 250, and the
// third reaches the lifetime and removes it.
TEST(VfxFlashLights, FadesQuadraticallyAndIsGoneAtItsLifetime) {
  FlashFixture f;
  f.vfx().push_light({1, 2, 3}, engine::render::Color::linear(1, 0.5f, 0), 1000.0f, 6.0f, 0.2f);
  f.app.update();
  std::vector<LightSeen> seen = lights_of(f.app.world());
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].light.intensity, 1000.0f);
  EXPECT_EQ(seen[0].light.range, 6.0f);
  EXPECT_EQ(seen[0].light.radius, 0.0f);
  EXPECT_EQ(seen[0].light.color, engine::render::Color::linear(1, 0.5f, 0));
  EXPECT_FALSE(seen[0].light.shadows_enabled);
  EXPECT_EQ(seen[0].at, glm::vec3(1, 2, 3));
  f.app.update();
  seen = lights_of(f.app.world());
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_NEAR(seen[0].light.intensity, 250.0f, 1e-2f);
  f.app.update();
  EXPECT_TRUE(lights_of(f.app.world()).empty());
}

// No age ever compares as at or past NaN or +infinity, so a plain comparison of age and lifetime
// would keep such lights forever, each holding a slot.
TEST(VfxFlashLights, ALifetimeThatIsNotFiniteIsAlreadyOver) {
  FlashFixture f;
  for (float lifetime : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity()}) {
    f.vfx().push_light({0, 1, 0}, engine::render::Color::white(), 100.0f, 5.0f, lifetime);
  }
  f.app.update();  // spawned
  f.app.update();  // first ageing: gone, so they hold none of the eight slots
  EXPECT_TRUE(f.light_intensities().empty());
  f.request_lights(8);
  f.app.update();
  EXPECT_EQ(f.light_intensities().size(), 8u);
}

TEST(VfxFlashLights, PausedLightsStandStillButRequestsStillSpawn) {
  FlashFixture f;
  f.app.world().resource_mut<engine::time::VirtualTime>()->pause();
  f.request_lights(2);
  f.app.update();
  f.app.update();
  f.app.update();
  const std::vector<LightSeen> seen = lights_of(f.app.world());
  ASSERT_EQ(seen.size(), 2u);
  // 1 + 2 with no fading at all, although three frames have run. The sum is used because either
  // light may come first in the query.
  EXPECT_EQ(seen[0].light.intensity + seen[1].light.intensity, 3.0f);
}

DebrisRequest request_of(std::uint32_t count, std::uint8_t kind = 0) {
  return DebrisRequest{{0, 0.5f, 0}, count, 4.0f, 0.2f, 0.3f, kind};
}

TEST(VfxDebris, AtMostOneHundredSixtyPiecesAlive) {
  FlashFixture f;
  // The first request gets its 100 pieces, the second only the 60 that are left, and the third
  // none.
  f.vfx().debris = {request_of(100), request_of(100), request_of(5)};
  f.app.update();
  EXPECT_EQ(f.debris_count(), 160u);
  EXPECT_TRUE(f.vfx().debris.empty());
  f.vfx().debris.push_back(request_of(3));
  // Pieces live for at least 1.1 s, so after one more frame all 160 are still there and the 3 new
  // ones find no room.
  f.app.update();
  EXPECT_EQ(f.debris_count(), 160u);
  EXPECT_TRUE(f.vfx().debris.empty());
}

TEST(VfxDebris, PiecesFlyUpwardWithTheirKindsShape) {
  FlashFixture f;
  // Kind 9 is no kind: drawn as stone.
  f.vfx().debris = {request_of(20, 0), request_of(20, 1), request_of(20, 2), request_of(5, 9)};
  f.app.update();
  // Asking for Mesh3d as well means that the count of 65 below also proves that each piece got a
  // mesh, those of kind 9 included.
  QueryState<const Debris&, const Transform&, const engine::render::Mesh3d&> state(f.app.world());
  std::size_t pieces = 0;
  for (auto [piece, transform, mesh] : state.query(f.app.world())) {
    ++pieces;
    EXPECT_GT(piece.velocity.y, 0.0f);
    EXPECT_GE(piece.lifetime, 1.1f);
    EXPECT_LE(piece.lifetime, 1.9f);
    EXPECT_GE(piece.spin, 6.0f);
    EXPECT_LE(piece.spin, 16.0f);
    EXPECT_NEAR(glm::length(piece.axis), 1.0f, 1e-5f);
    EXPECT_EQ(piece.floor, 0.3f);
    const glm::vec3 s = transform.scale;
    // The smallest side possible is the thinnest shape factor 0.6, times the lowest random factor
    // 0.5, times the requested size 0.2, which is 0.06.
    EXPECT_GE(std::min({s.x, s.y, s.z}), 0.6f * 0.5f * 0.2f - 1e-6f);
    // Shards stand tall, planks lie long, stones are even.
    if (s.y > s.x * 1.01f) {
      EXPECT_NEAR(s.y / s.x, 1.6f / 0.6f, 1e-4f);
    }
    // The margin of 1 % keeps rounding from taking the equal sides of a stone for a long one.
    if (s.z > s.x * 1.01f) {
      EXPECT_NEAR(s.z / s.x, 3.0f, 1e-4f);
    }
  }
  EXPECT_EQ(pieces, 65u);
}

// The queue must be emptied even when nothing can be spawned, or requests would grow in number for
// as long as the assets are absent.
TEST(VfxDebris, WithoutAssetsRequestsAreDropped) {
  FlashFixture f;
  f.app.world().remove_resource<VfxAssets>();
  f.vfx().debris = {request_of(10)};
  f.app.update();
  EXPECT_EQ(f.debris_count(), 0u);
  EXPECT_TRUE(f.vfx().debris.empty());
}

// Spawns a piece directly, past the request queue and its random values, so that a test can choose
// each number. The system moves it without a mesh.
Entity spawn_piece(FlashFixture& f, Debris piece, glm::vec3 at) {
  return f.app.world().spawn(Transform::from_translation(at), piece);
}

TEST(VfxDebris, APieceBelowItsFloorIsLiftedOntoIt) {
  FlashFixture f;
  Debris piece;
  piece.lifetime = 1.5f;
  piece.floor = 0.3f;
  piece.velocity = {2.0f, -1.0f, 0.0f};
  piece.spin = 8.0f;
  const Entity e = spawn_piece(f, piece, {0, -0.5f, 0});
  f.app.update();
  const Transform& t = *f.app.world().get<Transform>(e);
  const Debris& d = *f.app.world().get<Debris>(e);
  EXPECT_FLOAT_EQ(t.translation.y, 0.3f);
  // Gravity adds 14 x 0.1 = 1.4 of falling speed before the bounce: -2.4 x -0.3 = 0.72 upward. The
  // same contact halves the sideways speed and the spin.
  EXPECT_NEAR(d.velocity.y, (-1.0f - 1.4f) * -0.3f, 1e-5f);
  EXPECT_FLOAT_EQ(d.velocity.x, 1.0f);
  EXPECT_FLOAT_EQ(d.spin, 4.0f);
}

TEST(VfxDebris, KeepsItsSizeForTwoThirdsOfItsLifeThenShrinks) {
  FlashFixture f;
  Debris piece;
  piece.lifetime = 1.5f;
  // A floor far below keeps the falling piece from bouncing during the test.
  piece.floor = -100.0f;
  piece.axis = {0, 1, 0};
  const Entity e = spawn_piece(f, piece, {0, 0, 0});
  // A starting scale other than 1 shows that the shrinking is relative to the piece's own size.
  f.app.world().get_mut<Transform>(e)->scale = glm::vec3(2.0f);
  struct Step {
    float age_after;
    float scale;
  };
  // Shrinking starts at 0.67 of the lifetime, 1.005 s of 1.5. At 1.2525 s, 0.835 of it, half of
  // the shrinking is done and 2 has become 1. The last two steps show the lower limit of one
  // hundredth, 0.02 here, where a straight line would give about 0.004 at 1.499 s.
  const Step steps[] = {{0.5f, 2.0f}, {1.005f, 2.0f}, {1.2525f, 1.0f}, {1.49505f, 0.02f}, {1.499f, 0.02f}};
  for (const Step& s : steps) {
    // The update adds 0.1 s itself, so the age is set that much earlier.
    f.app.world().get_mut<Debris>(e)->age = s.age_after - 0.1f;
    f.app.update();
    EXPECT_NEAR(f.app.world().get<Transform>(e)->scale.x, s.scale, 2e-3f) << s.age_after;
  }
  // One more frame brings the age to the lifetime of 1.5 s, and the whole entity is despawned, not
  // just its Debris.
  f.app.world().get_mut<Debris>(e)->age = 1.4f;
  f.app.update();
  EXPECT_FALSE(f.app.world().contains(e));
}

}  // namespace
