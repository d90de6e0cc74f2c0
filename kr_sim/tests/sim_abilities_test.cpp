/*
 * Casts abilities on small hand-built fields and checks the state and events they leave behind.
 * Enemies are put on the path directly with spawn_enemy, and timers and flags are set by hand
 * where a case needs them. The random strikes are checked by replaying the draws on a copy of the
 * generator state taken before the cast, so the replay and the sim start from the same point.
 */
#include <gtest/gtest.h>

#include "kr_sim/sim/rng.hpp"
#include "sim_fixture.hpp"

namespace {

using namespace sim_test;
using kr_sim::config::AbilityEffect;
namespace cmd = kr_sim::sim::command;
namespace ev = kr_sim::sim::event;

Builder field() {
  Builder b;
  b.enemy("post", 100.0f, 0.0f);
  b.enemy("mole", 100.0f, 0.0f).burrow = kr_sim::config::Burrow{0.0f, 1.0f};
  // No test here calls this wave; the enemies come from spawn_enemy.
  b.wave({group("post", 1, 1000.0f)});
  return b;
}

// The ids a holy strike over every candidate (by list index) hits, drawn from `rng` as the sim
// draws them: a struck candidate's place is taken by the last one.
std::vector<std::uint32_t> strike_order(const Sim& s, std::uint64_t& rng,
                                        std::vector<std::size_t> candidates) {
  std::vector<std::uint32_t> order;
  while (!candidates.empty()) {
    // The pick advances rng through the reference, so the caller ends up with the state the sim
    // should have after the same number of draws.
    const std::size_t pick = kr_sim::sim::SimRng::pick(rng, candidates.size());
    order.push_back(s.enemies[candidates[pick]].id);
    // With {0, 1, 2, 3} and a pick of 1, the list becomes {0, 3, 2}. A pick of the last place
    // copies it onto itself, and the pop still removes it.
    candidates[pick] = candidates.back();
    candidates.pop_back();
  }
  return order;
}

TEST(SimAbilities, HolyStrikeHitsEachCandidateOnceByTheGenerator) {
  Builder b = field();
  // Up to ten strikes are allowed, but a candidate is struck only once, so two candidates give two
  // hits.
  b.ability("holy", {AbilityEffect::HolyStrike{10, 30.0f}});
  Sim s = b.make();
  s.spawn_enemy(0, 0, 0, 1.0f);
  s.spawn_enemy(1, 0, 0, 2.0f);  // burrowed: not a candidate
  s.spawn_enemy(0, 0, 0, 3.0f);
  s.tick(dt);
  std::uint64_t rng = s.rng_state;
  const std::vector<std::uint32_t> order = strike_order(s, rng, {0, 2});
  // Clears the events of the spawns and the tick, so that what is drained next belongs to the cast
  // alone.
  s.drain_events();
  ASSERT_TRUE(s.apply(cmd::CastAbility{0, {}}).is_ok());
  const auto events = s.drain_events();
  const auto hits = only<ev::EnemyDamaged>(events);
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].enemy, order[0]);
  EXPECT_EQ(hits[1].enemy, order[1]);
  EXPECT_FALSE(hits[0].area);
  EXPECT_FALSE(hits[0].source.has_value());
  EXPECT_EQ(only<ev::HolyStrikeHit>(events).size(), 2u);
  EXPECT_EQ(events.back().kind(), kr_sim::sim::EventKind::AbilityCast);
  // Equal states show that the cast drew once per hit and used the generator for nothing else.
  EXPECT_EQ(s.rng_state, rng);
  EXPECT_FLOAT_EQ(s.stats.ability_damage, 60.0f);

  // Revealed, the mole is a candidate too.
  s.enemies[1].is_revealed = true;
  // Clears any cooldown left by the first cast, which would otherwise refuse the second.
  s.ability_cooldowns[0] = 0.0f;
  s.apply(cmd::CastAbility{0, {}});
  EXPECT_EQ(only<ev::HolyStrikeHit>(s.drain_events()).size(), 3u);
}

