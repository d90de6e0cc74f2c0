// The order of the step's phases, each pinned by a scenario whose outcome changes with the step
// in which something happens.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "sim_fixture.hpp"

namespace {

using namespace sim_test;
using kr_sim::config::Special;
using kr_sim::sim::RunState;
namespace cmd = kr_sim::sim::command;
namespace ev = kr_sim::sim::event;

// The step (from 1) in which the first event of kind P appears, 0 when none in `steps` steps.
template <typename P>
int step_of(Sim& s, int steps, std::vector<std::string>* that_step = nullptr) {
  for (int step = 1; step <= steps; ++step) {
    s.tick(dt);
    const auto events = s.drain_events();
    if (!only<P>(events).empty()) {
      if (that_step) *that_step = lines(events);
      return step;
    }
  }
  return 0;
}

int kind_position(const std::vector<std::string>& step, const std::string& kind) {
  for (std::size_t i = 0; i < step.size(); ++i) {
    if (step[i].rfind(kind, 0) == 0) return static_cast<int>(i);
  }
  return -1;
}

TEST(SimTickOrder, AWonRunEndsInTheStepItsLastEnemyDies) {
  Builder b;
  b.enemy("grunt", 5.0f, 0.0f);
  b.tower("arrow");
  b.wave({group("grunt", 1, 0.0f)});
  Sim s = b.make();
  ASSERT_TRUE(place(s, 0, 1, 4).is_ok());
  s.apply(cmd::CallNextWave{});
  std::vector<std::string> step;
  const int killed = step_of<ev::EnemyKilled>(s, 120, &step);
  ASSERT_GT(killed, 0);
  EXPECT_EQ(s.state, RunState::Won);
  // Launch, flight and hit, death, end: one step, in phase order.
  const std::vector<std::string> kinds{"ProjectileLaunched", "ProjectileHit", "EnemyDamaged", "EnemyKilled",
                                       "RunWon"};
  int last = -1;
  for (const auto& kind : kinds) {
    const int at = kind_position(step, kind);
    EXPECT_GT(at, last) << kind << " in " << testing::PrintToString(step);
    last = at;
  }
  EXPECT_EQ(last, static_cast<int>(step.size()) - 1);
}

TEST(SimTickOrder, AStunHoldsItsEnemyForExactlyItsSteps) {
  Builder b;
  b.enemy("grunt", 100.0f, 1.0f);
  Sim s = b.make();
  spawn(s, 0, 1.0f);
  s.enemies[0].stun_timer = 0.1f;
  // The stun counts down before movement looks at it.
  int expected = 0;
  for (float left = 0.1f; (left = std::fmax(left - dt, 0.0f)) > 0.0f;) ++expected;
  int held = 0;
  for (int i = 0; i < 30; ++i) {
    const float before = s.enemies[0].distance;
    s.tick(dt);
    if (s.enemies[0].distance == before) ++held;
  }
  EXPECT_EQ(held, expected);
}

TEST(SimTickOrder, ABurningEnemyDiesBeforeItCanLeak) {
  Builder b;
  b.enemy("grunt", 1.0f, 1.0f);
  Sim s = b.make();
  spawn(s, 0, 9.0f - 0.5f * dt);  // one step from the end of its path
  s.enemies[0].burn_dps = 600.0f;
  s.enemies[0].burn_timer = 1.0f;
  s.tick(dt);
  const auto events = s.drain_events();
  EXPECT_EQ(only<ev::EnemyKilled>(events).size(), 1u);
  EXPECT_TRUE(only<ev::EnemyLeaked>(events).empty());
  EXPECT_EQ(s.lives, 20);
}

TEST(SimTickOrder, AnAutomaticallyStartedWaveSpawnsInTheStepItStarts) {
  Builder b;
  b.enemy("runner", 1.0f, 1000.0f);  // leaks in its first step
  b.wave({group("runner", 1, 0.0f)});
  b.wave({group("runner", 1, 0.0f)});
  Sim s = b.make();
  s.apply(cmd::CallNextWave{});
  s.tick(dt);
  s.drain_events();
  std::vector<std::string> step;
  ASSERT_GT(step_of<ev::WaveStarted>(s, 400, &step), 0);
  EXPECT_EQ(s.wave_index, 1u);
  const int started = kind_position(step, "WaveStarted");
  const int spawned = kind_position(step, "EnemySpawned");
  EXPECT_GE(spawned, 0) << testing::PrintToString(step);
  EXPECT_GT(spawned, started);
}

TEST(SimTickOrder, HealAurasActBeforeTheTraitsLookAtHealth) {
  for (const bool healer : {false, true}) {
    Builder b;
    auto& brute = b.enemy("brute", 100.0f, 0.0f);
    brute.enrage = kr_sim::config::Enrage{0.5f, 2.0f};
    b.enemy("healer", 100.0f, 0.0f).heal_aura = kr_sim::config::HealAura{2.0f, 60.0f};
    Sim s = b.make();
    spawn(s, 0, 4.0f);
    if (healer) spawn(s, 1, 4.5f);
    s.enemies[0].health = 49.5f;  // below the threshold until healed by 1 this step
    s.tick(dt);
    EXPECT_EQ(s.enemies[0].is_enraged, !healer) << (healer ? "healed first" : "no healer");
  }
}

TEST(SimTickOrder, ARevealTowerRevealsAndTargetsInTheStepItsDisableEnds) {
  Builder b;
  b.enemy("mole", 100.0f, 0.0f).burrow = kr_sim::config::Burrow{0.0f, 1.0f};
  b.tower("seer").specials = {{Special::Reveal{}}};
  Sim s = b.make();
  ASSERT_TRUE(place(s, 0, 4, 4).is_ok());
  spawn(s, 0, 4.0f);
  s.tick(dt);  // the mole goes underground; the tower is free and reveals it
  ASSERT_TRUE(s.enemies[0].is_burrowed);
  s.towers[0].disabled_timer = dt;  // ends in this step's tower stats
  s.tick(dt);
  EXPECT_TRUE(s.enemies[0].is_revealed);
  EXPECT_EQ(s.towers[0].target, s.enemies[0].id);
}

TEST(SimTickOrder, APoolMadeByAHitHurtsInTheSameStep) {
  Builder b;
  b.enemy("grunt", 1000.0f, 0.0f);
  b.tower("mortar").specials = {{Special::Pool{1.0f, 1.0f, 2.0f}}};
  Sim s = b.make();
  ASSERT_TRUE(place(s, 0, 4, 4).is_ok());
  spawn(s, 0, 4.0f);
  s.tick(dt);
  ASSERT_EQ(s.pools.size(), 1u);
  EXPECT_EQ(s.pools[0].remaining, 2.0f - dt);
  EXPECT_EQ(s.enemies[0].health, 1000.0f - 10.0f - 10.0f * dt);
}

}  // namespace

