// Palisade views of barricades: facing, rise, wobble, break.
#include "visuals/ability_fx/barricades.hpp"

#include "ability_fx_fixture.hpp"

#include <glm/gtc/quaternion.hpp>

namespace {

using ability_fx_test::Fixture;
using engine::ecs::Entity;
using engine::transform::Transform;
using kestrune::visuals::ability_fx::barricade_facing;
using kestrune::visuals::ability_fx::barricade_pose;
using kestrune::visuals::ability_fx::BarricadeView;
namespace event = kr_sim::sim::event;

// The front must point against the path's direction, whatever the length of (dx, dz): (3, 0) gives
// -X just as a unit vector would. A zero direction has nothing to oppose and keeps the front at
// +Z.
TEST(BarricadeFacing, FacesTheOncomingEnemiesAndStaysUpright) {
  struct Row {
    const char* what;
    float dx, dz;
    glm::vec3 facing;
  };
  const Row rows[] = {
      {"path towards +Z", 0.0f, 1.0f, {0, 0, -1}},
      {"path towards -Z", 0.0f, -2.0f, {0, 0, 1}},
      {"path towards +X", 3.0f, 0.0f, {-1, 0, 0}},
      {"diagonal", 1.0f, 1.0f, {-0.70710678f, 0, -0.70710678f}},
      {"zero direction", 0.0f, 0.0f, {0, 0, 1}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const glm::quat q = barricade_facing(row.dx, row.dz);
    const glm::vec3 front = q * glm::vec3(0, 0, 1);
    // Turning +Z to -Z is a half-turn that could be made about any level axis as well as the
    // vertical one. The front alone would not show the difference, so the up vector is checked
    // too.
    const glm::vec3 up = q * glm::vec3(0, 1, 0);
    EXPECT_LT(glm::length(front - row.facing), 1e-5f);
    EXPECT_LT(glm::length(up - glm::vec3(0, 1, 0)), 1e-5f) << "upside down";
  }
}

// The rise starts 1.2 below rest, at 0.18 - 1.2 = -1.02, and lasts 0.35 s. It is sampled at 1001
// ages, so both the crossing of the rest height and the peak are caught.
TEST(BarricadePose, RisesFromBelowOvershootsSlightlyAndSettles) {
  BarricadeView view;
  view.rest = Transform::from_xyz(1.0f, 0.18f, 2.0f);
  view.age = 0.0f;
  EXPECT_NEAR(barricade_pose(view).translation.y, -1.02f, 1e-6f);
  float highest = 0.0f;
  for (int i = 0; i <= 1000; ++i) {
    view.age = 0.35f * static_cast<float>(i) / 1000.0f;
    const float above = barricade_pose(view).translation.y - 0.18f;
    // The curve crosses the rest height at about 57.3 % of the rise, near 0.2 s. The sliver
    // between the two factors is left unchecked, because rounding decides the sign there.
    if (view.age < 0.35f * 0.572f) {
      EXPECT_LE(above, 1e-6f) << "above rest too early at " << view.age;
    }
    if (view.age > 0.35f * 0.574f && view.age < 0.35f) {
      EXPECT_GT(above, 0.0f) << view.age;
    }
    highest = std::max(highest, above);
  }
  EXPECT_LE(highest, 0.0492f);  // the peak is 0.04916, at 75 % of the rise
  EXPECT_GT(highest, 0.04f);
  // From the end of the rise the height is compared exactly, so no remainder of the easing may be
  // left over.
  for (float age : {0.35f, 0.5f, 3.0f}) {
    view.age = age;
    EXPECT_EQ(barricade_pose(view).translation.y, 0.18f) << age;
  }
  // The wobble may turn the view but must not move it, even with the rise long over.
  view.shake = 0.1f;
  view.age = 1.0f;
  EXPECT_NE(barricade_pose(view).rotation, view.rest.rotation) << "wobbles";
  EXPECT_EQ(barricade_pose(view).translation, view.rest.translation);
}

struct BarricadeGame : ::testing::Test {
  Fixture f;
  // Adds to the simulation only; a view appears once a frame carries the placed event. The
  // reference points into the vector, so a later add can invalidate it, and the tests index the
  // vector again instead.
  kr_sim::sim::SimBarricade& add(std::uint32_t id, float distance) {
    kr_sim::sim::SimBarricade b;
    b.id = id;
    b.path = 0;
    b.distance = distance;
    b.position = f.sim().grid.sample(0, distance).position;
    b.health = b.max_health = 100.0f;
    b.remaining = 10.0f;
    f.sim().barricades.push_back(b);
    return f.sim().barricades.back();
  }
  event::BarricadePlaced placed(const kr_sim::sim::SimBarricade& b) { return {.barricade = b.id, .position = b.position}; }
  std::vector<std::pair<Entity, BarricadeView>> views() {
    std::vector<std::pair<Entity, BarricadeView>> out;
    // Copies the components, so a result stays readable after later frames change or remove the
    // views.
    engine::ecs::QueryState<Entity, const BarricadeView&> q(f.world());
    for (auto [e, v] : q.query(f.world())) out.emplace_back(e, v);
    return out;
  }
};

TEST_F(BarricadeGame, TwoPlacedInOneFrameEachFaceAlongTheirOwnPath) {
  const auto& a = add(10, 1.0f);
  const auto& b = add(11, f.sim().grid.path_length(0) - 1.0f);
  f.frame({placed(f.sim().barricades[0]), placed(f.sim().barricades[1])});
  (void)a;
  (void)b;
  auto found = views();
  ASSERT_EQ(found.size(), 2u);
  for (auto& [entity, view] : found) {
    // The query promises no order, so each view is matched to its barricade by id: 10 is the first
    // entry, 11 the second.
    const auto* barricade = &f.sim().barricades[view.barricade == 10 ? 0 : 1];
    const auto sample = f.sim().grid.sample(0, barricade->distance);
    EXPECT_EQ(view.rest.rotation, barricade_facing(sample.direction.x, sample.direction.z));
    EXPECT_NEAR(view.rest.scale.x, f.sim().grid.cell_size * 0.58f, 1e-6f);
    EXPECT_EQ(view.rest.translation, glm::vec3(barricade->position.x, 0.18f, barricade->position.z));
    EXPECT_EQ(f.world().get<engine::prelude::Children>(entity)->entities.size(), 2u) << "wood and iron";
  }
}

TEST_F(BarricadeGame, OnlyALossOfMoreThanHalfAPointShakesIt) {
  add(10, 2.0f);
  f.frame({placed(f.sim().barricades[0])});
  // Half a second, so the 0.35 s rise is over before any damage is dealt.
  f.frames(30);
  // 100 - 0.5 is exact in float, so this tests the limit itself and not a value just beside it.
  f.sim().barricades[0].health -= 0.5f;
  f.frame();
  EXPECT_EQ(views().at(0).second.shake, 0.0f) << "exactly half a point";
  f.sim().barricades[0].health -= 0.51f;
  f.frame();
  // The shake starts at 0.18 and has already lost one frame of 1/60 s, which leaves about 0.163.
  EXPECT_NEAR(views().at(0).second.shake, 0.18f - 1.0f / 60.0f, 1e-5f);
  EXPECT_FLOAT_EQ(views().at(0).second.health, 100.0f - 1.01f);
}

TEST_F(BarricadeGame, BreakingRemovesTheViewWithItsPartsAndBursts) {
  add(10, 2.0f);
  f.frame({placed(f.sim().barricades[0])});
  const Entity view = views().at(0).first;
  // Taken while the view still exists, since its list of children goes with it.
  const auto parts = f.world().get<engine::prelude::Children>(view)->entities;
  const kr_sim::grid::Vec2 at = f.sim().barricades[0].position;
  f.sim().barricades.clear();
  f.frames(3);
  EXPECT_EQ(views().size(), 1u) << "kept until its event";
  f.frame({event::BarricadeBroken{.barricade = 10, .position = at}});
  EXPECT_FALSE(f.world().contains(view));
  for (Entity part : parts) EXPECT_FALSE(f.world().contains(part));
  EXPECT_GE(f.vfx().shake, 0.15f);
  f.frame({event::BarricadeBroken{.barricade = 99, .position = at}});
  EXPECT_GE(f.vfx().shake, 0.15f) << "the burst plays without a view";
}

// The event names an id that is not in the simulation's barricades, so the lookup has to cope with
// finding nothing.
TEST_F(BarricadeGame, ABarricadeTheSimulationNoLongerHoldsGetsNoView) {
  f.frame({event::BarricadePlaced{.barricade = 42, .position = {0.0f, 0.0f}}});
  EXPECT_TRUE(views().empty());
}

}  // namespace
