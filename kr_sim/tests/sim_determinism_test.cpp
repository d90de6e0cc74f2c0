/*
 * Plays one long scripted battle twice and compares everything it produced, line by line. The
 * builders set up a fight that leans on random draws, list order and neighbour searches; play runs
 * it with fixed commands at fixed steps and returns a text log of command results, events and the
 * final state. One test compares two identical runs, the other a normal run with one that swaps
 * the simulation for a copy before each step. Any change to play or the builders alters both sides
 * alike, so the tests compare runs with each other and not with stored results.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include "sim_fixture.hpp"

namespace {

using namespace sim_test;
using kr_sim::config::AbilityEffect;
using kr_sim::config::AttackKind;
using kr_sim::config::ModifierKind;
using kr_sim::config::Special;
namespace cmd = kr_sim::sim::command;

// A busy battle: evasive, healing, brooding and bursting enemies, three kinds of towers,
// eruptions and abilities, so every random draw and list order takes part.
Builder busy() {
  Builder b;
  b.level().map.grid_width = 12;
  b.level().map.grid_depth = 12;
  // The main path bends twice and is 16 units long, the extra one is straight and 11 long, so
  // enemies on the two paths move and are searched for in different places.
  b.level().map.waypoints = {{0, 5}, {6, 5}, {6, 10}, {11, 10}};
  b.level().map.extra_paths = {{{0, 1}, {11, 1}}};
  b.level().modifiers.push_back(modifier(ModifierKind{ModifierKind::Eruption{1.0f, 2.0f}}));
  auto& dodger = b.enemy("dodger", 60.0f, 1.5f, 3);
  // The fields are set through the returned reference before the next enemy is added, since adding
  // may move the list that the reference points into.
  dodger.evasion = 0.4f;
  dodger.armor = 3.0f;
  auto& medic = b.enemy("medic", 80.0f, 1.0f, 5);
  medic.heal_aura = kr_sim::config::HealAura{2.0f, 4.0f};
  auto& queen = b.enemy("queen", 200.0f, 0.6f, 10);
  queen.brood = kr_sim::config::Brood{"dodger", 2.0f, 2};
  queen.on_death_spawn = kr_sim::config::DeathSpawn{"medic", 2};
  b.wave({group("dodger", 6, 0.4f), group("medic", 3, 0.5f)});
  b.wave({group("queen", 2, 1.0f), group("dodger", 5, 0.2f)});
  b.wave({group("medic", 4, 0.3f), group("queen", 1, 0.0f)});

  b.tower("arrow", 50, 3.5f, 2.0f, 12.0f).specials = {{Special::Chain{2, 0.6f, 2.5f}}};
  auto& mortar = b.tower("mortar", 80, 4.0f, 0.5f, 30.0f);
  mortar.splash_radius = 1.5f;
  mortar.projectile_speed = 6.0f;
  mortar.specials = {
      {Special::Pool{0.3f, 1.0f, 2.0f}}, {Special::Contagion{}}, {Special::DeathBlast{1.0f, 0.2f}}};
  auto& ray = b.tower("ray", 90, 3.0f, 1.0f, 20.0f);
  ray.attack.value = AttackKind::Beam{0.5f, 2.0f};
  ray.specials = {{Special::Split{1}}};
  b.ability("holy", {AbilityEffect::HolyStrike{3, 25.0f}}, 5.0f);
  b.ability("meteor", {AbilityEffect::Meteor{60.0f, 2.0f, 0.8f}}, 7.0f);
  return b;
}

// The busy battle with auras that speed up and shield their neighbours.
Builder busier() {
  // The auras are added by id on top of the finished battle, so that busy itself, and the test
  // that uses it, stay as they are.
  Builder b = busy();
  for (auto& e : b.cfg.enemies) {
    if (e.id == "medic") e.haste_aura = kr_sim::config::HasteAura{2.5f, 1.4f};
    if (e.id == "queen") e.shield_aura = kr_sim::config::ShieldAura{3.0f, 15.0f, 1.5f};
  }
  return b;
}

// With `fresh_memory`, every step runs on a copy, which keeps no look-up from the step before.
std::vector<std::string> play(const Builder& b, bool fresh_memory = false) {
  Sim s = b.make();
  std::vector<std::string> log;
  auto note = [&](int tick, const kr_sim::sim::CommandResult& r) {
    log.push_back(std::to_string(tick) + (r.is_ok() ? " ok" : " error"));
  };
  // The limit of 5400 steps is 90 seconds and stops a battle that neither side wins.
  for (int tick = 0; tick < 60 * 90 && s.state == kr_sim::sim::RunState::Running; ++tick) {
    if (tick == 0) {
      note(tick, place(s, 0, 3, 4));
      note(tick, place(s, 1, 5, 7));
      note(tick, place(s, 2, 8, 9));
      note(tick, s.apply(cmd::CallNextWave{}));
    }
    // Casts come at steps 150, 450 and so on, 300 steps apart, which matches the cooldown of 5
    // seconds. Refusals are logged as errors, so a cooldown that ends a step late in one run shows
    // up as a difference.
    if (tick % 300 == 150) note(tick, s.apply(cmd::CastAbility{0, {}}));
    if (tick % 420 == 200) note(tick, s.apply(cmd::CastAbility{1, {-1.0f, 0.5f}}));
    if (tick == 900) note(tick, s.apply(cmd::CallNextWave{}));
    // The copy must carry everything that decides the battle, such as timers, lists and the random
    // state; a field forgotten in copying would make the logs part.
    if (fresh_memory) s = Sim(s);
    s.tick(dt);
    for (const auto& line : lines(s.drain_events())) log.push_back(std::to_string(tick) + " " + line);
  }
  // The random state exposes a run that made a different number of draws even if no event betrayed
  // it.
  log.push_back("gold=" + std::to_string(s.gold) + " lives=" + std::to_string(s.lives) +
                " score=" + std::to_string(s.score) + " rng=" + std::to_string(s.rng_state));
  for (const auto& e : s.enemies) {
    // Floats are logged by their bits, because to_string rounds to six decimals and would hide a
    // difference in the last places.
    log.push_back(std::to_string(e.id) + " " + std::to_string(std::bit_cast<std::uint32_t>(e.health)) + " " +
                  std::to_string(std::bit_cast<std::uint32_t>(e.shield)) + " " +
                  std::to_string(std::bit_cast<std::uint32_t>(e.distance)));
  }
  return log;
}

TEST(SimDeterminism, TheSameCommandsGiveTheSameEventsBitForBit) {
  const Builder b = busy();
  const auto first = play(b);
  const auto second = play(b);
  // Two empty or very short logs would also be equal; this makes sure that a real battle was
  // compared.
  ASSERT_GT(first.size(), 200u);
  EXPECT_EQ(first, second);
  // The run exercised what it is meant to: draws, chains, pools and deaths.
  auto count = [&](const std::string& kind) {
    return std::count_if(first.begin(), first.end(),
                         [&](const std::string& l) { return l.find(kind) != std::string::npos; });
  };
  EXPECT_GT(count("AttackEvaded"), 0);
  EXPECT_GT(count("ChainJump"), 0);
  EXPECT_GT(count("PoolCreated"), 0);
  EXPECT_GT(count("EruptionStarted"), 0);
  EXPECT_GT(count("EnemyKilled"), 0);
}

// Look-ups kept from one step to the next must answer as ones built afresh every step.
TEST(SimDeterminism, KeptLookUpsGiveWhatFreshOnesGive) {
  // The aura version is used because healing, haste and shield pulses depend on which enemies
  // stand near, just what a stale look-up would get wrong.
  const Builder b = busier();
  const auto kept = play(b);
  const auto fresh = play(b, true);
  ASSERT_GT(kept.size(), 200u);
  EXPECT_EQ(kept, fresh);
  auto count = [&](const std::string& kind) {
    return std::count_if(kept.begin(), kept.end(),
                         [&](const std::string& l) { return l.find(kind) != std::string::npos; });
  };
  // Equality proves little for features that did not occur, so the pulses, jumps and pools must
  // appear at least once.
  EXPECT_GT(count("ShieldPulse"), 0);
  EXPECT_GT(count("ChainJump"), 0);
  EXPECT_GT(count("PoolCreated"), 0);
}

}  // namespace
