#include <gtest/gtest.h>

#include "config_fixture.hpp"

namespace {

using namespace kr_sim::config;
using config_fixture::outcome;
using config_fixture::root_with;
using config_fixture::with_member;

std::string enemy_with(std::string_view key, std::string_view value) {
  return root_with("enemies", with_member(config_fixture::enemy, key, value));
}

EnemyConfig read_enemy(std::string_view key, std::string_view value) {
  const auto enemies = config_fixture::parse(enemy_with(key, value)).enemies;
  // EXPECT rather than ASSERT, because a gtest fatal assertion needs a function returning void. A
  // failed read is recorded with its message, and a default enemy is returned so that enemies[0]
  // is not reached on an empty list.
  EXPECT_EQ(enemies.size(), 1u) << key << ": " << outcome(enemy_with(key, value));
  return enemies.empty() ? EnemyConfig{} : enemies[0];
}

TEST(ConfigEnemyTraits, TraitRecordsInBothForms) {
  EXPECT_EQ(read_enemy("heal_aura", "[2,5]").heal_aura, (HealAura{2, 5}));
  EXPECT_EQ(read_enemy("on_death_spawn", R"({"enemy_id":"imp","count":3})").on_death_spawn,
            (DeathSpawn{"imp", 3}));
  EXPECT_EQ(read_enemy("enrage", "[0.5,1.5]").enrage, (Enrage{0.5f, 1.5f}));
  EXPECT_EQ(read_enemy("brood", R"(["imp",4,0])").brood, (Brood{"imp", 4, 0}));
  EXPECT_EQ(read_enemy("ethereal", R"({"period":3,"duration":1})").ethereal, (Ethereal{3, 1}));
  EXPECT_EQ(read_enemy("burrow", "[0.3,0.6]").burrow, (Burrow{0.3f, 0.6f}));
  EXPECT_EQ(read_enemy("shield_aura", "[3,10,2]").shield_aura, (ShieldAura{3, 10, 2}));
  EXPECT_EQ(read_enemy("haste_aura", "[3,1.2]").haste_aura, (HasteAura{3, 1.2f}));
  EXPECT_EQ(read_enemy("tower_disable", "[4,2,6]").tower_disable, (TowerDisable{4, 2, 6}));
  // For an optional trait null counts as absent.
  EXPECT_FALSE(read_enemy("brood", "null").brood.has_value());
}

TEST(ConfigEnemyTraits, BossPhasesTakeTheirDefaults) {
  const EnemyConfig boss = read_enemy(
      "boss",
      R"({"title":"The Warden","phases":[{"below":0.5},[0.5],[0.5,1.3],[0.3,1,0.2,{"enemy_id":"imp","count":2}],)"
      R"({"below":0.1,"spawn":null}]})");
  ASSERT_TRUE(boss.boss.has_value());
  EXPECT_EQ(boss.boss->title, "The Warden");
  // A phase needs `below` alone: {"below":0.5} and [0.5] both fill in 1, 0 and no spawn.
  const BossPhase half{0.5f, 1.0f, 0.0f, std::nullopt};
  ASSERT_EQ(boss.boss->phases.size(), 5u);
  EXPECT_EQ(boss.boss->phases[0], half);
  EXPECT_EQ(boss.boss->phases[1], half);
  EXPECT_EQ(boss.boss->phases[2], (BossPhase{0.5f, 1.3f, 0.0f, std::nullopt}));
  EXPECT_EQ(boss.boss->phases[3], (BossPhase{0.3f, 1.0f, 0.2f, DeathSpawn{"imp", 2}}));
  EXPECT_FALSE(boss.boss->phases[4].spawn.has_value());
  // The title by itself is enough; phases then default to an empty list.
  EXPECT_TRUE(read_enemy("boss", R"(["Lone"])").boss->phases.empty());
}

TEST(ConfigEnemyTraits, DeathEffectsReadAsTaggedValues) {
  // The extra fire_rate_mult is a field of embers; on freeze_towers it is skipped instead of being
  // refused.
  EXPECT_EQ(
      read_enemy("death_effect", R"({"type":"freeze_towers","radius":2,"duration":3,"fire_rate_mult":9})")
          .death_effect,
      (DeathEffect{DeathEffect::FreezeTowers{2, 3}}));
  EXPECT_EQ(read_enemy("death_effect", R"(["embers",2,3,0.5])").death_effect,
            (DeathEffect{DeathEffect::Embers{2, 3, 0.5f}}));
}

TEST(ConfigEnemyTraits, ReadingErrors) {
  struct Case {
    const char* key;
    const char* value;
    const char* error;
  };
  // Plain records and tagged values report an extra element differently. The third number in
  // heal_aura is trailing text, found at column 6, while freeze_towers with three numbers is read
  // to its closing bracket at column 23 and then refused by length. A phase's speed_mult may be
  // left out but not null, though its spawn may be null. A choice between two kinds is worded with
  // "or" instead of "one of".
  const Case cases[] = {
      {"heal_aura", "[1,2,3]", "trailing characters at line 3 column 6"},
      {"heal_aura", "[1]", "invalid length 1, expected struct HealAura with 2 elements at line 3 column 3"},
      {"brood", R"({"enemy_id":"imp"})", "missing field `interval` at line 3 column 18"},
      {"brood", R"(["imp",1,2.5])", "invalid type: floating point `2.5`, expected usize at line 3 column 12"},
      {"brood", R"(["imp",1,-1])", "invalid value: integer `-1`, expected usize at line 3 column 11"},
      {"boss", R"({"phases":[]})", "missing field `title` at line 3 column 13"},
      {"boss", R"({"title":"t","phases":null})",
       "invalid type: null, expected a sequence at line 3 column 26"},
      {"boss", R"({"title":"t","phases":[{"below":0.5,"speed_mult":null}]})",
       "invalid type: null, expected f32 at line 3 column 53"},
      {"death_effect", R"({"type":"embers","radius":1,"duration":2})",
       "missing field `fire_rate_mult` at line 3 column 41"},
      {"death_effect", R"(["freeze_towers",1])",
       "invalid length 1, expected struct variant DeathEffect::FreezeTowers with 2 elements at line 3 column "
       "19"},
      {"death_effect", R"(["freeze_towers",1,2,3])",
       "invalid length 3, expected 2 elements in sequence at line 3 column 23"},
      {"death_effect", R"({"type":"freeze"})",
       "unknown variant `freeze`, expected `freeze_towers` or `embers` at line 3 column 16"},
      {"death_effect", R"("embers")",
       "invalid type: string \"embers\", expected internally tagged enum DeathEffect at line 3 column 8"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(outcome(enemy_with(c.key, c.value)), c.error) << c.key << " " << c.value;
}

}  // namespace
