/*
 * Checks how waves start, how their groups spawn enemies, and what level modifiers do as waves
 * pass. A test builds a level, usually sends CallNextWave through apply, then ticks and reads the
 * enemies, the remaining wave runs or the drained events. Where timing matters, the expected step
 * is found by repeating the simulation's own float additions, because a step count from plain
 * division could be off by one. Groups with interval 0 spawn within a single step, which keeps the
 * tests on counts and paths short.
 */
#include <gtest/gtest.h>

#include "kr_sim/sim/rng.hpp"
#include "sim_fixture.hpp"

namespace {

using namespace sim_test;
using kr_sim::config::ModifierKind;
using kr_sim::sim::RunState;
namespace cmd = kr_sim::sim::command;
namespace ev = kr_sim::sim::event;

// Ten seconds pass without a call, and neither a countdown nor an event may appear. The automatic
// countdown belongs to later waves.
TEST(SimWaves, TheFirstWaveWaitsForTheCall) {
  Builder b;
  b.enemy("grunt");
  b.wave({group("grunt", 1, 0.0f)});
  b.wave({group("grunt", 1, 0.0f)});
  Sim s = b.make();
  run(s, 600);
  EXPECT_FALSE(s.wave_active);
  EXPECT_FALSE(s.wave_countdown.has_value());
  EXPECT_TRUE(s.drain_events().empty());
}

// At speed 1000 the enemy moves over 16 units a step, more than the whole path, so the field is
// clear after one step. The countdown is set to its full 3 s in the following step and does not
// lose a dt there.
TEST(SimWaves, CountdownStartsOnAClearFieldAndRunsThreeSeconds) {
  Builder b;
  b.enemy("grunt", 1.0f, 1000.0f);  // leaks in its first step
  b.wave({group("grunt", 1, 0.0f)});
  b.wave({group("grunt", 1, 0.0f)});
  Sim s = b.make();
  s.apply(cmd::CallNextWave{});
  s.tick(dt);  // spawns, finishes the run and leaks
  ASSERT_TRUE(s.enemies.empty());
  EXPECT_FALSE(s.wave_countdown.has_value());  // phase 2 ran before the field cleared
  s.tick(dt);
  ASSERT_TRUE(s.wave_countdown.has_value());
  EXPECT_EQ(*s.wave_countdown, 3.0f);
  // Count the steps the countdown takes with the same f32 arithmetic.
  int expected = 0;
  for (float left = 3.0f; left > 0.0f; left -= dt) ++expected;
  int steps = 0;
  // Drops the events of the first wave, so that the one WaveStarted found later belongs to wave 1.
  s.drain_events();
  // The limit of 1000 steps lets the test fail rather than hang if the second wave never starts.
  while (s.wave_index == 0 && steps < 1000) {
    s.tick(dt);
    ++steps;
  }
  EXPECT_EQ(steps, expected);
  EXPECT_FALSE(s.wave_countdown.has_value());
  const auto started = only<ev::WaveStarted>(s.drain_events());
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0].wave, 1u);
}

// Within a group the time beyond the interval is kept for the next spawn, but a new group starts
// from 0. The spawns fall near steps 6, 12 and 15, give or take float rounding.
TEST(SimWaves, SpawnsWhenTheTimerReachesTheIntervalAndGroupsRestartIt) {
  Builder b;
  b.enemy("a");
  b.enemy("b");
  b.wave({group("a", 2, 0.1f), group("b", 1, 0.05f)});
  Sim s = b.make();
  s.apply(cmd::CallNextWave{});
  std::vector<int> spawn_steps;
  for (int step = 1; step <= 30; ++step) {
    s.tick(dt);
    for (const auto& e : only<ev::EnemySpawned>(s.drain_events())) {
      (void)e;
      spawn_steps.push_back(step);
    }
  }
  // Same accumulation in f32: first at the step where the sum reaches 0.1.
  std::vector<int> want;
  float timer = 0.0f;
  int step = 0;
  for (float interval : {0.1f, 0.1f}) {
    while (true) {
      ++step;
      timer += dt;
      if (timer >= interval) break;
    }
    // Subtracting instead of setting 0 keeps the excess, as the simulation does between two spawns
    // of one group.
    timer -= interval;
    want.push_back(step);
  }
  timer = 0.0f;  // the next group starts again from 0 after the last spawn
  while (true) {
    ++step;
    timer += dt;
    if (timer >= 0.05f) break;
  }
  want.push_back(step);
  EXPECT_EQ(spawn_steps, want);
  EXPECT_TRUE(s.wave_runs.empty());
}