TEST(SimAbilities, TimeRiftKeepsTheLongerStunAndBlizzardsReplace) {
  Builder b = field();
  b.ability("rift", {AbilityEffect::TimeRift{1.0f, 2.0f}}, 0.0f);
  b.ability("blizz", {AbilityEffect::Blizzard{0.5f, 4.0f}}, 0.0f);
  b.ability("blizz2", {AbilityEffect::Blizzard{0.2f, 1.0f}}, 0.0f);
  Sim s = b.make();
  s.spawn_enemy(0, 0, 0, 1.0f);
  s.spawn_enemy(0, 0, 0, 1.5f);
  s.spawn_enemy(0, 0, 0, 5.0f);
  s.enemies[1].stun_timer = 5.0f;
  // Centred on the first enemy. The second is in reach but already holds 5.0, which beats the new
  // 2.0, and the third is out of reach and stays at 0.
  s.apply(cmd::CastAbility{0, s.enemies[0].position});
  EXPECT_EQ(s.enemies[0].stun_timer, 2.0f);
  EXPECT_EQ(s.enemies[1].stun_timer, 5.0f);
  EXPECT_EQ(s.enemies[2].stun_timer, 0.0f);
  s.apply(cmd::CastAbility{1, {}});
  s.apply(cmd::CastAbility{2, {}});
  // The later blizzard wins although it is shorter: 0.2 and 1.0 replace 0.5 and 4.0, with no
  // maximum taken as for stuns.
  EXPECT_EQ(s.blizzard_slow, 0.2f);
  EXPECT_EQ(s.blizzard_timer, 1.0f);
}

TEST(SimAbilities, BarricadeFarAwayLandsOnTheNearestPath) {
  Builder b = field();
  b.ability("wall", {AbilityEffect::Barricade{50.0f, 3.0f}});
  Sim s = b.make();
  ASSERT_TRUE(s.apply(cmd::CastAbility{0, {100.0f, 80.0f}}).is_ok());
  ASSERT_EQ(s.barricades.size(), 1u);
  // The cast point is far off the path, so the barricade lands on the path's end, 9.0 along it.
  EXPECT_EQ(s.barricades[0].position, s.grid.paths[0].back());
  EXPECT_FLOAT_EQ(s.barricades[0].distance, 9.0f);
  const auto placed = only<ev::BarricadePlaced>(s.drain_events());
  ASSERT_EQ(placed.size(), 1u);
  EXPECT_EQ(placed[0].barricade, 1u);
  // Runs past the barricade's duration of 3.0. No enemy was spawned, so time alone removes it, and
  // that too is reported as BarricadeBroken.
  run(s, 181);
  EXPECT_TRUE(s.barricades.empty());
  EXPECT_EQ(only<ev::BarricadeBroken>(s.drain_events()).size(), 1u);
}

TEST(SimAbilities, TimedEffectsActOnlyWhileTheirTimersRun) {
  Builder b = field();
  b.tower("gun", 10, 5.0f, 1.0f, 10.0f);
  b.ability("horn", {AbilityEffect::WarHorn{2.0f, 0.5f}});
  Sim s = b.make();
  place(s, 0, 4, 4);
  s.apply(cmd::CastAbility{0, {}});
  s.tick(dt);
  EXPECT_EQ(s.towers[0].fire_rate_mult, 2.0f);
  // Together with the tick above, this outlasts the horn's 0.5, and the tower's own factor falls
  // back to 1.
  run(s, 30);
  EXPECT_EQ(s.war_horn_timer, 0.0f);
  EXPECT_EQ(s.war_horn_mult, 2.0f);  // the factor stays, the timer decides
  EXPECT_EQ(s.towers[0].fire_rate_mult, 1.0f);
}

}  // namespace

namespace {

// A struck candidate's place is taken by the last one: striking all eight, the order differs from
// removing it and closing the gap.
TEST(SimAbilities, HolyStrikeFillsAStruckCandidatesPlaceWithTheLast) {
  Builder b = field();
  b.ability("holy", {AbilityEffect::HolyStrike{8, 30.0f}});
  Sim s = b.make();
  for (int i = 0; i < 8; ++i) s.spawn_enemy(0, 0, 0, 0.5f + static_cast<float>(i));
  std::uint64_t rng = s.rng_state;
  // Replayed before the cast, on the copied state, so the sim's own generator is still untouched
  // when the strike begins.
  const std::vector<std::uint32_t> order = strike_order(s, rng, {0, 1, 2, 3, 4, 5, 6, 7});
  ASSERT_TRUE(s.apply(cmd::CastAbility{0, {}}).is_ok());
  std::vector<std::uint32_t> struck;
  for (const auto& hit : only<ev::EnemyDamaged>(s.drain_events())) struck.push_back(hit.enemy);
  EXPECT_EQ(struck, order);
}

}  // namespace
