/*
 * Checks what enemies do during a step: walking, healing, shielding, spawning, disabling towers,
 * changing phase and wearing down barricades, along with the abilities and level modifiers that
 * act on them. Tests place enemies at a chosen distance along the path, force the fields that
 * matter and run one or more steps of a sixtieth of a second. Statuses and phases are settled
 * before movement in the same step, so many expected distances already include one step at the new
 * speed. Where exact equality is asked for, the expected value is built with the same float
 * operations as the simulation.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "sim_fixture.hpp"

namespace {

using namespace sim_test;
using kr_sim::config::AbilityEffect;
using kr_sim::config::ModifierKind;
namespace cmd = kr_sim::sim::command;
namespace ev = kr_sim::sim::event;

// A level with a 19-unit straight path along row 5 and one open wave so the run stays open.
Builder long_road() {
  Builder b;
  b.level().map.grid_width = 20;
  b.level().map.waypoints = {{0, 5}, {19, 5}};
  b.enemy("walker", 100.0f, 2.0f);
  b.wave({group("walker", 1, 1000.0f)});
  return b;
}

// The factors multiply: 2 x (1 - 0.4) x 0.5 = 0.6 units per second, and with the drummer's haste
// 0.6 x 1.5 = 0.9. The haste counts in the very step after the drummer appears.
TEST(SimEnemies, SpeedCombinesBlizzardSlowAndHaste) {
  Builder b = long_road();
  b.enemy("drummer", 100.0f, 0.0f).haste_aura = kr_sim::config::HasteAura{5.0f, 1.5f};
  Sim s = b.make();
  const std::size_t i = spawn(s, 0, 1.0f);
  s.enemies[i].slow_amount = 0.4f;
  s.enemies[i].slow_timer = 3.0f;
  s.blizzard_slow = 0.5f;
  s.blizzard_timer = 10.0f;
  s.tick(dt);
  EXPECT_NEAR(s.enemies[i].distance - 1.0f, 0.6f * dt, 1e-6f);
  spawn(s, 1, 1.0f);
  const float before = s.enemies[i].distance;
  s.tick(dt);
  EXPECT_NEAR(s.enemies[i].distance - before, 0.9f * dt, 1e-6f);
  EXPECT_EQ(s.enemies[1].haste_mult, 1.0f);  // an aura does not haste its source
}

// With 0.01 left to walk and a slowed speed of 1, a single step would carry the enemy over the
// end; only the stun keeps it there.
TEST(SimEnemies, StunHoldsInPlaceEvenAtTheEndWhileTheSlowRunsOut) {
  Builder b = long_road();
  Sim s = b.make();
  const std::size_t i = spawn(s, 0, 18.99f);
  s.enemies[i].stun_timer = 0.5f;
  s.enemies[i].slow_amount = 0.5f;
  s.enemies[i].slow_timer = 0.25f;
  // Twenty steps are a third of a second: the slow of 0.25 has run out, the stun of 0.5 has not.
  // Twenty more outlast the stun, and the leak takes one of the 20 lives.
  run(s, 20);
  ASSERT_EQ(s.enemies.size(), 1u);
  EXPECT_EQ(s.enemies[i].distance, 18.99f);
  EXPECT_LT(s.enemies[i].slow_timer, 0.0f);
  run(s, 20);
  EXPECT_TRUE(s.enemies.empty());
  EXPECT_EQ(s.lives, 19);
}

TEST(SimEnemies, LeaksCostLivesAndAreCounted) {
  Builder b = long_road();
  b.cfg.enemies[0].damage_to_base = 3;
  Sim s = b.make();
  // Lives lost are booked per wave, so a wave must have been called before wave_lives_lost[0] can
  // count the leak.
  s.apply(cmd::CallNextWave{});
  s.spawn_enemy(0, 0, 0, 18.99f);
  s.tick(dt);
  EXPECT_EQ(s.lives, 17);
  EXPECT_EQ(s.stats.leaked[0], 1u);
  EXPECT_EQ(s.stats.wave_lives_lost[0], 3);
  const auto leaks = only<ev::EnemyLeaked>(s.drain_events());
  ASSERT_EQ(leaks.size(), 1u);
  EXPECT_EQ(leaks[0].damage, 3);
  EXPECT_TRUE(only<ev::EnemyKilled>(s.drain_events()).empty());
}

// A wall is stored by its distance along the path. Enemies halt 0.85 before it, so the walls at 10
// and 15 give stops at 9.15 and 14.15.
TEST(SimEnemies, BarricadesStopEnemiesShortAndWearDown) {
  Builder b = long_road();
  b.ability("wall", {AbilityEffect::Barricade{10.0f, 100.0f}}, 0.0f);
  Sim s = b.make();
  // World x has its origin in the middle of the 20-cell grid and the path starts at a cell centre:
  // -10 + 0.5 + 10 = 0.5. The casts are aimed off the path in z and must snap to it.
  const float world_x = -10.0f + 0.5f + 10.0f;  // 10 units along the path at row 5
  ASSERT_TRUE(s.apply(cmd::CastAbility{0, {world_x, 3.0f}}).is_ok());
  ASSERT_EQ(s.barricades.size(), 1u);
  EXPECT_FLOAT_EQ(s.barricades[0].distance, 10.0f);
  s.tick(dt);  // the cooldown of 0 lets a second wall go up at 15
  ASSERT_TRUE(s.apply(cmd::CastAbility{0, {world_x + 5.0f, 0.5f}}).is_ok());
  // The second wall gets far more health so that it is still standing at the final check.
  s.barricades[1].health = 1000.0f;
  const std::size_t i = spawn(s, 0, 9.0f);
  // Ten steps at speed 2 would reach 9.33, past the stopping point, so the wall must already be
  // holding the enemy.
  run(s, 10);
  EXPECT_FLOAT_EQ(s.enemies[i].distance, 9.15f);
  // 25 health per second per life: 10 health last 0.4 s.
  run(s, 30);
  EXPECT_EQ(s.barricades.size(), 1u);
  const auto broken = only<ev::BarricadeBroken>(s.drain_events());
  ASSERT_EQ(broken.size(), 1u);
  run(s, 60 * 3);
  EXPECT_FLOAT_EQ(s.enemies[i].distance, 14.15f);
}

// At 40 of 100 health the boss is below both 0.75 and 0.5, so one step must enter both phases, in
// order. Phases are reported from 1, since 0 stands for none entered.
TEST(SimEnemies, BossEntersEveryPhaseItFellBelowInOneStep) {
  Builder b = long_road();
  kr_sim::config::BossConfig boss;
  boss.phases.push_back({0.75f, 1.5f, 0.0f, std::nullopt});
  boss.phases.push_back({0.5f, 1.0f, 0.2f, kr_sim::config::DeathSpawn{"walker", 2}});
  b.enemy("boss", 100.0f, 1.0f).boss = boss;
  Sim s = b.make();
  const std::size_t i = spawn(s, 1, 5.0f);
  s.enemies[i].health = 40.0f;
  s.drain_events();
  s.tick(dt);
  const auto events = s.drain_events();
  const auto phases = only<ev::BossPhaseEntered>(events);
  ASSERT_EQ(phases.size(), 2u);
  EXPECT_EQ(phases[0].phase, 1u);
  EXPECT_EQ(phases[1].phase, 2u);
  // The second phase grants a shield of 0.2 x 100 = 20.
  EXPECT_FLOAT_EQ(s.enemies[i].shield, 20.0f);
  ASSERT_EQ(s.enemies.size(), 3u);
  // The children start 0.4 and 0.8 behind the boss and already walk in the step that created them.
  EXPECT_FLOAT_EQ(s.enemies[1].distance, 4.6f + 2.0f * dt);
  EXPECT_FLOAT_EQ(s.enemies[2].distance, 4.2f + 2.0f * dt);
  // The phase factors multiply, 1.5 x 1, so the second phase does not undo the faster pace of the
  // first.
  EXPECT_FLOAT_EQ(s.enemies[i].distance, 5.0f + 1.5f * dt);
}

// Ten steps below the threshold must double the speed a single time; applied per step it would
// grow to 1024. One event confirms it.
TEST(SimEnemies, EnrageHappensOnceAndLasts) {
  Builder b = long_road();
  b.enemy("brute", 100.0f, 1.0f).enrage = kr_sim::config::Enrage{0.5f, 2.0f};
  Sim s = b.make();
  const std::size_t i = spawn(s, 1, 0.5f);
  s.tick(dt);
  EXPECT_FALSE(s.enemies[i].is_enraged);
  s.enemies[i].health = 40.0f;
  run(s, 10);
  EXPECT_TRUE(s.enemies[i].is_enraged);
  EXPECT_EQ(s.enemies[i].speed, 2.0f);
  EXPECT_EQ(only<ev::EnemyEnraged>(s.drain_events()).size(), 1u);
}

// Children are spaced 0.3 apart behind the parent: 0.2, then -0.1 and -0.4, which are raised to
// the start of the path. An interval of one step makes the first brood come at once.
TEST(SimEnemies, BroodChildrenStartBehindTheParentClampedAtZero) {
  Builder b = long_road();
  b.enemy("queen", 100.0f, 0.0f).brood = kr_sim::config::Brood{"walker", dt, 3};
  b.cfg.enemies[0].speed = 0.0f;
  Sim s = b.make();
  spawn(s, 1, 0.5f);
  s.tick(dt);
  ASSERT_EQ(s.enemies.size(), 4u);
  EXPECT_FLOAT_EQ(s.enemies[1].distance, 0.2f);
  EXPECT_EQ(s.enemies[2].distance, 0.0f);
  EXPECT_EQ(s.enemies[3].distance, 0.0f);
}

// In one second the patient gets 5 from each healer and reaches 60. A healer gets nothing from
// itself, only 5 from the other, and reaches 55. The tolerance covers the rounding of sixty small
// additions.
TEST(SimEnemies, HealersHealOthersAndAddUp) {
  Builder b = long_road();
  b.cfg.enemies[0].speed = 0.0f;
  b.enemy("healer", 100.0f, 0.0f).heal_aura = kr_sim::config::HealAura{3.0f, 5.0f};
  Sim s = b.make();
  const std::size_t h1 = spawn(s, 1, 1.0f);
  const std::size_t h2 = spawn(s, 1, 1.5f);
  const std::size_t patient = spawn(s, 0, 2.0f);
  for (std::size_t i : {h1, h2, patient}) s.enemies[i].health = 50.0f;
  run(s, 60);
  EXPECT_NEAR(s.enemies[patient].health, 60.0f, 1e-3f);
  EXPECT_NEAR(s.enemies[h1].health, 55.0f, 1e-3f);
}

// The step keeps its look-up of enemies by place between steps; enemies moved from outside in
// between must still be found where they now stand.
TEST(SimEnemies, HealersFindPatientsMovedBetweenSteps) {
  Builder b = long_road();
  b.cfg.enemies[0].speed = 0.0f;
  b.enemy("healer", 100.0f, 0.0f).heal_aura = kr_sim::config::HealAura{3.0f, 6.0f};
  Sim s = b.make();
  const std::size_t healer = spawn(s, 1, 1.0f);
  const std::size_t patient = spawn(s, 0, 1.5f);
  spawn(s, 0, 18.0f);  // a bystander far off, so the look-up has many buckets
  // This step builds the look-up from the old places, which is what could go stale once positions
  // change below.
  s.tick(dt);
  s.enemies[patient].health = 50.0f;
  for (std::size_t i : {healer, patient}) s.enemies[i].position.x += 10.0f;
  // The copy is taken after the move, so both simulations start from the same state and differ
  // only in the kept look-up.
  Sim fresh = s;  // a copy keeps no look-up
  s.tick(dt);
  fresh.tick(dt);
  // One step heals 6 / 60 = 0.1, and only if the healer finds the patient at its new place.
  EXPECT_NEAR(s.enemies[patient].health, 50.1f, 1e-4f);
  EXPECT_EQ(s.enemies[patient].health, fresh.enemies[patient].health);
}

// A pulse of 30 raises the cap to at least 30 and fills the shield up to it: with 45 of 50 the
// result is 50, not 75, and with 10 of 20 the cap becomes 30 and the shield 30, not 40.
TEST(SimEnemies, ShieldPulseTopsUpToTheOldCapOrTheAmount) {
  struct Case {
    float shield;
    float cap;
    float want;
    float want_cap;
  };
  const Case cases[] = {{10, 50, 40, 50}, {45, 50, 50, 50}, {10, 20, 30, 30}, {0, 0, 30, 30}};
  for (const Case& c : cases) {
    Builder b = long_road();
    b.cfg.enemies[0].speed = 0.0f;
    b.enemy("warden", 100.0f, 0.0f).shield_aura = kr_sim::config::ShieldAura{3.0f, 30.0f, dt};
    Sim s = b.make();
    spawn(s, 1, 1.0f);
    const std::size_t i = spawn(s, 0, 2.0f);
    s.enemies[i].shield = c.shield;
    s.enemies[i].max_shield = c.cap;
    s.drain_events();
    s.tick(dt);
    EXPECT_EQ(s.enemies[i].shield, c.want);
    EXPECT_EQ(s.enemies[i].max_shield, c.want_cap);
    EXPECT_EQ(s.enemies[0].shield, 0.0f);  // not its own source
    EXPECT_EQ(only<ev::ShieldPulse>(s.drain_events()).size(), 1u);
  }
}

// From cell (4, 5) the tower at (4, 4) is 1 away and the one at (5, 3) about 2.2. The farther one
// is placed first, so picking by list order would fail.
TEST(SimEnemies, DisableStrikeTakesTheNearestTowerNotYetDisabled) {
  Builder b = long_road();
  b.tower("t", 10, 0.0f);
  b.enemy("jammer", 100.0f, 0.0f).tower_disable = kr_sim::config::TowerDisable{5.0f, 2.0f, dt};
  Sim s = b.make();
  const std::uint32_t far = *place(s, 0, 5, 3).id();
  const std::uint32_t near = *place(s, 0, 4, 4).id();
  spawn(s, 1, 4.0f);  // stands at cell (4, 5)
  s.drain_events();
  s.tick(dt);
  auto d = only<ev::TowerDisabled>(s.drain_events());
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].tower, near);
  // The interval is one step, so the jammer strikes again at once, and the near tower is still
  // disabled for 2 seconds. With both disabled, the third strike finds no target and leaves no
  // event.
  s.tick(dt);
  d = only<ev::TowerDisabled>(s.drain_events());
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].tower, far);
  s.tick(dt);
  EXPECT_TRUE(only<ev::TowerDisabled>(s.drain_events()).empty());
}

// The centre takes the full 100 despite armour of 50. At four fifths of the radius 30 is dealt, to
// a flying enemy as well, and 5.5 units away nothing, which gives 130 in total.
TEST(SimEnemies, MeteorLandsLaterWithFallOffAndIgnoresArmour) {
  Builder b = long_road();
  b.cfg.enemies[0].speed = 0.0f;
  b.enemy("bird", 100.0f, 0.0f).is_flying = true;
  b.ability("meteor", {AbilityEffect::Meteor{100.0f, 5.0f, 0.5f}});
  Sim s = b.make();
  spawn(s, 0, 5.0f);
  spawn(s, 1, 9.0f);  // 4 units away: 80 % of the radius
  spawn(s, 0, 10.5f);
  s.enemies[0].armor = 50.0f;
  const kr_sim::grid::Vec2 point = s.enemies[0].position;
  s.drain_events();
  ASSERT_TRUE(s.apply(cmd::CastAbility{0, point}).is_ok());
  EXPECT_EQ(only<ev::AbilityCast>(s.drain_events()).size(), 1u);
  s.tick(dt);
  EXPECT_TRUE(only<ev::MeteorImpact>(s.drain_events()).empty());
  run(s, 30);
  EXPECT_EQ(only<ev::MeteorImpact>(s.drain_events()).size(), 1u);
  // The look-up goes by id because the death has shifted the indices; a missing enemy gives a null
  // pointer.
  EXPECT_EQ(s.enemy(1), nullptr);  // took the full 100 through its armour and died
  EXPECT_FLOAT_EQ(s.enemy(2)->health, 70.0f);
  EXPECT_EQ(s.enemy(3)->health, 100.0f);
  EXPECT_FLOAT_EQ(s.stats.ability_damage, 130.0f);
}

// Cell 3 reaches from 2.5 to 3.5 along the path, as distances start at a cell centre. The walker
// begins right on the edge and is already halved to 1 unit per second; the bird keeps 2.
TEST(SimEnemies, TerrainScalesGroundEnemiesOnItsCells) {
  Builder b = long_road();
  b.enemy("bird", 100.0f, 2.0f).is_flying = true;
  b.level().modifiers.push_back(modifier(ModifierKind{ModifierKind::Terrain{{{3, 5}}, 0.5f}}));
  Sim s = b.make();
  const std::size_t walker = spawn(s, 0, 2.5f);
  const std::size_t bird = spawn(s, 1, 2.5f);
  s.tick(dt);
  EXPECT_FLOAT_EQ(s.enemies[walker].distance, 2.5f + 1.0f * dt);
  EXPECT_FLOAT_EQ(s.enemies[bird].distance, 2.5f + 2.0f * dt);
}

TEST(SimEnemies, EtherealWindowsAndBurrowShares) {
  Builder b = long_road();
  b.cfg.enemies[0].speed = 0.0f;
  b.cfg.enemies[0].ethereal = kr_sim::config::Ethereal{1.0f, 0.25f};
  b.cfg.enemies[0].burrow = kr_sim::config::Burrow{0.4f, 0.6f};
  Sim s = b.make();
  const std::size_t in = spawn(s, 0, 9.5f);
  const std::size_t out = spawn(s, 0, 2.0f);
  s.tick(dt);
  EXPECT_TRUE(s.enemies[in].is_ethereal);
  EXPECT_TRUE(s.enemies[in].is_burrowed);
  EXPECT_FALSE(s.enemies[out].is_burrowed);
  run(s, 30);
  EXPECT_FALSE(s.enemies[in].is_ethereal);
  run(s, 30);
  EXPECT_TRUE(s.enemies[in].is_ethereal);
}

}  // namespace

namespace {

using kr_sim::config::BossPhase;

// Enrage and boss phases begin strictly below their share; at the share itself nothing happens.
TEST(SimEnemies, ThresholdsAreStrict) {
  Builder b;
  b.enemy("brute", 100.0f, 0.0f).enrage = kr_sim::config::Enrage{0.5f, 2.0f};
  b.enemy("boss", 100.0f, 0.0f).boss =
      kr_sim::config::BossConfig{"Boss", {BossPhase{0.5f, 1.0f, 0.0f, std::nullopt}}};
  Sim s = b.make();
  spawn(s, 0, 1.0f);
  spawn(s, 1, 2.0f);
  for (auto& e : s.enemies) e.health = 50.0f;
  s.tick(dt);
  EXPECT_FALSE(s.enemies[0].is_enraged);
  EXPECT_EQ(s.enemies[1].boss_phase, 0u);
  // The largest float below 50, so the smallest possible drop must be enough to set off both.
  for (auto& e : s.enemies) e.health = std::nextafter(50.0f, 0.0f);
  s.tick(dt);
  EXPECT_TRUE(s.enemies[0].is_enraged);
  EXPECT_EQ(s.enemies[1].boss_phase, 1u);
}

// The burrow is given as shares of the path, so the test first needs the path's length. Both
// bounds are computed by the same division that is used for checking, which lets distances 2 and 5
// hit them exactly.
TEST(SimEnemies, BurrowBoundsAreInclusive) {
  Builder b;
  auto& mole = b.enemy("mole", 100.0f, 0.0f);
  // This simulation only measures the path; the burrow is set afterwards and reaches the ones made
  // in the loop.
  Sim probe = b.make();
  const float length = probe.grid.path_length(0);
  const float from = 2.0f / length;
  const float to = 5.0f / length;
  mole.burrow = kr_sim::config::Burrow{from, to};
  struct Case {
    float distance;
    bool burrowed;
  };
  // The nearest distances whose share falls outside.
  float below = 2.0f;
  while (below / length >= from) below = std::nextafter(below, 0.0f);
  // One float step may round to the same quotient, so the loop goes on until the share itself has
  // passed the bound.
  float above = 5.0f;
  while (above / length <= to) above = std::nextafter(above, 9.0f);
  const Case cases[] = {{2.0f, true}, {5.0f, true}, {below, false}, {above, false}};
  for (const Case& c : cases) {
    Sim s = b.make();
    spawn(s, 0, c.distance);
    s.tick(dt);
    EXPECT_EQ(s.enemies[0].is_burrowed, c.burrowed) << c.distance;
  }
}

// A period of 0 is raised to 0.1, so the enemy is faded for half of the time.
TEST(SimEnemies, AnEtherealPeriodIsAtLeastATenthOfASecond) {
  Builder b;
  b.enemy("ghost", 100.0f, 0.0f).ethereal = kr_sim::config::Ethereal{0.0f, 0.05f};
  Sim s = b.make();
  spawn(s, 0, 1.0f);
  float age = 0.0f;
  int faded = 0;
  for (int i = 0; i < 24; ++i) {
    s.tick(dt);
    // The age is summed step by step rather than computed as i x dt, so that it rounds as the
    // simulation's own sum does and the comparison holds near the switch points.
    age += dt;
    EXPECT_EQ(s.enemies[0].is_ethereal, std::fmod(age, 0.1f) < 0.05f) << i;
    faded += s.enemies[0].is_ethereal ? 1 : 0;
  }
  // In 24 steps, about four periods, both states must occur; otherwise a constant flag could slip
  // through.
  EXPECT_GT(faded, 0);
  EXPECT_LT(faded, 24);
}

// One step of burning costs 60 / 60 = 1 health. Regeneration of the same size would hide it if it
// still ran, and armour of 100 would cut a physical hit to a fifth. Once the burn is over, the
// next step gives the 1 back.
TEST(SimEnemies, BurnsAreMagicAndStopRegeneration) {
  Builder b;
  auto& troll = b.enemy("troll", 100.0f, 0.0f);
  troll.regen = 60.0f;
  troll.armor = 100.0f;
  Sim s = b.make();
  spawn(s, 0, 1.0f);
  s.enemies[0].health = 50.0f;
  s.enemies[0].burn_dps = 60.0f;
  s.enemies[0].burn_timer = 1.0f;
  s.tick(dt);
  EXPECT_EQ(s.enemies[0].health, 50.0f - 60.0f * dt);  // no regeneration, no armour
  s.enemies[0].burn_timer = 0.0f;
  s.tick(dt);
  EXPECT_EQ(s.enemies[0].health, 50.0f - 60.0f * dt + 60.0f * dt);
}

// An enemy that costs no lives still wears the wall as if it cost one. After a second the wall has
// 975 left for 0 and 1 lives and 925 for 3.
TEST(SimEnemies, ABarricadeWearsByTwentyFivePerSecondPerLifeAtStake) {
  for (const std::int32_t lives : {0, 1, 3}) {
    Builder b;
    b.enemy("ram", 100.0f, 1.0f).damage_to_base = lives;
    Sim s = b.make();
    const auto at = s.grid.sample(0, 5.0f).position;
    s.barricades.push_back({s.next_id++, 0, 5.0f, at, 1000.0f, 1000.0f, 100.0f});
    // The enemy is beyond its stopping point of 4.15; it must neither be pushed back nor advance,
    // and it wears the wall from the first step.
    spawn(s, 0, 4.5f);  // already past the stop point 0.85 short of it
    float expected = 1000.0f;
    for (int i = 0; i < 60; ++i) {
      s.tick(dt);
      // Subtracting once per step repeats the rounding of the simulation; a single subtraction of
      // the total could differ in the last bits.
      expected -= 25.0f * static_cast<float>(std::max(lives, 1)) * dt;
    }
    ASSERT_EQ(s.barricades.size(), 1u);
    EXPECT_EQ(s.barricades[0].health, expected) << lives;
    EXPECT_EQ(s.enemies[0].distance, 4.5f);
  }
}

// With a health factor of 2 the shield is 10 x 2 plus a quarter of the already scaled 200, so 70.
// These values are fixed at spawn, as no step is run.
TEST(SimEnemies, TheHealthFactorScalesEclipseShieldRegenerationAndHealing) {
  Builder b;
  auto& priest = b.enemy("priest", 100.0f, 0.0f);
  priest.shield = 10.0f;
  priest.regen = 5.0f;
  priest.heal_aura = kr_sim::config::HealAura{2.0f, 3.0f};
  b.level().modifiers.push_back(modifier(ModifierKind{ModifierKind::Eclipse{0.25f}}));
  b.cfg.difficulties.normal.enemy_hp_mult = 2.0f;
  Sim s = b.make();
  spawn(s, 0, 1.0f);
  const auto& e = s.enemies[0];
  EXPECT_EQ(e.max_health, 200.0f);
  EXPECT_EQ(e.shield, 10.0f * 2.0f + 0.25f * 200.0f);
  EXPECT_EQ(e.regen, 10.0f);
  ASSERT_TRUE(e.heal_aura.has_value());
  EXPECT_EQ(e.heal_aura->per_second, 6.0f);
}

TEST(SimEnemies, NoEruptionBeforeTheFirstWave) {
  Builder b;
  b.enemy("grunt", 100.0f, 0.0f);
  b.wave({group("grunt", 1, 1000.0f)});
  b.level().modifiers.push_back(modifier(ModifierKind{ModifierKind::Eruption{0.1f, 1.0f}}));
  Sim s = b.make();
  // The random state is compared too: a draw made while waiting would shift the later random
  // results, even if no eruption came of it.
  const std::uint64_t rng = s.rng_state;
  run(s, 60);
  EXPECT_TRUE(only<ev::EruptionStarted>(s.drain_events()).empty());
  EXPECT_EQ(s.rng_state, rng);
  EXPECT_EQ(s.eruption_timer, 0.0f);
  s.apply(cmd::CallNextWave{});
  // One second is ample for an interval of 0.1, so the silence before came from the missing wave
  // and not from the timing.
  run(s, 60);
  EXPECT_FALSE(only<ev::EruptionStarted>(s.drain_events()).empty());
}

}  // namespace