// The factor multiplies the count of 4: 0.4 is raised to 1, 6.4 becomes 6, and -12 is also raised
// to 1, so a group cannot vanish through its mix factor.
TEST(SimWaves, MixScalesGroupCountsWithAFloorOfOne) {
  struct Case {
    float factor;
    std::size_t spawned;
  };
  for (const Case c : {Case{0.1f, 1}, Case{1.6f, 6}, Case{-3.0f, 1}}) {
    Builder b;
    b.enemy("grunt");
    b.wave({group("grunt", 4, 0.0f)});
    b.level().mix["grunt"] = c.factor;
    Sim s = b.make();
    s.apply(cmd::CallNextWave{});
    s.tick(dt);
    EXPECT_EQ(s.stats.spawned[0], c.spawned) << c.factor;
  }
}

// With hp_ramp 0.5 the health factor runs evenly from 1 - 0.5 on the first wave to 1 + 0.5 on the
// last. Over five waves each step is 0.25, so the second wave has 75 of 100 health.
TEST(SimWaves, HealthRampEclipseAndSpawnShareOfThePath) {
  Builder b;
  auto& e = b.enemy("grunt", 100.0f);
  e.shield = 20.0f;
  e.gold_reward = 7;
  for (int i = 0; i < 5; ++i) b.wave({group("grunt", 1, 0.0f)});
  b.level().hp_ramp = 0.5f;
  Sim s = b.make();
  const float want[] = {50.0f, 75.0f, 100.0f, 125.0f, 150.0f};
  for (std::size_t w = 0; w < 5; ++w) {
    s.spawn_enemy(0, w, 0, 0.0f);
    EXPECT_FLOAT_EQ(s.enemies.back().max_health, want[w]) << w;
  }

  // With one wave there is no last wave to ramp towards, and a share of w / (waves - 1) would
  // divide by zero. The level takes the start of the ramp, 50.
  Builder one;
  one.enemy("grunt", 100.0f).shield = 20.0f;
  one.wave({group("grunt", 1, 0.0f)});
  one.level().hp_ramp = 0.5f;
  Sim single = one.make();
  single.spawn_enemy(0, 0, 0, 0.0f);
  EXPECT_FLOAT_EQ(single.enemies.back().health, 50.0f);

  Builder ecl;
  ecl.enemy("grunt", 100.0f).shield = 20.0f;
  ecl.wave({group("grunt", 1, 0.0f)});
  // Eclipse adds a share of the health to the shield: 20 + 0.25 x 100 = 45, for both the current
  // and the maximum shield.
  ecl.level().modifiers.push_back(modifier(ModifierKind{ModifierKind::Eclipse{0.25f}}));
  auto g = group("grunt", 1, 0.0f);
  // A spawn point of 1.0 would put the enemy on the goal itself, so the share is limited to 0.95.
  g.spawn_at = 1.0f;
  ecl.level().waves[0].groups = {g};
  Sim dark = ecl.make();
  dark.apply(cmd::CallNextWave{});
  dark.tick(dt);
  ASSERT_EQ(dark.enemies.size(), 1u);
  EXPECT_FLOAT_EQ(dark.enemies[0].shield, 45.0f);
  EXPECT_FLOAT_EQ(dark.enemies[0].max_shield, 45.0f);
  // Spawned at 95 % of the 9-unit path, then moved one step.
  EXPECT_FLOAT_EQ(dark.enemies[0].distance, 0.95f * 9.0f + dt);
}

