// Enemy effects: disable styles and overlays, kill sparks, aura flags and the dying sequence.
#include "enemies/dying.hpp"
#include "enemies/effects.hpp"

#include "enemies_fixture.hpp"
#include "visuals/vfx/presets/enemy.hpp"

namespace {

using namespace kestrune::enemies;
using namespace kr_sim::sim::event;
using engine::transform::Transform;

// Appends a default tower with this id and position. The returned reference points into the tower
// list, so it holds only until another tower is added.
kr_sim::sim::SimTower& add_tower(enemies_test::Fixture& f, std::uint32_t id, float x, float z) {
  kr_sim::sim::SimTower t;
  t.id = id;
  t.position = {x, z};
  f.sim().towers.push_back(t);
  return f.sim().towers.back();
}

// Builds the event alone; it takes effect when a test passes it to `frame`.
TowerDisabled disabled(std::uint32_t tower, float duration, float x, float z) {
  TowerDisabled e;
  e.tower = tower;
  e.duration = duration;
  e.source = {x, z};
  return e;
}

TEST(EnemyEffects, TheDisableStyleNamesItsCause) {
  // Enemies are placed relative to the source, so a case states a distance and not a position.
  // Together the cases bracket the reach: 0.5 from the source still counts as near, 0.6 does not.
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, float>> enemies;  // type, distance from the source along x
    kr_sim::grid::Vec2 source;
    std::uint8_t style;
  };
  const Case cases[] = {
      {"an eruption under the tower beats a void enemy beside it", {{"void_stalker", 0.3f}}, {5.0f, 5.0f}, 3},
      {"the first near enemy in the simulation's order decides", {{"withered_king", 0.5f}, {"void_stalker", 0.3f}},
       {0.0f, 0.0f}, 2},
      {"in the other order", {{"void_stalker", 0.3f}, {"withered_king", 0.5f}}, {0.0f, 0.0f}, 1},
      {"an enemy without those auras freezes", {{"lich", 0.2f}}, {0.0f, 0.0f}, 0},
      {"nobody near: frozen", {{"void_stalker", 0.6f}}, {0.0f, 0.0f}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    enemies_test::Fixture f;
    // The tower stands at (5, 5) in every case. Only the first case puts its source there; the
    // others use the origin, about 7.07 away, so they are decided by the enemies alone.
    add_tower(f, 1, 5.0f, 5.0f);
    std::uint32_t id = 10;
    // Enemies are appended in the order listed, so the list order is the simulation's order. The
    // second and third cases hold the same two enemies and differ only in that order, which turns
    // style 2 into style 1 although the void stalker is the closer one in both.
    for (const auto& [type, dx] : c.enemies) f.add_enemy(id++, type, c.source.x + dx, c.source.z);
    EXPECT_EQ(disable_style(f.sim(), 1, c.source), c.style);
  }
}

TEST(EnemyEffects, ADisabledTowerShowsItsOverlayUntilTheTimeRunsOut) {
  enemies_test::Fixture f;
  add_tower(f, 1, 5.0f, 5.0f);
  // The fixture makes no view for a tower, so the test spawns one and enters it in the id map
  // below. The overlay component is then expected on this entity.
  const auto tower = f.world().spawn(Transform::from_xyz(5.0f, 0.5f, 5.0f));
  f.world().resource_mut<kestrune::sim_bridge::SimEntities>()->towers[1] = tower;
  // The source is the tower's own position, which is why the style checked below is 3.
  f.frame({disabled(1, 1.0f, 5.0f, 5.0f)});
  ASSERT_TRUE(f.world().has<DisabledFx>(tower));
  EXPECT_EQ(f.world().get<DisabledFx>(tower)->style, 3);
  // Half of the first second passes, so a duration that was added up or kept would differ clearly
  // from the fresh 2 s expected below.
  f.frames(30);
  // A second disable replaces the first whole.
  TowerEmbersApplied embers;
  embers.tower = 1;
  embers.duration = 2.0f;
  f.frame({embers});
  const DisabledFx& fx = *f.world().get<DisabledFx>(tower);
  EXPECT_EQ(fx.style, 4);
  // The frame that delivers the event already counts down once: 2 - 1/60, about 1.983 s. Adding
  // the old 0.5 s would give about 2.48 instead.
  EXPECT_NEAR(fx.remaining, 2.0f - 1.0f / 60.0f, 1e-4f);
  // With the frame that applied it, 111 frames or 1.85 s of the 2 s have now passed, so the
  // overlay must still be there. The 12 frames after that bring it to 123 frames, 2.05 s, and it
  // must be gone.
  f.frames(110);
  EXPECT_TRUE(f.world().has<DisabledFx>(tower));
  f.frames(12);
  EXPECT_FALSE(f.world().has<DisabledFx>(tower));
  // A tower without a view is skipped.
  f.frame({disabled(2, 1.0f, 0.0f, 0.0f)});
}

TEST(EnemyEffects, KillSparksAreManyForABoss) {
  // The counts are written as sums of two bursts: 21 sparks for the warlord and 4 for the raider.
  struct Case {
    const char* type;
    std::size_t sparks;
  } cases[] = {{"warlord", 14 + 7}, {"raider", 3 + 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    enemies_test::Fixture f;
    f.spawn(1, c.type);
    f.frame();
    auto& vfx = *f.world().resource_mut<kestrune::visuals::vfx::Vfx>();
    // Drops whatever the spawn left behind, so the count below holds only what the kill frame
    // adds.
    vfx.additive_particles.clear();
    // The enemy leaves the simulation before its kill event arrives, so the effect cannot look it
    // up there and has to work from what the view still knows.
    f.remove_enemy(1);
    f.frame({EnemyKilled{.enemy = 1}});
    // Each particle adds one if it uses either of the two sprite cells. Other additive particles
    // of the same frame don't count.
    std::size_t sparks = 0;
    for (const auto& p : f.world().resource<kestrune::visuals::vfx::Vfx>()->additive_particles)
      sparks += p.cell == 13 || p.cell == 2;
    EXPECT_EQ(sparks, c.sparks);
  }
}

TEST(EnemyEffects, AuraFlagsFollowTheEnemy) {
  namespace vfx = kestrune::visuals::vfx;
  // The other enemies are copies of this one. Its speed is above zero, so where the moving flag is
  // absent, the stun, slow or blizzard of that case took it away.
  kr_sim::sim::SimEnemy walking;
  walking.speed = 2.0f;
  auto stunned = walking;
  stunned.stun_timer = 1.0f;
  stunned.is_enraged = true;
  auto burrowed = walking;
  burrowed.is_burrowed = true;
  // A slow of 1 with time left on it cancels the whole speed, so the moving flag goes while the
  // ethereal flag stays.
  auto stopped = walking;
  stopped.slow_amount = 1.0f;
  stopped.slow_timer = 1.0f;
  stopped.is_ethereal = true;
  struct Case {
    const char* name;
    kr_sim::sim::SimEnemy enemy;
    float blizzard;
    std::uint32_t flags;
  } cases[] = {{"walking", walking, 0.0f, vfx::aura_moving},
               {"stunned and raging", stunned, 0.0f, vfx::aura_enraged},
               {"burrowed and moving", burrowed, 0.0f, vfx::aura_burrowed | vfx::aura_moving},
               {"slowed to a stop", stopped, 0.0f, vfx::aura_ethereal},
               {"frozen by a full blizzard", walking, 1.0f, 0}};
  // The masks are compared whole, so an extra flag fails as surely as a missing one.
  for (const Case& c : cases) EXPECT_EQ(aura_flags(c.enemy, c.blizzard), c.flags) << c.name;
}

TEST(EnemyEffects, DyingViewsHaveNoAura) {
  enemies_test::Fixture f;
  f.spawn(1, "wolf_rider");
  f.frame();
  const auto view = *f.view(1);
  // Without this check the test would prove nothing: the type must have an aura for the kill to
  // stop it.
  ASSERT_TRUE(f.world().has<EnemyAuraFx>(view));
  f.remove_enemy(1);
  f.frame({EnemyKilled{.enemy = 1}});
  // Read after the kill frame, so an advance made within that frame does not matter. The component
  // stays on the dying view; only its accumulator must stand still, which is why the comparison is
  // exact.
  const float before = f.world().get<EnemyAuraFx>(view)->accumulator;
  f.frames(5);
  EXPECT_EQ(f.world().get<EnemyAuraFx>(view)->accumulator, before);
}

// A body alone, as a kill leaves it.
engine::ecs::Entity body(enemies_test::Fixture& f, const std::string& id, DyingEnemy dying, glm::vec3 at) {
  // Replaces whatever start scale the caller passed with 1, the scale a transform made from a
  // translation has.
  dying.start_scale = glm::vec3(1.0f);
  return f.world().spawn(Transform::from_translation(at), dying, EnemyVisual{id, std::nullopt});
}

TEST(EnemyDying, AGroundBodyWithoutClipsWaitsDissolvesShrinksAndGoes) {
  enemies_test::Fixture f;
  // No animation set exists under this id, so the waiting times are the ones used without clips.
  const auto e = body(f, "no_such_type", DyingEnemy{}, {0.0f, 0.18f, 0.0f});
  f.frames(150);  // 2.5 s
  ASSERT_TRUE(f.world().contains(e));
  EXPECT_EQ(f.world().get<DyingEnemy>(e)->phase, 2);
  EXPECT_EQ(f.transform(e).scale, glm::vec3(1.0f));
  // Brackets the end of the wait: still lying after 150 frames, shrinking by frame 152, about 2.53
  // s.
  f.frames(2);
  EXPECT_EQ(f.world().get<DyingEnemy>(e)->phase, 3);
  // A steady shrink would stand near half size here. The range from 0.6 to 0.9 accepts only a
  // curve that starts slowly.
  f.frames(27);  // about half of the shrink: fast at the end
  EXPECT_GT(f.transform(e).scale.y, 0.6f);
  EXPECT_LT(f.transform(e).scale.y, 0.9f);
  f.frames(30);
  EXPECT_FALSE(f.world().contains(e));
}

TEST(EnemyDying, AFallingBodyLandsWithoutALevelAtGroundLineHeight) {
  enemies_test::Fixture f;
  DyingEnemy falling;
  falling.phase = 1;
  falling.velocity = {2.2f, 1.2f, 0.0f};
  falling.spin = 0.2f;
  // Starts 2.2 above the height of 0.18 on which it must come to rest.
  const auto e = body(f, "no_such_type", falling, {0.0f, 2.38f, 0.0f});
  f.frames(40);
  ASSERT_TRUE(f.world().contains(e));
  EXPECT_EQ(f.world().get<DyingEnemy>(e)->phase, 2);
  // The body is put exactly on the ground height; the last falling step may not leave it a little
  // below.
  EXPECT_FLOAT_EQ(f.transform(e).translation.y, 0.18f);
  EXPECT_GT(f.transform(e).translation.x, 0.5f);
  // Only the heading is kept on the ground; without clips it waits 0.5 s + 0.5 s.
  const glm::vec3 up = f.transform(e).rotation * glm::vec3(0, 1, 0);
  // The fall tumbles the body. An up vector of (0, 1, 0) after landing shows that pitch and roll
  // are gone, whatever the heading.
  EXPECT_NEAR(up.y, 1.0f, 1e-5f);
  EXPECT_FLOAT_EQ(*f.world().get<DyingEnemy>(e)->clip, 1.0f);
}

TEST(EnemyDying, AFlyerWithoutALandClipWaitsHalfItsDeathClip) {
  enemies_test::Fixture f;
  // A real flyer is spawned first so that its animation set is built and its death clip loaded.
  // Without it, `sets.at` would throw.
  f.spawn(1, "bog_bat");
  f.frames(3);
  auto& sets = f.world().resource_mut<EnemyAnimations>()->sets;
  // Works on a copy, so the bog bat's own set keeps its landing clip. The stripped copy goes in
  // under a new id that the body below names.
  AnimationSet set = sets.at("bog_bat");
  set.land_node.reset();
  set.land_clip.reset();
  sets.emplace("bat_without_landing", set);
  DyingEnemy falling;
  falling.phase = 1;
  const auto e = body(f, "bat_without_landing", falling, {0.0f, 0.5f, 0.0f});
  f.frames(20);
  ASSERT_EQ(f.world().get<DyingEnemy>(e)->phase, 2);
  const auto* death = f.world().resource<engine::assets::Assets<engine::animation::AnimationClip>>()->get(set.death_clip);
  ASSERT_NE(death, nullptr);
  // The wait is half the death clip plus 0.5 s: a clip of 1.2 s would give 0.6 + 0.5 = 1.1 s.
  EXPECT_FLOAT_EQ(*f.world().get<DyingEnemy>(e)->clip, death->duration * 0.5f + 0.5f);
}

// The first point along z = 0 on the ground of `shape` that lies at `height`.
glm::vec3 ground_at(const kestrune::visuals::terrain::TerrainShape& shape, float height) {
  // True while the ground at `x` is still higher than asked. The walk goes outward from the centre
  // in steps of 0.05 until this turns false.
  const auto above = [&](float x) { return landing_height(&shape, x, 0.0f) > height; };
  float low = 0.0f, high = 0.0f;
  while (above(high) && high < 30.0f) high += 0.05f;
  // If `high` is still 0, the centre is already at or below the height and there is nothing to
  // bracket; at 30 the walk gave up. The failure is recorded, but the function goes on and still
  // returns a point.
  if (!(high > 0.0f && high < 30.0f)) ADD_FAILURE() << "no ground at height " << height;
  low = high - 0.05f;
  // Halving keeps `low` above the height and `high` at or below it. Forty rounds shrink the 0.05
  // step past float precision, so `high` ends at the crossing itself.
  for (int i = 0; i < 40; ++i) {
    const float mid = 0.5f * (low + high);
    (above(mid) ? low : high) = mid;
  }
  return {high, landing_height(&shape, high, 0.0f), 0.0f};
}

// Sums the four lists, so dust is noticed whichever list it goes to, and zero means that nothing
// was emitted.
std::size_t particles(const kestrune::visuals::vfx::Vfx& vfx) {
  return vfx.additive_particles.size() + vfx.blended_particles.size() + vfx.additive_sprites.size() +
         vfx.blended_sprites.size();
}

// A shot-down flyer over water, over low ground and over a chasm: landing below -0.82 swallows
// the body without dust; a body still falling below -3 goes before it lands.
TEST(EnemyDying, WaterAndChasmsSwallowFallingBodies) {
  using kestrune::visuals::terrain::TerrainShape;
  TerrainShape open;  // no cells: the field's rim falls away to hills and water
  TerrainShape chasm;
  chasm.width = chasm.depth = 3;
  chasm.half_width = chasm.half_depth = 1.5f;
  // No cell of the 3 by 3 field is path and all nine are blocked. With the relief below, that puts
  // the floor under the centre deeper than -8, as checked further down.
  chasm.path_mask.assign(9, 0);
  chasm.blocked_mask.assign(9, 1);
  chasm.blocked_relief = 2;
  enum class End { lands, swallowed, lost_in_the_fall };
  struct Case {
    const char* name;
    const TerrainShape* shape;
    glm::vec3 ground;
    float start;  // height the body falls from
    End end;
  };
  const Case cases[] = {
      {"low ground at -0.7", &open, ground_at(open, -0.7f), 0.8f, End::lands},
      {"water at -1", &open, ground_at(open, -1.0f), 0.5f, End::swallowed},
      {"a chasm", &chasm, {0.0f, landing_height(&chasm, 0.0f, 0.0f), 0.0f}, 0.5f, End::lost_in_the_fall},
  };
  // Checks the searched points first: the cases mean something only if one lies above the -0.82
  // limit and the next below it.
  EXPECT_NEAR(cases[0].ground.y, -0.7f, 1e-3f);
  EXPECT_NEAR(cases[1].ground.y, -1.0f, 1e-3f);
  EXPECT_LT(cases[2].ground.y, -8.0f);
  for (const Case& c : cases) {
    enemies_test::Fixture f;
    f.app.insert_resource(TerrainShape(*c.shape));
    f.frame();
    DyingEnemy falling;
    falling.phase = 1;
    const auto e = body(f, "no_such_type", falling, {c.ground.x, c.start, c.ground.z});
    float last_y = 0.0f;
    int frames = 0;
    bool landed = false;
    // Ends with the frame that lands or removes the body, and gives up after 200 frames. Dust is
    // thus counted at once, before it could fade.
    for (; frames < 200 && f.world().contains(e) && !landed; ++frames) {
      // Read before the frame runs, because a removed body can't be asked. After the loop this is
      // the last height at which the body was still there.
      last_y = f.transform(e).translation.y;
      f.frame();
      landed = f.world().contains(e) && f.world().get<DyingEnemy>(e)->phase == 2;
    }
    const std::size_t dust = particles(*f.world().resource<kestrune::visuals::vfx::Vfx>());
    switch (c.end) {
      case End::lands:
        EXPECT_TRUE(landed) << c.name;
        EXPECT_FLOAT_EQ(f.transform(e).translation.y, c.ground.y) << c.name;
        EXPECT_GT(dust, 0u) << c.name << ": landing dust";
        break;
      case End::swallowed:
        EXPECT_FALSE(f.world().contains(e)) << c.name;
        EXPECT_LT(last_y - c.ground.y, 0.5f) << c.name << ": gone as it reached the water";
        EXPECT_EQ(dust, 0u) << c.name;
        break;
      case End::lost_in_the_fall:
        EXPECT_FALSE(f.world().contains(e)) << c.name;
        // A body goes in the same frame that takes it under -3, so the last height seen before
        // that frame has not crossed the limit.
        EXPECT_GE(last_y, -3.0f) << c.name;
        EXPECT_GT(last_y, -3.5f) << c.name << ": gone just below -3, far above the floor";
        EXPECT_EQ(dust, 0u) << c.name;
        break;
    }
  }
}

TEST(EnemyDying, APausedFrameHoldsEveryBody) {
  enemies_test::Fixture f;
  DyingEnemy falling;
  falling.phase = 1;
  const auto e = body(f, "no_such_type", falling, {0.0f, 2.0f, 0.0f});
  // One ordinary frame runs first, so the body is already in its fall when time stops.
  f.frame();
  // Frames go on running, but each now advances the clock by zero. The position must then stay
  // exactly equal, without any tolerance.
  f.app.insert_resource(engine::time::TimeUpdateStrategy::manual_duration(engine::time::seconds(0.0)));
  const glm::vec3 at = f.transform(e).translation;
  f.frames(10);
  EXPECT_EQ(f.transform(e).translation, at);
}

}  // namespace
