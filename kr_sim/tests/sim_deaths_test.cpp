/*
 * Checks what a step does with enemies whose health is used up and how a run ends. Tests set
 * health to zero or less by hand and call tick, which pays rewards, sets off death effects,
 * blasts, pools and spawns, and removes the dead. Several of these effects come after the tower
 * timers and the fire rates have been worked out, so some results show only in the following step.
 * Removal shifts list indices, so enemies[0] can be a different enemy after a tick, while ids stay
 * the same.
 */
#include <gtest/gtest.h>

#include "sim_fixture.hpp"

namespace {

using namespace sim_test;
using kr_sim::config::AbilityEffect;
using kr_sim::config::DeathEffect;
using kr_sim::config::Special;
using kr_sim::sim::RunState;
namespace cmd = kr_sim::sim::command;
namespace ev = kr_sim::sim::event;

// The shared setting: a motionless enemy type at index 0, worth 7 gold, and one wave. Victory
// needs the last wave to have spawned, and no test built on this helper calls it, so killing the
// only enemy does not end the run.
Builder field() {
  Builder b;
  b.enemy("post", 100.0f, 0.0f, 7);
  b.wave({group("post", 1, 1000.0f)});
  return b;
}

// Gold rush doubles rewards of both signs: 7 becomes 14 and -4 becomes -8, a net 6. Score is ten
// times the gold gained, 140, and the thief's loss takes nothing off it.
TEST(SimDeaths, KillsPayGoldScoreAndStatisticsUnderGoldRush) {
  Builder b = field();
  b.enemy("thief", 10.0f, 0.0f, -4);
  Sim s = b.make();
  s.spawn_enemy(0, 0, 0, 1.0f);
  s.spawn_enemy(1, 0, 0, 2.0f);
  s.gold_rush_mult = 2.0f;
  s.gold_rush_timer = 5.0f;
  s.enemies[0].health = 0.0f;
  s.enemies[1].health = -1.0f;
  const std::int32_t gold = s.gold;
  s.drain_events();
  s.tick(dt);
  EXPECT_EQ(s.gold, gold + 14 - 8);
  EXPECT_EQ(s.score, 140);
  EXPECT_EQ(s.stats.kill_gold, 6);
  EXPECT_EQ(s.stats.killed[0], 1u);
  EXPECT_EQ(s.stats.killed[1], 1u);
  EXPECT_EQ(only<ev::EnemyKilled>(s.drain_events()).size(), 2u);
  EXPECT_TRUE(s.enemies.empty());
}

// The difficulty factor is applied and rounded at spawn, before any tick: 5 x 1.5 = 7.5 gives 8.
// Sums that pass the 32-bit limit stop at INT32_MAX instead of wrapping to a negative balance.
TEST(SimDeaths, RewardsRoundHalfAwayFromZeroAndSaturate) {
  Builder b = field();
  b.cfg.enemies[0].gold_reward = 5;
  b.cfg.difficulties.normal.gold_reward_mult = 1.5f;  // 7.5 rounds to 8
  b.enemy("rich", 1.0f, 0.0f, INT32_MAX).gold_reward = INT32_MAX;
  Sim s = b.make();
  s.spawn_enemy(0, 0, 0, 1.0f);
  s.spawn_enemy(1, 0, 0, 1.0f);
  EXPECT_EQ(s.enemies[0].gold_reward, 8);
  EXPECT_EQ(s.enemies[1].gold_reward, INT32_MAX);
  s.enemies[0].health = 0.0f;
  s.enemies[1].health = 0.0f;
  s.tick(dt);
  EXPECT_EQ(s.gold, INT32_MAX);
  EXPECT_EQ(s.score, INT32_MAX);
}

TEST(SimDeaths, FreezeAndEmbersReachEveryTowerInRadius) {
  Builder b = field();
  b.tower("t", 10, 0.0f);
  b.enemy("ice", 1.0f, 0.0f).death_effect = DeathEffect{DeathEffect::FreezeTowers{3.0f, 2.0f}};
  b.enemy("ember", 1.0f, 0.0f).death_effect = DeathEffect{DeathEffect::Embers{3.0f, 4.0f, 1.5f}};
  Sim s = b.make();
  const std::uint32_t near = *place(s, 0, 4, 4).id();
  const std::uint32_t busy = *place(s, 0, 5, 4).id();
  const std::uint32_t far = *place(s, 0, 4, 0).id();
  // The second tower is already disabled for longer than the 2 seconds this freeze brings; it
  // still gets an event, but its timer must not be cut short.
  s.towers[1].disabled_timer = 5.0f;
  s.spawn_enemy(1, 0, 0, 4.5f);
  s.enemies[0].health = 0.0f;
  s.drain_events();
  s.tick(dt);
  auto frozen = only<ev::TowerDisabled>(s.drain_events());
  ASSERT_EQ(frozen.size(), 2u);
  EXPECT_EQ(frozen[0].tower, near);
  EXPECT_EQ(frozen[1].tower, busy);
  // Exactly 2, not 2 less a step: the freeze lands after this step's countdown of tower timers.
  EXPECT_FLOAT_EQ(s.tower(near)->disabled_timer, 2.0f);
  EXPECT_GT(s.tower(busy)->disabled_timer, 4.9f);  // the longer one is kept
  EXPECT_EQ(s.tower(far)->disabled_timer, 0.0f);

  s.spawn_enemy(2, 0, 0, 4.5f);
  // The frozen death was removed from the list, so index 0 is now the ember enemy.
  s.enemies[0].health = 0.0f;
  s.tick(dt);
  EXPECT_EQ(only<ev::TowerEmbersApplied>(s.drain_events()).size(), 2u);
  EXPECT_EQ(s.tower(near)->embers_mult, 1.5f);
  // The embers arrived after the fire rates of that step were set, so a second step is needed
  // before fire_rate_mult shows 1.5.
  s.tick(dt);
  EXPECT_FLOAT_EQ(s.tower(near)->fire_rate_mult, 1.5f);
  EXPECT_EQ(s.tower(far)->fire_rate_mult, 1.0f);
}

// Distances from the first blast are 0.5 to the bird, 1 to the mole and 1.5 to the last post,
// within its radius of 2. It deals 200 x 0.5 = 100. The last post, down to 50 health, dies and
// sets off its own blast in the same step.
TEST(SimDeaths, DeathBlastHurtsFlyingAndRevealedAndChains) {
  Builder b = field();
  b.cfg.enemies[0].health = 200.0f;
  b.enemy("bird", 500.0f, 0.0f).is_flying = true;
  // The burrow covers the path from share 0 to 1, so the mole is hidden wherever it stands.
  b.enemy("mole", 500.0f, 0.0f).burrow = kr_sim::config::Burrow{0.0f, 1.0f};
  b.tower("t", 10, 0.0f);
  Sim s = b.make();
  s.spawn_enemy(0, 0, 0, 4.0f);  // explodes
  s.spawn_enemy(1, 0, 0, 4.5f);
  s.spawn_enemy(2, 0, 0, 5.0f);
  s.spawn_enemy(0, 0, 0, 5.5f);  // killed by the blast and exploding in the same pass
  s.tick(dt);                    // burrow flags settle
  s.enemies[0].health = 0.0f;
  s.enemies[0].death_blast_mark = kr_sim::sim::DeathBlastMark{2.0f, 0.5f, 0};
  s.enemies[3].health = 50.0f;
  s.enemies[3].death_blast_mark = kr_sim::sim::DeathBlastMark{1.0f, 1.0f, 0};  // reaches the bird at its edge
  s.drain_events();
  s.tick(dt);
  const auto events = s.drain_events();
  EXPECT_EQ(only<ev::DeathBlastExploded>(events).size(), 2u);
  const auto hits = only<ev::EnemyDamaged>(events);
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_EQ(hits[0].enemy, 2u);  // the bird
  EXPECT_EQ(hits[0].amount, 100.0f);
  EXPECT_EQ(hits[1].enemy, 4u);  // the mole is hidden; the last post dies
  EXPECT_EQ(hits[2].enemy, 2u);  // the second blast: 200 x 1.0
  // The second blast is measured by the post's maximum health of 200, not by the 50 it had left.
  EXPECT_EQ(hits[2].amount, 200.0f);
  EXPECT_EQ(only<ev::EnemyKilled>(events).size(), 2u);
  // The post counts for 50, the health it still had, although the blast was worth 100.
  EXPECT_EQ(s.stats.tower_damage[0], 100.0f + 50.0f + 200.0f);
}

TEST(SimDeaths, ContagiousPoolsShrinkEachGeneration) {
  Builder b = field();
  b.tower("t", 10, 0.0f);
  Sim s = b.make();
  s.spawn_enemy(0, 0, 0, 4.0f);
  s.enemies[0].health = 0.0f;
  s.enemies[0].contagion_mark = kr_sim::sim::ContagionMark{2.0f * 0.75f, 3.0f, 5.0f * 0.6f, 0};
  s.drain_events();
  s.tick(dt);
  const auto pools = only<ev::PoolCreated>(s.drain_events());
  ASSERT_EQ(pools.size(), 1u);
  EXPECT_FLOAT_EQ(pools[0].radius, 1.5f);
  EXPECT_FLOAT_EQ(pools[0].duration, 3.0f);
  ASSERT_EQ(s.pools.size(), 1u);
  EXPECT_TRUE(s.pools[0].contagious);
  s.spawn_enemy(0, 0, 0, 4.0f);
  s.tick(dt);
  ASSERT_TRUE(s.enemies[0].contagion_mark.has_value());
  EXPECT_FLOAT_EQ(s.enemies[0].contagion_mark->radius, 1.5f * 0.75f);
  EXPECT_FLOAT_EQ(s.enemies[0].contagion_mark->duration, 3.0f * 0.6f);
}

// Children line up behind the parent 0.35 apart, the first on the very spot: 1, 0.65, 0.3.
TEST(SimDeaths, DeathSpawnsTrailWhereTheParentDied) {
  Builder b = field();
  b.enemy("sack", 10.0f, 0.0f).on_death_spawn = kr_sim::config::DeathSpawn{"post", 3};
  Sim s = b.make();
  s.spawn_enemy(1, 0, 0, 1.0f);
  s.enemies[0].health = 0.0f;
  s.tick(dt);
  ASSERT_EQ(s.enemies.size(), 3u);
  EXPECT_FLOAT_EQ(s.enemies[0].distance, 1.0f);
  EXPECT_FLOAT_EQ(s.enemies[1].distance, 0.65f);
  EXPECT_FLOAT_EQ(s.enemies[2].distance, 0.3f);
  EXPECT_EQ(s.stats.spawned[0], 3u);

  Builder flood = field();
  // A count of 2 to the power of 50 would exhaust memory if spawning were not held to max_enemies.
  flood.enemy("sack", 10.0f, 0.0f).on_death_spawn = kr_sim::config::DeathSpawn{"post", std::size_t{1} << 50};
  Sim f = flood.make();
  f.spawn_enemy(1, 0, 0, 1.0f);
  f.enemies[0].health = 0.0f;
  f.tick(dt);
  EXPECT_LE(f.enemies.size(), Sim::max_enemies);
}

// Both endings fall due in the same step: the last wave's only enemy is dead and the runner takes
// the last life. The loss must win.
TEST(SimDeaths, DefeatIsTestedBeforeVictory) {
  Builder b;
  b.enemy("runner", 1.0f, 1000.0f);
  b.enemy("post", 1.0f, 0.0f);
  b.wave({group("post", 1, 0.0f)});
  Sim s = b.make();
  s.apply(cmd::CallNextWave{});
  // This step spawns the wave's enemy, so that it is enemies[0] below and the runner comes after
  // it.
  s.tick(dt);
  s.lives = 1;
  s.spawn_enemy(0, 0, 0, 0.0f);
  s.enemies[0].health = 0.0f;  // the last wave enemy dies as the runner leaks
  s.drain_events();
  s.tick(dt);
  EXPECT_EQ(s.state, RunState::Lost);
  EXPECT_EQ(s.lives, 0);
  const auto events = s.drain_events();
  EXPECT_EQ(only<ev::RunLost>(events).size(), 1u);
  EXPECT_TRUE(only<ev::RunWon>(events).empty());
  // After the end a tick changes nothing: no events, and the list keeps its size.
  const auto frozen = s.enemies.size();
  s.tick(dt);
  EXPECT_TRUE(s.drain_events().empty());
  EXPECT_EQ(s.enemies.size(), frozen);
}

TEST(SimDeaths, VictoryOnlyAfterTheLastWaveHasSpawnedAndTheFieldIsClear) {
  Builder b;
  b.enemy("post", 1.0f, 0.0f);
  b.wave({group("post", 1, 0.0f)});
  b.wave({group("post", 1, 0.0f)});
  b.tower("gun", 10, 5.0f, 10.0f, 10.0f);
  Sim s = b.make();
  place(s, 0, 4, 4);
  s.apply(cmd::CallNextWave{});
  run(s, 30);
  EXPECT_EQ(s.state, RunState::Running);  // a clear field between waves starts the countdown
  EXPECT_TRUE(s.wave_countdown.has_value());
  // No command is given here; the countdown alone must bring the second wave within four seconds.
  run(s, 60 * 4);
  EXPECT_EQ(s.state, RunState::Won);
  EXPECT_EQ(only<ev::RunWon>(s.drain_events()).size(), 1u);
  EXPECT_EQ(s.stats.killed[0], 2u);
}

}  // namespace