// Enemies without a path of their own take path 1, then 0, then 1. The cursor would give 0 next,
// so the fourth enemy on path 1 shows that its number 7 was limited to the last path.
TEST(SimWaves, PathlessGroupsShareARoundRobinCursor) {
  Builder b;
  b.enemy("grunt", 100.0f, 0.0f);
  b.level().map.extra_paths = {{{0, 7}, {9, 7}}};
  auto fixed = group("grunt", 1, 0.0f);
  fixed.path = 7;  // past the last path: the last path
  b.wave({group("grunt", 3, 0.0f), fixed});
  Sim s = b.make();
  s.apply(cmd::CallNextWave{});
  s.tick(dt);
  ASSERT_EQ(s.enemies.size(), 4u);
  EXPECT_EQ(s.enemies[0].path, 1u);
  EXPECT_EQ(s.enemies[1].path, 0u);
  EXPECT_EQ(s.enemies[2].path, 1u);
  EXPECT_EQ(s.enemies[3].path, 1u);
}

// The six enemies are 1 + 0 + 3 + 2. The unknown group must be skipped as a whole, since counting
// through 2 to the power of 40 spawns would never finish.
TEST(SimWaves, OddGroupsNeitherHangNorStall) {
  Builder b;
  b.enemy("grunt", 100.0f, 0.0f);
  // A group of count 0 (which still sends one), a group of an unknown enemy with a huge count
  // and no interval, a negative interval, then a real group: all in one step, and the run ends.
  b.wave({group("grunt", 0, 0.0f), group("nobody", std::size_t{1} << 40, 0.0f), group("grunt", 3, -1.0f),
          group("grunt", 2, 0.0f)});
  Sim s = b.make();
  s.apply(cmd::CallNextWave{});
  s.tick(dt);
  EXPECT_EQ(s.enemies.size(), 6u);
  EXPECT_TRUE(s.wave_runs.empty());

  // A huge group without an interval fills the field up to max_enemies in one step. The rest is
  // kept in the run rather than dropped, so the run stays open.
  Builder flood;
  flood.enemy("grunt", 100.0f, 0.0f);
  flood.wave({group("grunt", 100000, 0.0f)});
  Sim full = flood.make();
  full.apply(cmd::CallNextWave{});
  full.tick(dt);
  EXPECT_EQ(full.enemies.size(), Sim::max_enemies);  // the run waits for room
  EXPECT_EQ(full.wave_runs.size(), 1u);
}

TEST(SimWaves, AGroupOfCountZeroSendsOneEnemyAfterItsInterval) {
  Builder b;
  b.enemy("a");
  b.enemy("b");
  b.wave({group("a", 0, 0.5f), group("b", 1, 0.5f)});
  Sim s = b.make();
  s.apply(cmd::CallNextWave{});
  std::vector<std::pair<int, std::size_t>> spawned;  // step, enemy type
  for (int step = 1; step <= 90; ++step) {
    s.tick(dt);
    for (const auto& e : only<ev::EnemySpawned>(s.drain_events())) spawned.emplace_back(step, e.enemy_type);
  }
  // The same f32 sum the wave timer makes.
  int half = 0;
  // Counts about 30 steps for half a second. The second group starts its timer from 0 after the
  // first spawn, so it needs the same number again and lands at exactly 2 * half.
  for (float t = 0.0f; t < 0.5f; t += dt) ++half;
  const std::vector<std::pair<int, std::size_t>> expected{{half, 0}, {2 * half, 1}};
  EXPECT_EQ(spawned, expected);
  EXPECT_TRUE(s.wave_runs.empty());
}

// The call is refused with an error and changes nothing that would stop the win in the next step.
TEST(SimWaves, ALevelWithoutWavesIsWonAtOnce) {
  Builder b;
  Sim s = b.make();
  EXPECT_EQ(s.apply(cmd::CallNextWave{}).error(), kr_sim::sim::CommandError::NoNextWave);
  s.tick(dt);
  EXPECT_EQ(s.state, RunState::Won);
}

