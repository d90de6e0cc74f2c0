/*
 * These tests cover what a Sim keeps between steps: its starting values, the random state, the ids
 * of its records and the queue of events. Each builds its own configuration, so no state passes
 * from one test to another. The lookup tests compare the by-id views with the lists themselves,
 * and the event tests compare whole formatted lines, so a change to a field's name, order or
 * number format shows up here.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "kr_sim/sim/rng.hpp"
#include "sim_fixture.hpp"

namespace {

using namespace sim_test;
using kr_sim::sim::RunState;
using kr_sim::sim::SimRng;
namespace ev = kr_sim::sim::event;

TEST(SimState, CreateTakesDifficultyLevelAndClampsTheIndex) {
  Builder b;
  b.enemy("grunt");
  b.tower("arrow");
  b.wave({group("grunt", 1, 1.0f)});
  b.cfg.difficulties.hard.starting_gold = 300;
  b.cfg.difficulties.hard.lives = 7;
  b.cfg.difficulties.hard.enemy_hp_mult = 1.5f;
  b.cfg.difficulties.hard.gold_reward_mult = 0.5f;
  b.cfg.difficulties.hard.enemy_speed_mult = 1.25f;
  // The copy is taken before the factors below are set, so level 0 stays without them and level 1
  // inherits the one wave.
  b.cfg.levels.push_back(b.level());
  b.level(1).bonus_gold = 40;
  b.level(1).enemy_hp_mult = 2.0f;
  b.level(1).reward_mult = 3.0f;

  // Only levels 0 and 1 exist, so index 9 becomes 1; difficulty 2 selects hard.
  const Sim s = b.make(9, 2);
  EXPECT_EQ(s.level_index, 1u);
  // The level's bonus is added to the difficulty's gold, 300 + 40, while the factors multiply:
  // health 1.5 * 2 = 3 and reward 0.5 * 3 = 1.5.
  EXPECT_EQ(s.gold, 340);
  EXPECT_EQ(s.lives, 7);
  EXPECT_EQ(s.max_lives, 7);
  EXPECT_FLOAT_EQ(s.enemy_hp_mult, 3.0f);
  EXPECT_FLOAT_EQ(s.gold_mult, 1.5f);
  EXPECT_FLOAT_EQ(s.enemy_speed_mult, 1.25f);
  // The seed comes from the clamped index, not from the 9 that was asked for.
  EXPECT_EQ(s.rng_state, SimRng::seed(1));
  EXPECT_EQ(s.state, RunState::Running);
  EXPECT_EQ(s.stats.spawned.size(), 1u);
  EXPECT_EQ(s.stats.tower_damage.size(), 1u);
  EXPECT_EQ(s.stats.wave_lives_lost.size(), 1u);

  const Sim plain = b.make(0, 2);
  EXPECT_FLOAT_EQ(plain.enemy_hp_mult, 1.5f);  // absent level factors count as 1
  EXPECT_FLOAT_EQ(plain.gold_mult, 0.5f);
  EXPECT_EQ(b.make(1, 0).rng_state, b.make(1, 2).rng_state);  // the seed ignores difficulty
}

TEST(SimState, RngFollowsTheXorshiftFormula) {
  std::uint64_t x = SimRng::seed(0);
  EXPECT_EQ(x, 0x2545F4914F6CDD1Dull ^ 0x9E3779B97F4A7C15ull);
  std::uint64_t want = x;
  want ^= want << 13;
  want ^= want >> 7;
  want ^= want << 17;
  // next() advances the state it is given, so x must now equal the value worked out by hand.
  const float v = SimRng::next(x);
  EXPECT_EQ(x, want);
  // The shift leaves the top 24 bits, which a float holds exactly. Dividing by 2^24 keeps the
  // result below 1, since the largest is (2^24 - 1) / 2^24.
  EXPECT_EQ(v, static_cast<float>(want >> 40) / 16777216.0f);
  for (int i = 0; i < 1000; ++i) {
    const float r = SimRng::next(x);
    ASSERT_GE(r, 0.0f);
    ASSERT_LT(r, 1.0f);
    ASSERT_LT(SimRng::pick(x, 3), 3u);
  }
}

TEST(SimState, IdsAreSharedAcrossKindsAndLookupsFindThem) {
  Builder b;
  b.enemy("grunt");
  b.tower("arrow");
  // With interval 0 all three enemies spawn in one step and take ids 1 to 3, which leaves 4 for
  // the tower.
  b.wave({group("grunt", 3, 0.0f)});
  Sim s = b.make();
  EXPECT_EQ(s.next_wave(), 0u);
  ASSERT_TRUE(s.apply(kr_sim::sim::command::CallNextWave{}).is_ok());
  EXPECT_FALSE(s.next_wave().has_value());
  s.tick(dt);
  ASSERT_EQ(s.enemies.size(), 3u);
  const auto placed = place(s, 0, 2, 2);
  EXPECT_EQ(placed.id(), 4u);
  EXPECT_EQ(s.tower(4)->cell, (kr_sim::grid::Cell{2, 2}));
  EXPECT_EQ(s.tower_at({2, 2})->id, 4u);
  EXPECT_EQ(s.tower_at({3, 3}), nullptr);
  EXPECT_EQ(s.enemy(2)->id, 2u);
  // Id 4 is in use, but by a tower, so the enemy lookup must not find it; the line below checks
  // the reverse.
  EXPECT_EQ(s.enemy(4), nullptr);
  EXPECT_EQ(s.tower(1), nullptr);
}

// The views find their records by id through a binary search, which holds only while the lists
// stay in id order as records come and go out of order.
TEST(SimState, EveryLivingRecordIsFoundByItsIdWhileOthersComeAndGo) {
  Builder b;
  // Mixed health and speed make later enemies die or leak before earlier ones, so ids leave the
  // list out of order.
  b.enemy("frail", 5.0f, 1.5f);
  b.enemy("tough", 400.0f, 0.6f);
  b.enemy("quick", 30.0f, 3.0f);
  // A shot moves only about 0.04 units a step, so several are in flight at once.
  b.tower("slow shot", 10, 4.0f, 3.0f, 10.0f).projectile_speed = 2.5f;
  b.wave({group("tough", 6, 0.4f), group("frail", 10, 0.15f), group("quick", 8, 0.3f)});
  Sim s = b.make();
  ASSERT_TRUE(place(s, 0, 2, 4).is_ok());
  ASSERT_TRUE(place(s, 0, 6, 6).is_ok());
  ASSERT_TRUE(s.apply(kr_sim::sim::command::CallNextWave{}).is_ok());
  // The last_ lists hold the ids of the previous step, and the gone_ lists gather every id that
  // was there and then was missing, in order of departure.
  std::vector<std::uint32_t> gone_enemies, gone_projectiles, last_enemies, last_projectiles;
  std::size_t most_projectiles = 0;
  for (int tick = 0; tick < 1200; ++tick) {
    s.tick(dt);
    std::vector<std::uint32_t> enemies, projectiles;
    for (const auto& e : s.enemies) {
      // Comparing addresses proves that the lookup returns the record in the list and not merely
      // one with an equal id.
      ASSERT_EQ(s.enemy(e.id), &e) << "tick " << tick;
      enemies.push_back(e.id);
    }
    for (const auto& p : s.projectiles) {
      ASSERT_EQ(s.projectile(p.id), &p) << "tick " << tick;
      projectiles.push_back(p.id);
    }
    most_projectiles = std::max(most_projectiles, projectiles.size());
    for (std::uint32_t id : last_enemies)
      if (std::find(enemies.begin(), enemies.end(), id) == enemies.end()) gone_enemies.push_back(id);
    for (std::uint32_t id : last_projectiles)
      if (std::find(projectiles.begin(), projectiles.end(), id) == projectiles.end()) gone_projectiles.push_back(id);
    // Every departed id is checked again in each later step, so an id that came back into use
    // would fail here.
    for (std::uint32_t id : gone_enemies) ASSERT_EQ(s.enemy(id), nullptr) << "tick " << tick;
    for (std::uint32_t id : gone_projectiles) ASSERT_EQ(s.projectile(id), nullptr) << "tick " << tick;
    last_enemies = std::move(enemies);
    last_projectiles = std::move(projectiles);
  }
  // The battle really had records leave from the middle of both lists.
  EXPECT_GE(gone_enemies.size(), 20u);
  EXPECT_GE(gone_projectiles.size(), 20u);
  EXPECT_GE(most_projectiles, 3u);
  EXPECT_FALSE(std::is_sorted(gone_enemies.begin(), gone_enemies.end()));
  EXPECT_FALSE(std::is_sorted(gone_projectiles.begin(), gone_projectiles.end()));
  // next_id has not been handed out yet, so this searches past the highest id in the list.
  EXPECT_EQ(s.projectile(s.next_id), nullptr);
}

TEST(SimState, DrainReturnsEventsOnceInOrder) {
  Builder b;
  b.enemy("grunt");
  b.wave({group("grunt", 2, 0.0f)});
  Sim s = b.make();
  EXPECT_TRUE(s.drain_events().empty());
  s.apply(kr_sim::sim::command::CallNextWave{});
  s.tick(dt);
  // The second step adds nothing, but the events of the command and the first step must survive it
  // until they are drained.
  s.tick(dt);
  const auto first = lines(s.drain_events());
  const std::vector<std::string> want = {"WaveStarted wave=0", "EnemySpawned enemy=1 enemy_type=0",
                                         "EnemySpawned enemy=2 enemy_type=0"};
  EXPECT_EQ(first, want);
  EXPECT_TRUE(s.drain_events().empty());
}

TEST(SimState, EventRecordIsFixedSizeAndFormatsEveryField) {
  // A new or wider event field that makes the record grow stops the build here.
  static_assert(sizeof(kr_sim::sim::SimEvent) == 32);
  const kr_sim::sim::SimEvent pool = ev::PoolCreated{
      .pool = 7, .radius = 1.5f, .duration = 0.1f, .position = {-2.25f, 3.0f}, .tower_type = 2};
  EXPECT_EQ(kr_sim::sim::format_event(pool),
            "PoolCreated pool=7 radius=1.5 duration=0.1 position=-2.25,3 tower_type=2");
  const kr_sim::sim::SimEvent hit = ev::EnemyDamaged{.area = true, .enemy = 3, .amount = 12.5f, .source = {}};
  EXPECT_EQ(kr_sim::sim::format_event(hit), "EnemyDamaged area=true enemy=3 amount=12.5 source=none");
  EXPECT_FALSE(hit.get<ev::PoolCreated>().has_value());
  EXPECT_EQ(kr_sim::sim::format_event(ev::RunWon{}), "RunWon");
}

}  // namespace
