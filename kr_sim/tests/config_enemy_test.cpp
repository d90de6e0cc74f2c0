/*
 * Checks how enemy records are read, from the shortest accepted form up to the full 45 fields. An
 * enemy may be an object or an array in field order, and the array may stop early once the last
 * required field is given. enemy_array extends a shared prefix, and minimal_enemy is the record
 * both short forms must equal; comparing whole structs also checks the fields left at their
 * defaults. Errors are compared as text, position included.
 */
#include <gtest/gtest.h>

#include "config_fixture.hpp"

namespace {

using namespace kr_sim::config;
using config_fixture::outcome;
using config_fixture::root_with;
using config_fixture::with_member;

// Fourteen elements, indexes 0 to 13, ending with death_anim, the last required field. The bracket
// is left open, so a tail given to enemy_array must be empty or start with a comma.
constexpr std::string_view enemy_prefix =
    R"(["grunt","Grunt",null,50,2,5,1,"aa0000",null,"models/grunt.glb",1,0,null,1)";

std::string enemy_array(std::string_view tail) { return std::string(enemy_prefix) + std::string(tail) + "]"; }

std::vector<EnemyConfig> read_enemies(std::string_view items) {
  return config_fixture::parse(root_with("enemies", items)).enemies;
}

EnemyConfig minimal_enemy() {
  EnemyConfig e;
  e.id = "grunt";
  e.name = "Grunt";
  e.health = 50.0f;
  e.speed = 2.0f;
  e.gold_reward = 5;
  e.damage_to_base = 1;
  e.color_hex = "aa0000";
  e.model = "models/grunt.glb";
  e.model_scale = 1.0f;
  e.move_anim = 0;
  e.death_anim = 1;
  return e;
}

TEST(ConfigEnemy, RequiredKeysAloneAndTheShortestArrayReadAlike) {
  const auto enemies = read_enemies(std::string(config_fixture::enemy) + "," + enemy_array(""));
  ASSERT_EQ(enemies.size(), 2u);
  EXPECT_EQ(enemies[0], minimal_enemy());
  EXPECT_EQ(enemies[1], minimal_enemy());
}

TEST(ConfigEnemy, ArrayFormSetsFieldsUpToItsEnd) {
  // Tail elements begin at index 14: four nulls leave optional fields empty and the 4 lands on
  // index 18, armor. The object shows what reading accepts: negative health and rewards, repeated
  // immunities, which are kept, and {"stun":null} as another spelling of "stun".
  const auto enemies = read_enemies(
      enemy_array(",null,null,null,null,4") + "," + enemy_array(",2,3,1.5,1.2,4,5,6") + "," +
      R"({"id":"g","name":"G","health":-1,"speed":1,"gold_reward":-5,)"
      R"("damage_to_base":-2,"color_hex":"x","model":"m","model_scale":1,)"
      R"("move_anim":99,"death_anim":0,"is_flying":null,"immune":["slow","slow",{"stun":null}]})");
  ASSERT_EQ(enemies.size(), 3u);
  EnemyConfig armored = minimal_enemy();
  armored.armor = 4.0f;
  EXPECT_EQ(enemies[0], armored);
  EXPECT_EQ(enemies[1].fall_anim, 2u);
  EXPECT_EQ(enemies[1].land_anim, 3u);
  EXPECT_EQ(enemies[1].regen, 6.0f);
  EXPECT_FALSE(enemies[1].heal_aura.has_value());
  EXPECT_EQ(enemies[2].gold_reward, -5);
  EXPECT_FALSE(enemies[2].is_flying.has_value());
  EXPECT_EQ(enemies[2].immune,
            (std::vector<StatusKind>{StatusKind::Slow, StatusKind::Slow, StatusKind::Stun}));
}

TEST(ConfigEnemy, ReadingErrors) {
  const std::string e(config_fixture::enemy);
  struct Case {
    std::string item;
    const char* error;
  };
  const Case cases[] = {
      // Optional fields inside the required prefix push the number to the next required one.
      {R"(["grunt","Grunt"])",
       "invalid length 3, expected struct EnemyConfig with 45 elements at line 2 column 17"},
      {R"(["g","G",null,1,1,1,1,"c"])",
       "invalid length 9, expected struct EnemyConfig with 45 elements at line 2 column 26"},
      {R"(["g","G",null,1,1,1,1,"c",null,"m",1,0])",
       "invalid length 13, expected struct EnemyConfig with 45 elements at line 2 column 39"},
      {R"(["g","G",null,1,1,1,1,"c",null,"m",1,0,null])",
       "invalid length 13, expected struct EnemyConfig with 45 elements at line 2 column 44"},
      {R"({"id":"g","name":"G"})", "missing field `health` at line 2 column 21"},
      {with_member(e, "armor", "null"), "invalid type: null, expected f32 at line 3 column 4"},
      {with_member(e, "id", "\"x\""), "duplicate field `id` at line 2 column 183"},
      {with_member(e, "immune", "\"slow\""),
       "invalid type: string \"slow\", expected a sequence at line 3 column 6"},
      {with_member(e, "immune", "[\"Slow\"]"),
       "unknown variant `Slow`, expected one of `burn`, `slow`, `stun` at line 3 column 7"},
      {with_member(e, "immune", "[{\"stun\":false}]"),
       "invalid type: boolean `false`, expected unit at line 3 column 14"},
      {with_member(e, "immune", "[{}]"), "expected value at line 3 column 3"},
      {with_member(e, "immune", "[3]"), "expected value at line 3 column 1"},
      {R"(["g","G",null,1,1,1.5])", "invalid type: floating point `1.5`, expected i32 at line 2 column 21"},
      {R"(["g","G",null,"1"])", "invalid type: string \"1\", expected f32 at line 2 column 17"},
      {"true", "invalid type: boolean `true`, expected struct EnemyConfig at line 2 column 4"},
  };
  for (const Case& c : cases) EXPECT_EQ(outcome(root_with("enemies", c.item)), c.error) << c.item;
}

TEST(ConfigEnemy, FortyFiveFieldsAtMost) {
  std::string full(enemy_prefix);
  // Adds indexes 14 to 44. The prefix is 74 characters and each ",null" is five, so the fifth, at
  // index 18, ends at column 99.
  for (int i = 14; i < 45; ++i) full += ",null";
  // `armor` (18) takes no null; neither do the other fields with defaults of their own.
  EXPECT_EQ(outcome(root_with("enemies", full + "]")),
            "invalid type: null, expected f32 at line 2 column 99");
  std::string values(enemy_prefix);
  // One acceptable value for each of the 31 fields after the prefix, in field order, so a new or
  // moved field means changing this list. The 1 appended at the end is a 46th element, at column
  // 212.
  const char* tail[] = {"null", "null", "null", "null",  "0",    "0",    "0",    "null",
                        "null", "null", "null", "null",  "0",    "0",    "0",    "null",
                        "null", "null", "[]",   "null",  "null", "null", "null", "null",
                        "null", "null", "null", "false", "null", "null", "null"};
  for (const char* t : tail) values += std::string(",") + t;
  EXPECT_EQ(outcome(root_with("enemies", values + "]")), "ok");
  EXPECT_EQ(outcome(root_with("enemies", values + ",1]")), "trailing characters at line 2 column 212");
}

}  // namespace