// Each flood level replaces the one before, so its cells dry out when the next level comes. Level
// 0 applies before any wave is called, and the fourth wave finds no higher level and stays at 2.
// With an interval of 100 s no enemy appears during the test.
TEST(SimWaves, FloodRisesWithTheWavesAndHoldsTowers) {
  Builder b;
  b.enemy("grunt", 100.0f, 0.0f);
  b.tower("arrow");
  for (int i = 0; i < 4; ++i) b.wave({group("grunt", 1, 100.0f)});
  b.level().modifiers.push_back(modifier(ModifierKind{ModifierKind::Flood{{{{1, 1}}, {{2, 2}}, {{3, 3}}}}}));
  Sim s = b.make();
  const std::uint32_t tower = *place(s, 0, 2, 2).id();
  s.tick(dt);
  EXPECT_EQ(s.flood_applied, 0u);
  EXPECT_EQ(only<ev::FloodLevelReached>(s.drain_events()).size(), 1u);
  EXPECT_TRUE(s.grid.blocked_cells.contains({1, 1}));
  EXPECT_FALSE(place(s, 0, 1, 1).is_ok());
  std::vector<std::size_t> levels;
  for (int w = 0; w < 4; ++w) {
    s.apply(cmd::CallNextWave{});
    s.tick(dt);
    for (const auto& f : only<ev::FloodLevelReached>(s.drain_events())) levels.push_back(f.level);
    // The second wave brings level 1, whose cell (2, 2) holds the tower.
    if (w == 1) {
      EXPECT_GT(s.tower(tower)->disabled_timer, 0.0f);
    }
  }
  EXPECT_EQ(levels, (std::vector<std::size_t>{1, 2}));  // level 0 was applied before wave 0
  EXPECT_EQ(s.flood_applied, 2u);
  EXPECT_FALSE(s.grid.blocked_cells.contains({2, 2}));
  s.tick(dt);
  s.tick(dt);
  EXPECT_EQ(s.tower(tower)->disabled_timer, 0.0f);  // one more step after the water left
}

// The field is cut down to two free cells, so a single draw of 0 or 1 names the cell, and the test
// can work it out beforehand on a copy of the generator state.
TEST(SimWaves, EruptionPicksAFreeCellByTheGeneratorAndDisablesItsTower) {
  Builder b;
  b.enemy("grunt", 100.0f, 0.0f);
  b.tower("arrow");
  b.wave({group("grunt", 1, 100.0f)});
  b.level().map.grid_width = 2;
  b.level().map.grid_depth = 2;
  b.level().map.waypoints = {{0, 0}, {0, 1}};  // column 0 is path: free cells (1,0) and (1,1)
  b.level().modifiers.push_back(modifier(ModifierKind{ModifierKind::Eruption{0.5f, 2.0f}}));
  Sim s = b.make();
  std::uint64_t rng = s.rng_state;
  const kr_sim::grid::Cell cell{1, kr_sim::sim::SimRng::pick(rng, 2)};
  // A cell with a tower on it still counts as free for the eruption, which is how the tower comes
  // to be disabled.
  const std::uint32_t tower = *place(s, 0, cell.x, cell.z).id();
  s.towers.front().disabled_timer = 0.5f;
  s.apply(cmd::CallNextWave{});
  int steps = 0;
  while (s.eruptions.empty() && steps < 100) {
    s.tick(dt);
    ++steps;
  }
  ASSERT_EQ(s.eruptions.size(), 1u);
  EXPECT_EQ(s.eruptions[0].cell, cell);
  // Equal states prove that the eruption took one draw and nothing else touched the generator.
  EXPECT_EQ(s.rng_state, rng);
  EXPECT_TRUE(s.grid.blocked_cells.contains(cell));
  const auto events = s.drain_events();
  const auto disabled = only<ev::TowerDisabled>(events);
  ASSERT_EQ(disabled.size(), 1u);
  EXPECT_EQ(disabled[0].tower, tower);
  EXPECT_FLOAT_EQ(disabled[0].duration, 2.0f);
  EXPECT_EQ(disabled[0].source, s.grid.cell_center(cell));
  EXPECT_GT(s.tower(tower)->disabled_timer, 1.9f);
  // The 130 steps outlast the 2 s of the eruption. Another one may have started on the other cell
  // by then, so the checks allow for that and look at the grid only when no eruption is left.
  run(s, 130);
  EXPECT_TRUE(s.eruptions.empty() || s.eruptions[0].cell != cell);
  if (s.eruptions.empty()) {
    EXPECT_FALSE(s.grid.blocked_cells.contains(cell));
  }
}

}  // namespace
