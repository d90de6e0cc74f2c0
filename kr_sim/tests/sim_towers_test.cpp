/*
 * Drives the tower side of the simulation in fixed steps and checks buffs, aiming, shots, beams,
 * splash and pools. Each test describes a small level with a Builder, turns it into a Sim, sets
 * down towers, enemies or pools, then advances time with tick(dt) or run and reads the result from
 * the Sim's fields or from drained events. Towers and enemies draw ids from one counter, so
 * expected ids depend on the order of the place and spawn calls. Draining empties the event list,
 * which lets a test count only what happened since the last drain.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <ios>

#include "kr_sim/sim/rng.hpp"
#include "sim_fixture.hpp"

namespace {

using namespace sim_test;
using kr_sim::config::AttackKind;
using kr_sim::config::ModifierKind;
using kr_sim::config::Special;
using kr_sim::sim::TargetMode;
namespace cmd = kr_sim::sim::command;
namespace ev = kr_sim::sim::event;

// Standing enemies on the row-5 path (world z = 0.5, x = distance - 4.5) and one open wave.
Builder field() {
  // The post is enemy type 0 with speed 0, so further enemies a test adds start at type 1. The
  // wave keeps the level from being won at once, and as no test here calls it, the only enemies
  // are those a test spawns by hand.
  Builder b;
  b.enemy("post", 100.0f, 0.0f);
  b.wave({group("post", 1, 1000.0f)});
  return b;
}

// Support holds the damage, range and fire rate factors in that order, and the best of each is
// taken separately: the gun gets 1.5 damage from one banner, 1.1 range and 1.3 fire rate from the
// other. Shrine and range modifiers then multiply on top, so its range factor is 1.1 x 1.1 x 0.8 x
// 0.9 = 0.8712.
TEST(SimTowers, StrongestSupportWinsAndShrinesAndRangeModifiersMultiply) {
  Builder b = field();
  b.tower("gun", 10, 3.0f);
  b.tower("banner_a", 10, 5.0f).attack.value = AttackKind::Support{1.2f, 1.1f, 1.3f};
  b.tower("banner_b", 10, 5.0f).attack.value = AttackKind::Support{1.5f, 1.0f, 1.0f};
  b.level().map.shrines = {{2, 2}};
  b.level().modifiers.push_back(modifier(ModifierKind{ModifierKind::Shrines{1.25f, 1.1f}}));
  b.level().modifiers.push_back(modifier(ModifierKind{ModifierKind::TowerRange{0.8f}}));
  b.level().modifiers.push_back(modifier(ModifierKind{ModifierKind::TowerRange{0.9f}}));
  Sim s = b.make();
  const std::uint32_t gun = *place(s, 0, 2, 2).id();
  const std::uint32_t a = *place(s, 1, 2, 3).id();
  const std::uint32_t c = *place(s, 2, 3, 2).id();
  s.tick(dt);
  const auto& g = *s.tower(gun);
  EXPECT_FLOAT_EQ(g.damage_mult, 1.5f * 1.25f);
  EXPECT_FLOAT_EQ(g.fire_rate_mult, 1.3f);
  EXPECT_FLOAT_EQ(g.range_mult, 1.1f * 1.1f * 0.8f * 0.9f);
  EXPECT_FLOAT_EQ(s.tower(a)->damage_mult, 1.5f);  // only the other banner reaches it
  EXPECT_FLOAT_EQ(s.tower(c)->damage_mult, 1.2f);

  // Index 2 is banner_b, so the gun falls back to banner_a: 1.2 x 1.25 = 1.5.
  s.towers[2].disabled_timer = 1.0f;  // a disabled support buffs nobody
  s.tick(dt);
  EXPECT_FLOAT_EQ(s.tower(gun)->damage_mult, 1.2f * 1.25f);

  // The aura radius shrinks with the range modifiers too: 5 x 0.72 = 3.6 does not reach 4.
  Builder far = field();
  far.tower("gun", 10, 3.0f);
  far.tower("banner", 10, 5.0f).attack.value = AttackKind::Support{2.0f, 1.0f, 1.0f};
  far.level().modifiers.push_back(modifier(ModifierKind{ModifierKind::TowerRange{0.72f}}));
  Sim f = far.make();
  place(f, 0, 1, 1);
  place(f, 1, 5, 1);
  f.tick(dt);
  EXPECT_EQ(f.towers[0].damage_mult, 1.0f);
}

TEST(SimTowers, TargetModesAndTheirTies) {
  Builder b = field();
  b.level().map.extra_paths = {{{0, 7}, {9, 7}}};
  b.tower("gun", 10, 20.0f, 0.001f);
  Sim s = b.make();
  const std::uint32_t t = *place(s, 0, 8, 2).id();  // world (3.5, -2.5)
  s.spawn_enemy(0, 0, 0, 1.0f);
  s.spawn_enemy(0, 0, 1, 3.0f);  // furthest, on the other path
  s.spawn_enemy(0, 0, 0, 7.0f);
  s.enemies[0].health = 120.0f;
  s.enemies[1].distance = 7.0f;  // equal to the third: the later enemy wins for First
  s.tick(dt);
  EXPECT_EQ(s.tower(t)->target, 4u);  // the tower took id 1
  s.apply(cmd::SetTargetMode{t, TargetMode::Strongest});
  s.tick(dt);
  EXPECT_EQ(s.tower(t)->target, 2u);
  s.apply(cmd::SetTargetMode{t, TargetMode::Closest});
  s.tick(dt);
  EXPECT_EQ(s.tower(t)->target, 4u);
}

// The gun finds no target at first although both enemies stand in its range: one is burrowed, the
// other flies. Ids run gun 1, mole 2, bird 3, eye 4, flak 5.
TEST(SimTowers, HiddenAndFlyingEnemiesNeedTheRightTower) {
  Builder b = field();
  b.enemy("mole", 100.0f, 0.0f).burrow = kr_sim::config::Burrow{0.0f, 1.0f};
  b.enemy("bird", 100.0f, 0.0f).is_flying = true;
  b.tower("gun", 10, 3.0f);
  b.tower("eye", 10, 3.0f).specials = {{Special::Reveal{}}};
  b.tower("flak", 10, 3.0f).can_target_flying = true;
  Sim s = b.make();
  const std::uint32_t gun = *place(s, 0, 4, 4).id();
  s.spawn_enemy(1, 0, 0, 4.5f);
  s.spawn_enemy(2, 0, 0, 4.5f);
  s.tick(dt);
  EXPECT_FALSE(s.tower(gun)->target.has_value());
  const std::uint32_t eye = *place(s, 1, 5, 4).id();
  const std::uint32_t flak = *place(s, 2, 3, 4).id();
  // One step is enough for the gun to aim at the mole, so revealing has to take effect before
  // towers choose their targets within the same step.
  s.tick(dt);
  EXPECT_TRUE(s.enemies[0].is_revealed);
  EXPECT_EQ(s.tower(gun)->target, 2u);
  EXPECT_EQ(s.tower(eye)->target, 2u);
  EXPECT_EQ(s.tower(flak)->target, 3u);  // the later enemy on an equal distance
}

// A rate of zero has no finite interval, so the cooldown is held at 100 s. The 600 steps are 10 s,
// far short of a second shot.
TEST(SimTowers, ZeroFireRateFiresOnceThenEveryHundredSeconds) {
  Builder b = field();
  b.tower("slow", 10, 5.0f, 0.0f, 1.0f);
  Sim s = b.make();
  place(s, 0, 4, 4);
  s.spawn_enemy(0, 0, 0, 4.5f);
  s.tick(dt);
  EXPECT_EQ(only<ev::ProjectileLaunched>(s.drain_events()).size(), 1u);
  EXPECT_FLOAT_EQ(s.towers[0].cooldown, 100.0f);
  run(s, 600);
  EXPECT_TRUE(only<ev::ProjectileLaunched>(s.drain_events()).empty());
}

// Time left over when the cooldown ends is not carried into the next one. With carrying, the shots
// would average 8.57 steps apart and the fourth would come at step 27 instead of 28.
TEST(SimTowers, FiringCadenceIsAWholeNumberOfSteps) {
  Builder b = field();
  b.tower("gun", 10, 5.0f, 7.0f, 0.1f);  // 1/7 s is 8.57 steps: every 9th step
  Sim s = b.make();
  place(s, 0, 4, 4);
  s.spawn_enemy(0, 0, 0, 4.5f);
  std::vector<int> shots;
  for (int step = 1; step <= 30; ++step) {
    s.tick(dt);
    if (!only<ev::ProjectileLaunched>(s.drain_events()).empty()) shots.push_back(step);
  }
  EXPECT_EQ(shots, (std::vector<int>{1, 10, 19, 28}));
}

// The ramp starts at 1.0 and grows by 0.5 a second up to 2.0: 60 steps give 1.5, and 130 steps
// would give about 2.08 without the cap.
TEST(SimTowers, BeamRampsOnOneTargetAndRestartsOnASwitch) {
  Builder b = field();
  b.tower("beam", 10, 5.0f, 1.0f, 10.0f).attack.value = AttackKind::Beam{0.5f, 2.0f};
  Sim s = b.make();
  place(s, 0, 4, 4);
  s.spawn_enemy(0, 0, 0, 4.5f);
  s.enemies[0].health = 1.0e6f;
  run(s, 60);
  EXPECT_NEAR(s.towers[0].beam_ramp, 1.5f, 1e-4f);
  run(s, 70);
  EXPECT_EQ(s.towers[0].beam_ramp, 2.0f);
  const auto reports = only<ev::EnemyDamaged>(s.drain_events());
  EXPECT_EQ(reports.size(), 4u);  // every 0.5 s
  // A report is the current damage rate times half a second, 10 x 2.0 x 0.5 = 10. It is not the
  // sum of the steps since the last report, which would be smaller because the ramp was still
  // rising.
  EXPECT_FLOAT_EQ(reports.back().amount, 10.0f * 2.0f * 0.5f);
  s.spawn_enemy(0, 0, 0, 4.6f);  // further along: First switches to it
  s.tick(dt);
  // The switch resets the ramp to 1.0 and the same step already adds its own growth, hence one dt
  // of ramp.
  EXPECT_FLOAT_EQ(s.towers[0].beam_ramp, 1.0f + 0.5f * dt);
}

// Split{2} adds two targets to the main one. The enemies get ids 2 to 5 in spawn order, so the one
// at 8.0 is id 3. The enemy at 1.0 is also in range but is left unhurt, as the two extra places go
// to those nearest the target.
TEST(SimTowers, SplitBeamStrikesTheTargetAndItsNearestNeighbours) {
  Builder b = field();
  b.tower("beam", 10, 9.0f, 1.0f, 10.0f).attack.value = AttackKind::Beam{0.0f, 1.0f};
  b.cfg.towers[0].specials = {{Special::Split{2}}};
  Sim s = b.make();
  place(s, 0, 4, 4);
  for (float d : {1.0f, 8.0f, 6.0f, 7.5f}) s.spawn_enemy(0, 0, 0, d);
  s.tick(dt);
  EXPECT_EQ(s.towers[0].beam_targets, (std::vector<std::uint32_t>{3, 5, 4}));  // 8.0, then 7.5, 6.0
  EXPECT_EQ(s.enemies[0].health, 100.0f);
  EXPECT_FLOAT_EQ(s.enemies[1].health, 100.0f - 10.0f * dt);
}

// Every draw moves the shared generator state, so a needless one would change all later random
// results. With evasion 0 the state must stay as it was; with 0.9 it must move by exactly one
// draw.
TEST(SimTowers, EvasionDrawsOnlyWhenTheTargetCanEvade) {
  for (float evasion : {0.0f, 0.9f}) {
    Builder b = field();
    b.cfg.enemies[0].evasion = evasion;
    b.tower("gun", 10, 5.0f, 1.0f, 10.0f);
    Sim s = b.make();
    place(s, 0, 4, 4);
    s.spawn_enemy(0, 0, 0, 4.5f);
    std::uint64_t rng = s.rng_state;
    s.tick(dt);
    const auto events = s.drain_events();
    if (evasion == 0.0f) {
      EXPECT_EQ(s.rng_state, rng);
      EXPECT_EQ(only<ev::EnemyDamaged>(events).size(), 1u);
    } else {
      // next advances the local copy just as the simulation should have advanced its own state, so
      // r is the number the shot was tested against. The shot is evaded when evasion is greater
      // than r.
      const float r = kr_sim::sim::SimRng::next(rng);
      EXPECT_EQ(s.rng_state, rng);
      EXPECT_EQ(only<ev::AttackEvaded>(events).size(), evasion > r ? 1u : 0u);
      EXPECT_EQ(only<ev::EnemyDamaged>(events).size(), evasion > r ? 0u : 1u);
    }
  }
}

// Chain{2, 0.5, 3.0} allows two jumps of up to 3 units, each with half the damage of the one
// before. Every jump is measured from the last enemy hit: 6.0 to 5.0, then 5.0 to 4.5. The enemy
// at 9.0 cannot be the first target, being about 5.1 from a tower with range 5.
TEST(SimTowers, ChainJumpsToTheNearestWithFalloff) {
  Builder b = field();
  b.tower("zap", 10, 5.0f, 1.0f, 100.0f).specials = {{Special::Chain{2, 0.5f, 3.0f}}};
  // The health has to exceed the 100 of the first hit so that the struck enemies survive.
  b.cfg.enemies[0].health = 1000.0f;
  Sim s = b.make();
  place(s, 0, 4, 4);
  for (float d : {4.5f, 6.0f, 5.0f, 9.0f}) s.spawn_enemy(0, 0, 0, d);
  s.tick(dt);
  const auto events = s.drain_events();
  const auto hits = only<ev::EnemyDamaged>(events);
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_EQ(hits[0].enemy, 3u);  // First: furthest in range is the one at 6.0
  EXPECT_EQ(hits[1].enemy, 4u);  // nearest to it
  EXPECT_EQ(hits[2].enemy, 2u);
  EXPECT_FLOAT_EQ(hits[0].amount, 100.0f);
  EXPECT_FLOAT_EQ(hits[1].amount, 50.0f);
  EXPECT_FLOAT_EQ(hits[2].amount, 25.0f);
  EXPECT_EQ(only<ev::ChainJump>(events).size(), 2u);
}

// Splash damage falls linearly with distance but not below 30 percent: at 0.5 of 2.0 it is 1 -
// 0.25 = 75 percent, while at 1.6 the 20 percent left is raised to 30.
TEST(SimTowers, SplashFallsOffToThirtyPercentAndProjectilesReachTheLastPoint) {
  Builder b = field();
  b.tower("mortar", 10, 5.0f, 1.0f, 100.0f).splash_radius = 2.0f;
  b.cfg.towers[0].projectile_speed = 1.0f;
  b.cfg.enemies[0].health = 1000.0f;
  Sim s = b.make();
  place(s, 0, 4, 4);             // world (-0.5, -0.5), 1 from the path
  s.spawn_enemy(0, 0, 0, 4.0f);  // straight below the tower
  s.tick(dt);
  s.enemies[0].health = 0.0f;    // dies before the shell lands
  s.spawn_enemy(0, 0, 0, 5.6f);  // 1.6 from the impact point: 80 % of the radius
  s.spawn_enemy(0, 0, 0, 4.5f);  // 0.5 away: 25 %
  // The shell needs about 60 steps for its one unit of flight, so 70 steps cover the landing. A
  // second shell leaves after a second but has almost 1.9 units to go, so just one hit is
  // reported.
  run(s, 70);
  const auto events = s.drain_events();
  const auto hits = only<ev::ProjectileHit>(events);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].position, (kr_sim::grid::Vec2{-0.5f, 0.5f}));
  const auto damaged = only<ev::EnemyDamaged>(events);
  ASSERT_EQ(damaged.size(), 2u);
  EXPECT_FLOAT_EQ(damaged[0].amount, 30.0f);
  EXPECT_FLOAT_EQ(damaged[1].amount, 75.0f);
  EXPECT_TRUE(damaged[0].area);
}

// Checks that a pool hurts in the step that removes it too, by comparing the health lost with the
// number of steps it took to vanish.
TEST(SimTowers, PoolsHurtEveryStepIncludingTheLastAndAreCapped) {
  Builder b = field();
  b.tower("acid", 10, 5.0f, 1.0f, 10.0f).specials = {{Special::Pool{1.0f, 1.0f, 0.5f}}};
  b.cfg.enemies[0].health = 1000.0f;
  Sim s = b.make();
  place(s, 0, 4, 4);
  s.spawn_enemy(0, 0, 0, 4.0f);
  s.tick(dt);
  ASSERT_EQ(s.pools.size(), 1u);
  const float after_hit = s.enemies[0].health;
  // Holds back further shots, so that the loop ends and the health lost from here on comes from
  // the pool alone.
  s.towers[0].cooldown = 1000.0f;
  int steps = 0;
  while (!s.pools.empty()) {
    s.tick(dt);
    ++steps;
  }
  int expected = 0;
  // Starts one dt down because the pool already aged in the step that created it. Subtracting in a
  // loop repeats the float rounding of the simulation, which a plain division would not.
  for (float left = 0.5f - dt; left > 0.0f; left -= dt) ++expected;
  EXPECT_EQ(steps, expected);
  EXPECT_NEAR(after_hit - s.enemies[0].health, 10.0f * dt * static_cast<float>(steps), 1e-3f);

  // The placed tower has its own specials, so they can be swapped in mid-run. At 100 s no pool
  // expires during the 41 steps, and the enemy's 1000 health outlasts the 41 hits of 10 and the
  // pools' damage.
  s.towers[0].specials = {{Special::Pool{1.0f, 1.0f, 100.0f}}};
  for (int i = 0; i < 41; ++i) {
    s.towers[0].cooldown = 0.0f;
    s.tick(dt);
  }
  EXPECT_EQ(s.pools.size(), Sim::max_pools);
}

// Overlapping pools add up: the enemy at 4.2 lies in both and takes 60 + 120 = 180 a second. The
// flying one at 4.0 also lies in both and takes nothing.
TEST(SimTowers, PoolsHurtOnlyLivingGroundEnemiesInReachOfEach) {
  Builder b = field();
  b.cfg.enemies[0].health = 1000.0f;
  Sim s = b.make();
  // Pool 1 (x 0.5) reaches distances 4.0 to 6.0, pool 2 (x -1) 2.5 to 4.5.
  struct Case {
    float distance;
    bool flying, dead;
    float dps;  // the pools' hurt a second
  } cases[] = {{5.0f, false, false, 60.0f}, {4.0f, true, false, 0.0f},     {4.5f, false, true, 0.0f},
               {3.0f, false, false, 120.0f}, {7.0f, false, false, 0.0f},   {4.2f, false, false, 180.0f}};
  for (const Case& c : cases) {
    const std::size_t i = spawn(s, 0, c.distance);
    s.enemies[i].is_flying = c.flying;
    if (c.dead) s.enemies[i].health = 0.0f;
  }
  s.pools.push_back({.id = 900, .position = {0.5f, 0.5f}, .radius = 1.0f, .remaining = 5.0f, .duration = 5.0f,
                     .dps = 60.0f, .shred = std::nullopt, .contagious = false});
  s.pools.push_back({.id = 901, .position = {-1.0f, 0.5f}, .radius = 1.0f, .remaining = 5.0f, .duration = 5.0f,
                     .dps = 120.0f, .shred = std::nullopt, .contagious = false});
  // The dead enemy is removed during the step, which shifts the list indexes. Ids were given out
  // one after another, so first + i still finds each case.
  const std::uint32_t first = s.enemies[0].id;
  s.tick(dt);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    const kr_sim::sim::SimEnemy* e = s.enemy(first + static_cast<std::uint32_t>(i));
    if (cases[i].dead) {
      EXPECT_EQ(e, nullptr);
      continue;
    }
    ASSERT_NE(e, nullptr);
    EXPECT_NEAR(1000.0f - e->health, cases[i].dps * dt, 1e-3f);
  }
}

TEST(SimTowers, APoolAddsItsHitsToTheTowerTotalInListOrder) {
  // Each enemy's health is less than one hit, so it counts its health. Float addition is not
  // associative: 1 + tiny + tiny stays 1, while tiny + tiny + 1 is the next float above 1.
  const float tiny = std::ldexp(1.0f, -24);
  struct Standing {
    float distance;  // x = distance - 4.5, one place bucket each
    float health;
  };
  // The place look-up meets them by x, nearest the start first: some lists run that way, some not.
  struct Case {
    const char* name;
    std::array<Standing, 3> enemies;  // in list order
  } cases[] = {
      {"big first, farthest first", {{{7.0f, 1.0f}, {4.5f, tiny}, {2.0f, tiny}}}},
      {"big last, nearest first", {{{2.0f, tiny}, {4.5f, tiny}, {7.0f, 1.0f}}}},
      {"big first, nearest first", {{{2.0f, 1.0f}, {7.0f, tiny}, {4.5f, tiny}}}},
      {"big last, farthest first", {{{7.0f, tiny}, {2.0f, tiny}, {4.5f, 1.0f}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Builder b = field();
    b.tower("acid");
    Sim s = b.make();
    float in_order = 0.0f;
    float reversed = 0.0f;
    for (const Standing& e : c.enemies) s.enemies[spawn(s, 0, e.distance)].health = e.health;
    for (const Standing& e : c.enemies) in_order += e.health;
    for (auto e = c.enemies.rbegin(); e != c.enemies.rend(); ++e) reversed += e->health;
    ASSERT_NE(in_order, reversed) << "the fixture must tell the orders apart";
    // The hit is 120 x dt = 2 health a step, more than any enemy has, and radius 3.5 covers x from
    // -2.5 to 2.5. The pool names tower type 0 as its source, and no tower is placed, so the total
    // holds pool damage alone.
    s.pools.push_back({.id = 900, .position = {0.0f, 0.5f}, .tower_type = 0, .radius = 3.5f,
                       .remaining = 5.0f, .duration = 5.0f, .dps = 120.0f, .shred = std::nullopt,
                       .contagious = false});
    s.tick(dt);
    // The comparison has to be exact, since the two orders differ by a single float step. Hexfloat
    // makes that difference visible in a failure message.
    EXPECT_EQ(s.stats.tower_damage[0], in_order)
        << std::hexfloat << s.stats.tower_damage[0] << " against " << in_order;
  }
}

// With speed 0 the shot could never cover the distance, so it must land in the step that fires it
// and leave the projectile list empty.
TEST(SimTowers, AProjectileThatCannotMoveArrivesAtOnce) {
  Builder b = field();
  b.tower("dud", 10, 5.0f, 1.0f, 10.0f).projectile_speed = 0.0f;
  Sim s = b.make();
  place(s, 0, 4, 4);
  s.spawn_enemy(0, 0, 0, 4.5f);
  s.tick(dt);
  EXPECT_TRUE(s.projectiles.empty());
  EXPECT_EQ(s.enemies[0].health, 90.0f);
}

}  // namespace

namespace {

// The two enemies match in distance and health, so only the tie rule decides. Replays depend on
// such rules staying fixed, so a change in comparison or list order shows up here.
TEST(SimTowers, EqualKeysGoToTheLaterEnemyExceptForClosest) {
  struct Case {
    TargetMode mode;
    std::size_t chosen;  // index of the two standing side by side
  };
  for (const Case c : {Case{TargetMode::First, 1}, Case{TargetMode::Closest, 0}, Case{TargetMode::Strongest, 1}}) {
    Builder b = field();
    b.tower("gun", 10, 5.0f, 0.001f);
    Sim s = b.make();
    const std::uint32_t t = *place(s, 0, 4, 4).id();
    s.apply(cmd::SetTargetMode{t, c.mode});
    spawn(s, 0, 4.0f);
    spawn(s, 0, 4.0f);  // same place, same health
    s.tick(dt);
    EXPECT_EQ(s.tower(t)->target, s.enemies[c.chosen].id) << static_cast<int>(c.mode);
  }
}

// With range 2.5 the mole at 3.64 is out of reach, and with the factor 2 the reach is 5.0. Using
// the unmodified range for revealing would fail the second round.
TEST(SimTowers, RevealReachesTheEffectiveRange) {
  for (const float mult : {1.0f, 2.0f}) {
    Builder b = field();
    b.enemy("mole", 100.0f, 0.0f).burrow = kr_sim::config::Burrow{0.0f, 1.0f};
    b.tower("seer", 10, 2.5f, 0.001f).specials = {{Special::Reveal{}}};
    b.level().modifiers.push_back(modifier(ModifierKind{ModifierKind::TowerRange{mult}}));
    Sim s = b.make();
    ASSERT_TRUE(place(s, 0, 8, 5 - 1).is_ok());  // world (3.5, -0.5)
    spawn(s, 1, 4.5f);                           // world (0, 0.5): 3.64 away
    run(s, 2);
    EXPECT_EQ(s.enemies[0].is_revealed, mult > 1.0f) << mult;
  }
}

TEST(SimTowers, ADisabledTowerNeitherAimsNorFires) {
  Builder b = field();
  b.tower("gun");
  Sim s = b.make();
  ASSERT_TRUE(place(s, 0, 4, 4).is_ok());
  spawn(s, 0, 4.0f);
  s.towers[0].disabled_timer = 0.5f;
  // Half a second is 30 steps. Stopping at 29 leaves room for float rounding, and the two steps
  // afterwards cover the end of the timer and the first shot.
  for (int i = 0; i < 29; ++i) {
    s.tick(dt);
    EXPECT_FALSE(s.towers[0].target.has_value()) << i;
  }
  EXPECT_TRUE(only<ev::ProjectileLaunched>(s.drain_events()).empty());
  run(s, 2);
  EXPECT_EQ(only<ev::ProjectileLaunched>(s.drain_events()).size(), 1u);
}

// Shrine modifiers replace each other, unlike TowerRange modifiers, which multiply. Multiplying
// the two active ones would give 1.5 x 2.0 = 3.0 damage instead of 2.0.
TEST(SimTowers, TheLastActiveShrinesModifierWins) {
  Builder b = field();
  b.tower("gun");
  b.level().map.shrines = {{4, 4}};
  b.level().modifiers.push_back(modifier(ModifierKind{ModifierKind::Shrines{1.5f, 1.2f}}));
  b.level().modifiers.push_back(modifier(ModifierKind{ModifierKind::Shrines{2.0f, 1.1f}}));
  b.level().modifiers.push_back(modifier(ModifierKind{ModifierKind::Shrines{3.0f, 3.0f}}, {4}));  // inactive
  Sim s = b.make();
  ASSERT_TRUE(place(s, 0, 4, 4).is_ok());
  s.tick(dt);
  EXPECT_EQ(s.towers[0].damage_mult, 2.0f);
  EXPECT_EQ(s.towers[0].range_mult, 1.1f);
}

// The war horn doubles the fire rate, which a beam turns into damage: 60 x 2 = 120 a second, or 2
// health a step. The report covers half a second of that, 120 x 0.5 = 60. Hitting with the beam is
// enough to leave the death blast mark, the enemy need not die.
TEST(SimTowers, BeamDamageAndReportsCountTheFireRateFactorAndMarkForDeathBlasts) {
  Builder b = field();
  auto& beam = b.tower("beam", 10, 3.0f, 1.0f, 60.0f);
  beam.attack = {AttackKind::Beam{0.0f, 1.0f}};
  beam.specials = {{Special::DeathBlast{2.0f, 0.5f}}};
  Sim s = b.make();
  ASSERT_TRUE(place(s, 0, 4, 4).is_ok());
  spawn(s, 0, 4.0f);
  s.enemies[0].health = s.enemies[0].max_health = 1000.0f;
  s.war_horn_mult = 2.0f;
  s.war_horn_timer = 100.0f;
  s.tick(dt);
  EXPECT_EQ(s.enemies[0].health, 1000.0f - 60.0f * 1.0f * 2.0f * 1.0f * dt);
  ASSERT_TRUE(s.enemies[0].death_blast_mark.has_value());
  EXPECT_EQ(s.enemies[0].death_blast_mark->radius, 2.0f);
  s.drain_events();
  run(s, 30);
  const auto reports = only<ev::EnemyDamaged>(s.drain_events());
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].amount, 60.0f);
}

}  // namespace
