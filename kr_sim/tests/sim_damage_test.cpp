/*
 * Checks what a hit does to an enemy: how much health and shield it takes, which totals and events
 * record it, and which statuses it leaves behind. Each test configures a Builder, makes a Sim from
 * it, spawns enemies and then overwrites their fields, so that one rule at a time decides the
 * result. Hits enter directly through damage_enemy and apply_hit_specials, or through an ability
 * or status that takes effect in tick. Events pile up until drain_events empties the queue, so a
 * test that counts them must drain leftovers, such as those of spawning, first.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "sim_fixture.hpp"

namespace {

using namespace sim_test;
using kr_sim::config::DamageType;
using kr_sim::config::Special;
using kr_sim::config::StatusKind;
namespace ev = kr_sim::sim::event;

// The defaults describe an enemy without protection; vulnerability is a multiplier, so its neutral
// value is 1, not 0. The cases fill this struct by position, so reordering the fields would
// silently change them: {30, 25, 0, 0, 1} means armour 30, shred 25, no resistance and normal
// vulnerability.
struct Target {
  float armor = 0.0f;
  float shred = 0.0f;
  float phys = 0.0f;
  float magic = 0.0f;
  float vulnerable = 1.0f;
};

// Armour is subtracted from a physical hit, but a fifth of the hit gets through: 10 against 30
// would be negative, so 2 is dealt. Shred of 40 against armour 30 leaves 0 rather than -10, hence
// 10 and not 20. Piercing skips the armour yet not the physical resistance: 10 x 0.8 = 8. For the
// last case 10 x 1.5 - 5 = 10, while subtracting first would give 7.5.
TEST(SimDamage, ArmourFloorResistanceAndVulnerability) {
  struct Case {
    Target t;
    float amount;
    DamageType type;
    bool pierce;
    float dealt;
  };
  const Case cases[] = {
      {{30, 0, 0, 0, 1}, 10, DamageType::Physical, false, 2},   // 20 % floor
      {{30, 25, 0, 0, 1}, 10, DamageType::Physical, false, 5},  // shred lowers armour
      {{30, 40, 0, 0, 1}, 10, DamageType::Physical, false, 10},
      {{30, 0, 0, 0.5f, 1}, 10, DamageType::Magic, false, 5},     // magic ignores armour
      {{30, 0, 0.2f, 0, 1}, 10, DamageType::Physical, true, 8},   // pierce
      {{5, 0, 0, 0, 1.5f}, 10, DamageType::Physical, false, 10},  // vulnerable before armour
  };
  for (const Case& c : cases) {
    Builder b;
    b.enemy("e", 100.0f);
    Sim s = b.make();
    const std::size_t i = spawn(s, 0);
    auto& e = s.enemies[i];
    e.armor = c.t.armor;
    e.shred_amount = c.t.shred;
    e.physical_resist = c.t.phys;
    e.magic_resist = c.t.magic;
    e.vulnerable_mult = c.t.vulnerable;
    // The multiplier is paired with a running timer, as a real vulnerability would be; neutral
    // cases leave the timer at zero.
    e.vulnerable_timer = c.t.vulnerable != 1.0f ? 1.0f : 0.0f;
    s.damage_enemy(i, c.amount, c.type, c.pierce, std::nullopt, false, true);
    EXPECT_FLOAT_EQ(100.0f - s.enemies[i].health, c.dealt) << c.t.armor << " " << c.t.shred;
  }
}

// The 50 damage splits into 20 from the shield and 30 from health, yet the statistics and the
// event both carry the whole 50.
TEST(SimDamage, ShieldFirstAndStatisticsWithoutOverkill) {
  Builder b;
  b.enemy("e", 100.0f).shield = 20.0f;
  b.enemy("weak", 30.0f);
  b.tower("t");
  Sim s = b.make();
  const std::size_t i = spawn(s, 0);
  // The source 0 credits the tower type, and the last two arguments mark the hit as area damage
  // and ask for an event.
  s.damage_enemy(i, 50.0f, DamageType::Physical, false, 0, true, true);
  EXPECT_EQ(s.enemies[i].shield, 0.0f);
  EXPECT_EQ(s.enemies[i].health, 70.0f);
  EXPECT_EQ(s.stats.tower_damage[0], 50.0f);
  const auto hits = only<ev::EnemyDamaged>(s.drain_events());
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].amount, 50.0f);
  EXPECT_TRUE(hits[0].area);
  EXPECT_EQ(hits[0].source, 0u);

  const std::size_t w = spawn(s, 1);
  s.drain_events();
  s.damage_enemy(w, 500.0f, DamageType::Physical, false, std::nullopt, false, false);
  // Health may go below zero, 30 - 500 = -470, but the statistics count only the 30 that was there
  // to take. Without a source the amount goes to ability_damage.
  EXPECT_EQ(s.enemies[w].health, -470.0f);
  EXPECT_EQ(s.stats.ability_damage, 30.0f);
  // The last argument was false, so the hit changed health and totals without leaving an event.
  EXPECT_TRUE(s.drain_events().empty());
  // Dead enemies take nothing more; zero or NaN amounts do nothing.
  s.damage_enemy(w, 5.0f, DamageType::Magic, false, std::nullopt, false, true);
  // A NaN that reached the subtraction would turn health into NaN for good, and every later
  // comparison with it would be false.
  s.damage_enemy(i, std::nanf(""), DamageType::Magic, false, std::nullopt, false, true);
  s.damage_enemy(i, 0.0f, DamageType::Magic, false, std::nullopt, false, true);
  EXPECT_EQ(s.enemies[i].health, 70.0f);
  EXPECT_TRUE(s.drain_events().empty());
}

// An ethereal enemy shrugs off physical hits only, a burrowed one magic as well; being revealed
// lifts both protections.
TEST(SimDamage, EtherealAndBurrowedUnlessRevealed) {
  struct Case {
    bool ethereal;
    bool burrowed;
    bool revealed;
    DamageType type;
    bool hurt;
  };
  const Case cases[] = {
      {true, false, false, DamageType::Physical, false}, {true, false, false, DamageType::Magic, true},
      {true, false, true, DamageType::Physical, true},   {false, true, false, DamageType::Magic, false},
      {false, true, true, DamageType::Physical, true},
  };
  for (const Case& c : cases) {
    Builder b;
    b.enemy("e", 100.0f);
    Sim s = b.make();
    const std::size_t i = spawn(s, 0);
    s.enemies[i].is_ethereal = c.ethereal;
    s.enemies[i].is_burrowed = c.burrowed;
    s.enemies[i].is_revealed = c.revealed;
    s.damage_enemy(i, 10.0f, c.type, false, std::nullopt, false, true);
    EXPECT_EQ(s.enemies[i].health < 100.0f, c.hurt);
  }
}

// The factor comes from the tower type named as source, here index 0: the walker loses 10 x 0.5 =
// 5 and the flying enemy the full 10.
TEST(SimDamage, GroundFactorAppliesToGroundTargetsOnly) {
  Builder b;
  b.enemy("walker", 100.0f);
  b.enemy("bird", 100.0f).is_flying = true;
  b.tower("t").ground_damage_mult = 0.5f;
  Sim s = b.make();
  const std::size_t walker = spawn(s, 0);
  const std::size_t bird = spawn(s, 1);
  s.damage_enemy(walker, 10.0f, DamageType::Magic, false, 0, false, false);
  s.damage_enemy(bird, 10.0f, DamageType::Magic, false, 0, false, false);
  EXPECT_EQ(s.enemies[walker].health, 95.0f);
  EXPECT_EQ(s.enemies[bird].health, 90.0f);
}

// Builds a projectile with only the fields these tests need. Tower type 3 is an arbitrary non-zero
// index, so a source left at zero would show up in the checks.
kr_sim::sim::SimProjectile projectile(std::vector<Special> specials, float slow = 0.0f) {
  kr_sim::sim::SimProjectile p;
  p.tower_type = 3;
  p.slow_factor = slow;
  p.specials = std::move(specials);
  return p;
}

TEST(SimDamage, HitSpecialsKeepTheStrongestMagnitude) {
  Builder b;
  b.enemy("e", 100.0f);
  Sim s = b.make();
  const std::size_t i = spawn(s, 0);
  // The burn takes a share of the hit as damage per second: 0.25 x 40 = 10 for 4 seconds.
  const Special burn{Special::Burn{0.25f, 4.0f}};
  s.apply_hit_specials(i, projectile({burn}), 40.0f);
  EXPECT_EQ(s.enemies[i].burn_dps, 10.0f);
  EXPECT_EQ(s.enemies[i].burn_source, 3u);
  s.enemies[i].burn_timer = 1.0f;
  // This hit would burn at only 0.25 x 20 = 5, so the stronger 10 stays, while the timer still
  // goes back to 4.
  s.apply_hit_specials(i, projectile({burn}), 20.0f);
  EXPECT_EQ(s.enemies[i].burn_dps, 10.0f);
  EXPECT_EQ(s.enemies[i].burn_timer, 4.0f);

  // The strongest slow sits in the middle, so neither keeping the first nor taking the latest
  // would end at 0.5. Shortening the timer before each hit makes its return to 3 visible, even for
  // the weaker slow of 0.2.
  for (float slow : {0.3f, 0.5f, 0.2f}) {
    s.enemies[i].slow_timer = 0.5f;
    s.apply_hit_specials(i, projectile({}, slow), 1.0f);
    EXPECT_EQ(s.enemies[i].slow_timer, 3.0f);
  }
  EXPECT_EQ(s.enemies[i].slow_amount, 0.5f);

  s.apply_hit_specials(i,
                       projectile({{Special::Stun{2.0f}},
                                   {Special::Vulnerable{1.5f, 3.0f}},
                                   {Special::ArmorShred{4.0f, 2.0f}},
                                   {Special::DeathBlast{2.0f, 0.5f}}}),
                       1.0f);
  const auto& e = s.enemies[i];
  EXPECT_EQ(e.stun_timer, 2.0f);
  EXPECT_EQ(e.vulnerable_mult, 1.5f);
  EXPECT_EQ(e.vulnerable_timer, 3.0f);
  EXPECT_EQ(e.shred_amount, 4.0f);
  ASSERT_TRUE(e.death_blast_mark.has_value());
  EXPECT_EQ(e.death_blast_mark->tower_type, 3u);
}

// The projectile carries four statuses and the enemy resists three; the vulnerability must still
// land, so one immunity must not end the handling of the rest.
TEST(SimDamage, ImmunitiesBlockOnlyTheirStatus) {
  Builder b;
  b.enemy("e", 100.0f).immune = {StatusKind::Burn, StatusKind::Slow, StatusKind::Stun};
  Sim s = b.make();
  const std::size_t i = spawn(s, 0);
  s.apply_hit_specials(
      i,
      projectile({{Special::Burn{1.0f, 4.0f}}, {Special::Stun{2.0f}}, {Special::Vulnerable{2.0f, 3.0f}}},
                 0.5f),
      10.0f);
  const auto& e = s.enemies[i];
  EXPECT_EQ(e.burn_timer, 0.0f);
  EXPECT_EQ(e.slow_timer, 0.0f);
  EXPECT_EQ(e.stun_timer, 0.0f);
  EXPECT_EQ(e.vulnerable_mult, 2.0f);
}

}  // namespace

namespace {

// The second hit is weaker and shorter. Its burn of 0.1 x 40 = 4 loses to 20, but its timer of 1
// replaces the longer 5: timers take the latest value, not the maximum.
TEST(SimDamage, TimersOfBurnAndVulnerabilityRestartWhileMagnitudesKeepTheirMaximum) {
  Builder b;
  b.enemy("e", 100.0f);
  Sim s = b.make();
  const std::size_t i = spawn(s, 0);
  s.apply_hit_specials(i, projectile({{Special::Burn{0.5f, 5.0f}}, {Special::Vulnerable{2.0f, 5.0f}}}), 40.0f);
  s.apply_hit_specials(i, projectile({{Special::Burn{0.1f, 1.0f}}, {Special::Vulnerable{1.2f, 1.0f}}}), 40.0f);
  const auto& e = s.enemies[i];
  EXPECT_EQ(e.burn_dps, 20.0f);
  EXPECT_EQ(e.burn_timer, 1.0f);
  EXPECT_EQ(e.vulnerable_mult, 2.0f);
  EXPECT_EQ(e.vulnerable_timer, 1.0f);
}

// The shield of 30 swallows both hits of 10, one direct and one from a meteor with no delay, so
// health stays at 100 although each event reports 10.
TEST(SimDamage, TheEventReportsTheAmountBeforeTheShieldTakesItsShare) {
  Builder b;
  b.enemy("e", 100.0f).shield = 30.0f;
  Sim s = b.make();
  const std::size_t i = spawn(s, 0);
  s.damage_enemy(i, 10.0f, DamageType::Magic, false, std::nullopt, false, true);
  s.apply_ability_effect({kr_sim::config::AbilityEffect::Meteor{10.0f, 1.0f, 0.0f}}, s.enemies[i].position.x,
                         s.enemies[i].position.z);
  s.tick(dt);  // the meteor lands
  const auto hits = only<ev::EnemyDamaged>(s.drain_events());
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].amount, 10.0f);
  EXPECT_EQ(hits[1].amount, 10.0f);
  EXPECT_EQ(s.enemies[i].shield, 10.0f);
  EXPECT_EQ(s.enemies[i].health, 100.0f);
}

// Every road to health multiplies by the vulnerability: towers, burns, meteors, death blasts.
TEST(SimDamage, VulnerabilityMultipliesEveryKindOfDamage) {
  // Each hit is a lambda without captures, which converts to a plain function pointer, and it must
  // hurt enemy 0 by 10 before vulnerability doubles that.
  struct Case {
    const char* what;
    void (*hit)(Sim&);
    float loss;
  };
  const Case cases[] = {
      {"tower hit", [](Sim& s) { s.damage_enemy(0, 10.0f, DamageType::Physical, false, 0, false, true); }, 20.0f},
      {"meteor",
       [](Sim& s) {
         const auto at = s.enemies[0].position;
         s.apply_ability_effect({kr_sim::config::AbilityEffect::Meteor{10.0f, 1.0f, 0.0f}}, at.x, at.z);
         s.tick(dt);
       },
       20.0f},
      {"death blast",
       [](Sim& s) {
         // The dying neighbour stands 0.5 away, within the blast radius of 2. Its blast is a share
         // of maximum health, 20 x 0.5 = 10, which is why max_health is set although health is
         // zero.
         spawn(s, 0, 4.5f);
         s.enemies[1].max_health = 20.0f;
         s.enemies[1].health = 0.0f;
         s.enemies[1].death_blast_mark = kr_sim::sim::DeathBlastMark{2.0f, 0.5f, 0};
         s.tick(dt);
       },
       20.0f},
      {"burn",
       [](Sim& s) {
         // One step is a sixtieth of a second, so 600 per second burns 10.
         s.enemies[0].burn_dps = 600.0f;
         s.enemies[0].burn_timer = 1.0f;
         s.tick(dt);
       },
       20.0f},
  };
  for (const Case& c : cases) {
    Builder b;
    b.enemy("e", 100.0f, 0.0f);
    b.tower("t");
    Sim s = b.make();
    spawn(s, 0, 4.0f);
    s.enemies[0].vulnerable_mult = 2.0f;
    s.enemies[0].vulnerable_timer = 10.0f;
    c.hit(s);
    EXPECT_EQ(s.enemies[0].health, 100.0f - c.loss) << c.what;
  }
}

}  // namespace