namespace {

std::vector<std::string> kinds_of(const std::vector<kr_sim::sim::SimEvent>& events) {
  std::vector<std::string> out;
  for (const auto& line : lines(events)) out.push_back(line.substr(0, line.find(' ')));
  return out;
}

// One step in which nearly every phase has something to say: its events come in phase order.
TEST(SimTickOrder, TheEventsOfOneStepComeInPhaseOrder) {
  Builder b;
  b.enemy("brute", 100.0f, 0.0f).enrage = kr_sim::config::Enrage{0.5f, 2.0f};
  b.enemy("aura", 100.0f, 0.0f).shield_aura = kr_sim::config::ShieldAura{2.0f, 5.0f, 0.5f * dt};
  b.enemy("jammer", 100.0f, 0.0f).tower_disable = kr_sim::config::TowerDisable{1.5f, 1.0f, 0.5f * dt};
  b.enemy("runner", 100.0f, 1000.0f);
  b.enemy("victim", 1.0f, 0.0f);
  b.tower("gun");
  b.wave({group("brute", 1, 1000.0f)});  // never called: the run stays open
  Sim s = b.make();
  ASSERT_TRUE(place(s, 0, 0, 4).is_ok());  // beside the jammer
  ASSERT_TRUE(place(s, 0, 8, 4).is_ok());  // beside the victim
  spawn(s, 0, 4.5f);
  spawn(s, 1, 2.0f);
  spawn(s, 2, 0.5f);
  spawn(s, 3, 8.9f);
  spawn(s, 4, 8.0f);
  s.barricades.push_back({s.next_id++, 0, 6.0f, s.grid.sample(0, 6.0f).position, 100.0f, 100.0f, 0.5f * dt});
  const auto brute = s.enemies[0].position;
  s.apply_ability_effect({kr_sim::config::AbilityEffect::Meteor{60.0f, 0.5f, 0.0f}}, brute.x, brute.z);
  s.drain_events();
  s.tick(dt);
  const std::vector<std::string> expected{"BarricadeBroken", "MeteorImpact",      "EnemyDamaged",  "EnemyEnraged",
                                          "ShieldPulse",     "TowerDisabled",     "EnemyLeaked",   "ProjectileLaunched",
                                          "ProjectileHit",   "EnemyDamaged",      "EnemyKilled"};
  EXPECT_EQ(kinds_of(s.drain_events()), expected);
}

// A death's own events: reward, death effect, blast, contagion, then the enemies it leaves.
TEST(SimTickOrder, TheEventsOfADeathComeInTheirOrder) {
  Builder b;
  auto& husk = b.enemy("husk", 100.0f, 0.0f);
  husk.death_effect = kr_sim::config::DeathEffect{kr_sim::config::DeathEffect::FreezeTowers{3.0f, 1.0f}};
  husk.on_death_spawn = kr_sim::config::DeathSpawn{"husk", 1};
  b.tower("gun", 10, 0.1f);
  Sim s = b.make();
  ASSERT_TRUE(place(s, 0, 4, 4).is_ok());
  spawn(s, 0, 4.0f);
  spawn(s, 0, 4.5f);
  s.enemies[0].health = 0.0f;
  s.enemies[0].death_blast_mark = kr_sim::sim::DeathBlastMark{2.0f, 0.1f, 0};
  s.enemies[0].contagion_mark = kr_sim::sim::ContagionMark{1.0f, 1.0f, 1.0f, 0};
  s.drain_events();
  s.tick(dt);
  const std::vector<std::string> expected{"EnemyKilled", "TowerDisabled", "DeathBlastExploded", "EnemyDamaged",
                                          "PoolCreated", "EnemySpawned"};
  EXPECT_EQ(kinds_of(s.drain_events()), expected);
}

}  // namespace
