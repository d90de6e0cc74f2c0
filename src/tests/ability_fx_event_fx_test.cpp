// Meteors, chain-lightning bolts and the blizzard's shake and snow.
#include "visuals/ability_fx/event_fx.hpp"

#include "ability_fx_fixture.hpp"

#include "visuals/particles/particle.hpp"

#include <glm/geometric.hpp>

namespace {

using ability_fx_test::ability_of;
using ability_fx_test::Fixture;
using engine::ecs::Entity;
using engine::transform::Transform;
using kestrune::visuals::Wyrand;
using kestrune::visuals::ability_fx::BoltSegment;
using kestrune::visuals::ability_fx::FallingMeteor;
using kr_sim::config::AbilityEffect;
namespace event = kr_sim::sim::event;

// The simulation's configuration with the meteor's delay changed.
void set_meteor_delay(Fixture& f, float delay) {
  // The configuration is shared by all fixtures in the process and is const, so the change goes
  // into a full copy that only this Sim receives. LoadedConfig keeps the unchanged one.
  auto copy = std::make_shared<kr_sim::config::GameConfig>(*f.sim().config);
  std::get<AbilityEffect::Meteor>(copy->abilities[ability_of<AbilityEffect::Meteor>()].effect.value).delay = delay;
  f.sim().config = copy;
}

event::AbilityCast cast(std::size_t ability, float x, float z) { return {.ability = ability, .point = {x, z}}; }

float trauma(Fixture& f) { return f.world().resource<kestrune::visuals::environment::CameraShake>()->trauma; }

TEST(MeteorViews, ARockFallsOntoItsTargetInExactlyTheDelayFasterAndFaster) {
  Fixture f;
  set_meteor_delay(f, 0.5f);
  f.frame({cast(ability_of<AbilityEffect::Meteor>(), 2.0f, -1.0f)});
  auto rocks = f.all<FallingMeteor>();
  ASSERT_EQ(rocks.size(), 1u);
  // Copied, because the trail id is still needed after the rock's entity is gone.
  const FallingMeteor rock = *f.world().get<FallingMeteor>(rocks[0]);
  // The rock starts at an offset of (4, 16, -3) from its landing point: 2 + 4, 0.18 + 16 and -1 -
  // 3.
  EXPECT_EQ(rock.from, glm::vec3(6.0f, 16.18f, -4.0f));
  EXPECT_EQ(rock.to, glm::vec3(2.0f, 0.18f, -1.0f));
  EXPECT_TRUE(f.vfx().trails.at(rock.trail).alive);
  // Halfway through the time it has covered a quarter of the way.
  while (f.world().get<FallingMeteor>(rocks[0])->elapsed + 1e-4f < 0.25f) f.frame();
  // The distance covered grows with the square of the time: 0.25 s of 0.5 s is one half, and its
  // square is one quarter. The rock is then at (5, 12.18, -3.25).
  const glm::vec3 quarter = rock.from * 0.75f + rock.to * 0.25f;
  EXPECT_LT(glm::distance(f.transform(rocks[0]).translation, quarter), 1e-3f);
  // Fifteen frames are the remaining 0.25 s. The loop stops early if the rock is removed, as its
  // transform could not be read after that.
  for (int i = 0; i < 15 && f.world().contains(rocks[0]); ++i) f.frame();
  EXPECT_FALSE(f.world().contains(rocks[0])) << "gone once it lands";
  // The trail may already be erased or may linger in the map, but it must no longer be alive.
  EXPECT_FALSE(f.vfx().trails.contains(rock.trail) && f.vfx().trails.at(rock.trail).alive);
}

TEST(MeteorViews, WithoutDelayTheRockLandsInItsFirstFrame) {
  Fixture f;
  set_meteor_delay(f, 0.0f);
  f.frame({cast(ability_of<AbilityEffect::Meteor>(), 0.0f, 0.0f)});
  const auto rocks = f.all<FallingMeteor>();
  // The rock may or may not survive the frame of its cast; the test only insists that it is gone
  // after the next one.
  ASSERT_LE(rocks.size(), 1u);
  f.frame();
  EXPECT_TRUE(f.all<FallingMeteor>().empty());
}

TEST(MeteorViews, TwoMeteorsInOneFrameEachGetARockAndATrail) {
  Fixture f;
  const std::size_t meteor = ability_of<AbilityEffect::Meteor>();
  f.frame({cast(meteor, 1.0f, 1.0f), cast(meteor, -3.0f, 2.0f)});
  const auto rocks = f.all<FallingMeteor>();
  ASSERT_EQ(rocks.size(), 2u);
  // Only differences are compared, as the query does not say which rock belongs to which cast.
  const auto a = *f.world().get<FallingMeteor>(rocks[0]), b = *f.world().get<FallingMeteor>(rocks[1]);
  EXPECT_NE(a.trail, b.trail);
  EXPECT_NE(a.to, b.to);
}

TEST(MeteorViews, APausedClockHoldsTheRock) {
  Fixture f;
  f.frame({cast(ability_of<AbilityEffect::Meteor>(), 0.0f, 0.0f)});
  f.frames(3);
  const Entity rock = f.all<FallingMeteor>().at(0);
  f.pause();
  // One frame passes before the position is taken, so the comparison covers only frames that began
  // under the paused clock.
  f.frame();
  const auto held = f.transform(rock);
  f.frames(5);
  EXPECT_EQ(f.transform(rock), held);
}

// The side offset of inner points must lie across the jump, with bounded jitter.
TEST(ChainBolts, InnerPointsJitterAcrossTheJumpAndUp) {
  struct Row {
    const char* what;
    glm::vec3 a, b, side;
  };
  // The side is level and at right angles to the jump. The last two rows have no level direction
  // to derive it from, so X is expected.
  const Row rows[] = {
      {"along x", {0, 1, 0}, {4, 1, 0}, {0, 0, 1}},
      {"along z", {1, 1, 1}, {1, 1, -3}, {1, 0, 0}},
      {"coinciding ends", {2, 1, 2}, {2, 1, 2}, {1, 0, 0}},
      {"vertical", {0, 0.5f, 0}, {0, 2.5f, 0}, {1, 0, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // The fixed seed gives the same jitter in every run.
    Wyrand rng{7};
    const auto points = kestrune::visuals::ability_fx::bolt_points(row.a, row.b, rng);
    EXPECT_EQ(points.front(), row.a);
    EXPECT_EQ(points.back(), row.b);
    bool moved = false;
    for (int i = 1; i <= 4; ++i) {
      // The four inner points belong at fifths of the jump: along x, point 2 sits at 4 * 2 / 5 =
      // 1.6 before its jitter.
      const glm::vec3 line = row.a + (row.b - row.a) * (static_cast<float>(i) / 5.0f);
      const glm::vec3 off = points[static_cast<std::size_t>(i)] - line;
      const float across = glm::dot(off, row.side);
      // With the sideways and upward parts taken out, anything left would be a shift the jitter
      // must not make.
      const glm::vec3 rest = off - across * row.side - glm::vec3(0.0f, off.y, 0.0f);
      EXPECT_LT(glm::length(rest), 1e-5f) << "point " << i << " strays off the side axis";
      EXPECT_LE(std::abs(across), 0.25f);
      EXPECT_LE(std::abs(off.y), 0.175f);
      // A perfectly straight bolt would pass the bounds above, so at least one point has to leave
      // the line sideways.
      moved = moved || std::abs(across) > 1e-3f;
    }
    EXPECT_TRUE(moved);
  }
}

// A segment's ends from its transform: -Z points from the first to the second.
std::pair<glm::vec3, glm::vec3> ends(Fixture& f, Entity segment) {
  const auto& t = f.transform(segment);
  const float length = f.world().get<BoltSegment>(segment)->length;
  // The transform sits at the segment's middle, so each end is half a length away.
  return {t.translation - 0.5f * length * t.forward(), t.translation + 0.5f * length * t.forward()};
}

TEST(ChainBolts, AJumpDrawsFiveSegmentsFromEnemyHeightToTheFallback) {
  Fixture f;
  // The jump starts at this enemy's place, so its view height counts: 0.7 + 0.6 = 1.3. Nobody
  // stands at the far end, where the bolt falls back to 0.98.
  f.add_enemy(1, {1.0f, 0.7f, 2.0f});
  f.frame({event::ChainJump{.from = {1.0f, 2.0f}, .to = {5.0f, 2.0f}, .tower_type = 0}});
  auto segments = f.all<BoltSegment>();
  ASSERT_EQ(segments.size(), 5u);
  std::vector<std::pair<glm::vec3, glm::vec3>> pieces;
  for (Entity s : segments) pieces.push_back(ends(f, s));
  // Entities come in no promised order. The jump runs along +X and the jitter leaves x alone, so
  // sorting by x restores the order from start to end.
  std::sort(pieces.begin(), pieces.end(), [](auto& l, auto& r) { return l.first.x < r.first.x; });
  EXPECT_LT(glm::distance(pieces.front().first, glm::vec3(1.0f, 1.3f, 2.0f)), 1e-4f) << "0.6 over the enemy";
  EXPECT_LT(glm::distance(pieces.back().second, glm::vec3(5.0f, 0.98f, 2.0f)), 1e-4f) << "nobody there";
  for (std::size_t i = 1; i < pieces.size(); ++i)
    EXPECT_LT(glm::distance(pieces[i - 1].second, pieces[i].first), 1e-4f) << "one unbroken bolt";
}

// With both ends equal the jump has no length or direction, so the segments get their extent from
// the jitter alone.
TEST(ChainBolts, AJumpOntoItsOwnPointStillFlashes) {
  Fixture f;
  f.frame({event::ChainJump{.from = {0.0f, 0.0f}, .to = {0.0f, 0.0f}, .tower_type = 0}});
  EXPECT_EQ(f.all<BoltSegment>().size(), 5u);
}

TEST(ChainBolts, SegmentsThinToNothingAndGoAfterAFifthOfASecond) {
  Fixture f;
  f.frame({event::ChainJump{.from = {0.0f, 0.0f}, .to = {3.0f, 0.0f}, .tower_type = 0}});
  const Entity s = f.all<BoltSegment>().at(0);
  const float length = f.world().get<BoltSegment>(s)->length;
  f.frames(4);
  const float life = f.world().get<BoltSegment>(s)->life;
  // The width follows the remaining life as a share of 0.16 s, while the scale along z keeps the
  // segment's length so the bolt does not come apart.
  EXPECT_NEAR(f.transform(s).scale.x, life / 0.16f, 1e-5f);
  EXPECT_FLOAT_EQ(f.transform(s).scale.z, length);
  // Ten frames after the jump's own frame, about 0.167 s, no segment is left.
  f.frames(6);
  EXPECT_TRUE(f.all<BoltSegment>().empty());
}

TEST(BlizzardViews, EachCastShakesTheCameraUpToTheFull) {
  struct Row {
    float before;
    int casts;
    float after;
  };
  // Each cast adds 0.2 and the sum stops at 1: 0.5 + 4 * 0.2 would be 1.3. A new fixture for each
  // row keeps the rows apart.
  for (const Row row : {Row{0.0f, 1, 0.2f}, Row{0.0f, 3, 0.6f}, Row{0.9f, 1, 1.0f}, Row{0.5f, 4, 1.0f}}) {
    Fixture f;
    f.world().resource_mut<kestrune::visuals::environment::CameraShake>()->trauma = row.before;
    std::vector<kr_sim::sim::SimEvent> events;
    for (int i = 0; i < row.casts; ++i) events.push_back(cast(ability_of<AbilityEffect::Blizzard>(), 0.0f, 0.0f));
    f.frame(events);
    EXPECT_NEAR(trauma(f), row.after, 1e-5f) << row.before << " and " << row.casts << " casts";
  }
}

TEST(BlizzardViews, SnowFallsAroundTheFocusOnlyWhileTheClockRuns) {
  Fixture f;
  kestrune::input::MainCamera rig;
  rig.focus = {3.0f, 0.0f, -2.0f};
  rig.distance = 10.0f;
  f.world().spawn(rig);
  // The fixture does not step the Sim, so the timer stays at 4 and the blizzard lasts for the
  // whole test.
  f.sim().blizzard_timer = 4.0f;
  f.frame();
  const auto flakes = f.all<kestrune::visuals::particles::Particle>();
  ASSERT_EQ(flakes.size(), 6u);
  for (Entity e : flakes) {
    const glm::vec3 p = f.transform(e).translation;
    EXPECT_LE(std::abs(p.x - 3.0f), 9.0f);
    EXPECT_LE(std::abs(p.z + 2.0f), 9.0f);
    // Flakes appear between 6 and 9 high; the 0.2 allows for their fall within the first frame.
    EXPECT_GE(p.y, 6.0f - 0.2f);
    EXPECT_LE(p.y, 9.0f);
    const auto& flake = *f.world().get<kestrune::visuals::particles::Particle>(e);
    EXPECT_FLOAT_EQ(flake.remaining / flake.lifetime, 0.75f);
  }
  f.pause();
  f.frames(3);
  EXPECT_EQ(f.all<kestrune::visuals::particles::Particle>().size(), 6u) << "none while paused";
  f.world().resource_mut<engine::time::VirtualTime>()->unpause();
  // The snow needs exactly one camera rig to centre on. With a second one no flakes are added, and
  // the six counted are those of the first frame.
  f.world().spawn(rig);
  f.frame();
  EXPECT_EQ(f.all<kestrune::visuals::particles::Particle>().size(), 6u) << "two rigs: no snow";
}

TEST(AbilityEventViews, BadIndicesAndMissingAssetsShowNothing) {
  {
    Fixture f;
    // An index beyond the ability list must be ignored, not used to look up an effect.
    f.frame({cast(9999, 0.0f, 0.0f)});
    EXPECT_TRUE(f.all<FallingMeteor>().empty());
    EXPECT_EQ(trauma(f), 0.0f);
  }
  {
    // Without TowerParts even the blizzard's shake is left out, although it needs no mesh.
    Fixture f(/*with_parts=*/false);
    f.frame({cast(ability_of<AbilityEffect::Meteor>(), 0.0f, 0.0f), cast(ability_of<AbilityEffect::Blizzard>(), 0, 0),
             event::ChainJump{.from = {0.0f, 0.0f}, .to = {2.0f, 0.0f}, .tower_type = 0}});
    EXPECT_TRUE(f.all<FallingMeteor>().empty());
    EXPECT_TRUE(f.all<BoltSegment>().empty());
    EXPECT_EQ(trauma(f), 0.0f);
  }
}

}  // namespace