namespace {

// Five damage against two lives would leave -3; the count stops at 0.
TEST(SimDeaths, LivesStopAtZero) {
  Builder b;
  b.enemy("giant", 100.0f, 1000.0f).damage_to_base = 5;
  b.wave({group("giant", 1, 0.0f)});
  Sim s = b.make();
  s.lives = 2;
  s.apply(cmd::CallNextWave{});
  s.tick(dt);
  EXPECT_EQ(s.state, RunState::Lost);
  EXPECT_EQ(s.lives, 0);
}

// The two parts of the effect follow different rules. The timer keeps the longer 10, less the step
// just counted down, while the factor falls from 3 to the newer 1.5. The second tower had none and
// gets exactly 2, untouched by this step's countdown.
TEST(SimDeaths, EmbersKeepTheLongerTimerAndTakeTheLatestFactor) {
  Builder b = field();
  b.enemy("ember", 1.0f, 0.0f).death_effect = DeathEffect{DeathEffect::Embers{5.0f, 2.0f, 1.5f}};
  b.tower("gun", 10, 0.1f);
  Sim s = b.make();
  ASSERT_TRUE(place(s, 0, 4, 4).is_ok());
  ASSERT_TRUE(place(s, 0, 5, 4).is_ok());
  s.towers[0].embers_timer = 10.0f;
  s.towers[0].embers_mult = 3.0f;
  spawn(s, 1, 4.5f);
  s.enemies[0].health = 0.0f;
  s.tick(dt);
  EXPECT_EQ(s.towers[0].embers_timer, 10.0f - dt);
  EXPECT_EQ(s.towers[0].embers_mult, 1.5f);
  EXPECT_EQ(s.towers[1].embers_timer, 2.0f);
}

// The blast is worth 200 x 0.5 = 100 before the factor of tower type 0. The ground neighbour has
// 100 health and takes 50, so nothing is trimmed as overkill and the total is 50 + 100 = 150.
TEST(SimDeaths, ADeathBlastTakesItsTowersGroundFactorOnGroundTargetsOnly) {
  Builder b = field();
  b.enemy("bat", 1000.0f, 0.0f).is_flying = true;
  b.tower("bomber").ground_damage_mult = 0.5f;
  Sim s = b.make();
  spawn(s, 0, 4.0f);  // the one that explodes
  spawn(s, 0, 4.5f);
  spawn(s, 1, 4.5f);
  s.enemies[0].max_health = 200.0f;
  s.enemies[0].health = 0.0f;
  s.enemies[0].death_blast_mark = kr_sim::sim::DeathBlastMark{2.0f, 0.5f, 0};
  s.tick(dt);
  const auto hits = only<ev::EnemyDamaged>(s.drain_events());
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].amount, 50.0f);   // ground: 100 x 0.5
  EXPECT_EQ(hits[1].amount, 100.0f);  // flying
  EXPECT_EQ(s.stats.tower_damage[0], 150.0f);
}

}  // namespace
