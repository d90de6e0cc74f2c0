/*
 * Checks how towers and their branches are read. The fixture's tower object holds just the
 * required keys, and with_member adds one member to it, so a case differs from a valid tower in a
 * single place. read_tower returns the parsed tower and tower_error the message for the same kind
 * of text. minimal_tower is the value that the shortest object and the shortest array must both
 * give.
 */
#include <gtest/gtest.h>

#include "config_fixture.hpp"

namespace {

using namespace kr_sim::config;
using config_fixture::outcome;
using config_fixture::root_with;
using config_fixture::with_member;

std::string tower_error(std::string_view tower) { return outcome(root_with("towers", tower)); }

TowerConfig read_tower(std::string_view tower) {
  const GameConfig config = config_fixture::parse(root_with("towers", tower));
  // A failed expectation lets the test go on, so the line after it must cope with an empty list
  // instead of indexing into it.
  EXPECT_EQ(config.towers.size(), 1u) << tower;
  return config.towers.empty() ? TowerConfig{} : config.towers[0];
}

TowerConfig minimal_tower() {
  // Fields left alone here keep the struct's defaults; comparing with this value therefore also
  // checks that the reader fills in the same ones.
  TowerConfig t;
  t.id = "arbalest";
  t.name = "Arbalest";
  t.description = "d";
  t.cost = 100;
  t.range = 3.0f;
  t.fire_rate = 1.0f;
  t.damage = 10.0f;
  t.color_hex = "c08040";
  t.projectile_speed = 20.0f;
  return t;
}

// Holds the 11 required values of the 19 and leaves the bracket open, so that a test can append
// optional values before closing it.
constexpr std::string_view tower_array = R"(["arbalest","Arbalest","d",100,3,1,10,0,0,"c08040",20)";

TEST(ConfigTower, RequiredKeysAloneReadWithTheDefaults) {
  EXPECT_EQ(read_tower(config_fixture::tower), minimal_tower());
  EXPECT_EQ(read_tower(std::string(tower_array) + "]"), minimal_tower());
}

TEST(ConfigTower, ArrayFormTakesOptionalFieldsFromTheEnd) {
  // The eight values appended here fill the record to its full 19. The null in third place still
  // takes up a position, which keeps "magic" lined up with the damage type.
  const TowerConfig t = read_tower(std::string(tower_array) +
                                   R"(,true,0.5,null,"magic",[{"type":"reveal"}],[],["beam",0.5,3],2])");
  EXPECT_EQ(t.can_target_flying, true);
  EXPECT_EQ(t.air_damage_mult, 0.5f);
  EXPECT_FALSE(t.ground_damage_mult.has_value());
  EXPECT_EQ(t.damage_type, DamageType::Magic);
  ASSERT_EQ(t.specials.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<Special::Reveal>(t.specials[0].value));
  EXPECT_EQ(t.attack, (AttackKind{AttackKind::Beam{0.5f, 3.0f}}));
  EXPECT_EQ(t.unlock_level, 2u);
}

TEST(ConfigTower, ReadingErrorsOfTowersAndBranches) {
  const std::string t(config_fixture::tower);
  struct Case {
    std::string tower;
    std::string error;
  };
  const Case cases[] = {
      {R"(["arbalest","Arbalest","d",100,3,1,10,0,0,"c08040"])",
       "invalid length 10, expected struct TowerConfig with 19 elements at line 2 column 51"},
      {std::string(tower_array) + ",null,null,null,\"physical\",[],[],{\"type\":\"projectile\"},0,1]",
       "trailing characters at line 2 column 111"},
      {R"({"id":"x","description":"d","range":1})", "missing field `name` at line 2 column 38"},
      {R"({"cost":100.0})", "invalid type: floating point `100.0`, expected i32 at line 2 column 13"},
      {with_member(t, "cost", "1"), "duplicate field `cost` at line 2 column 183"},
      {with_member(t, "damage_type", "\"Magic\""),
       "unknown variant `Magic`, expected `physical` or `magic` at line 3 column 7"},
      {with_member(t, "damage_type", "{\"magic\":1}"),
       "invalid type: integer `1`, expected unit at line 3 column 10"},
      {with_member(t, "damage_type", "{\"magic\":null,\"physical\":null}"),
       "expected value at line 3 column 24"},
      {with_member(t, "damage_type", "null"), "expected value at line 3 column 0"},
      {with_member(t, "unlock_level", "-1"),
       "invalid value: integer `-1`, expected usize at line 3 column 2"},
      {with_member(t, "specials", "null"), "invalid type: null, expected a sequence at line 3 column 4"},
      {with_member(t, "branches", "null"), "invalid type: null, expected a sequence at line 3 column 4"},
      {with_member(t, "attack", "null"),
       "invalid type: null, expected internally tagged enum AttackKind at line 3 column 4"},
      {with_member(t, "branches", R"([{"id":"b","name":"B","description":"d","cost":5,"damage_mult":1}])"),
       "missing field `fire_rate_mult` at line 3 column 65"},
      {with_member(t, "branches", R"([["b","B","d",5,1,1]])"),
       "invalid length 6, expected struct BranchConfig with 11 elements at line 3 column 20"},
      {with_member(t, "branches", R"(["b"])"),
       "invalid type: string \"b\", expected struct BranchConfig at line 3 column 4"},
  };
  for (const Case& c : cases) EXPECT_EQ(tower_error(c.tower), c.error) << c.tower;
}

TEST(ConfigTower, NullableFieldsAndSkippedKeys) {
  const std::string t(config_fixture::tower);
  // A null here means the same as leaving the key out. That holds for optional fields; `specials`,
  // `branches` and a tower's `attack` refuse null in the error cases above.
  EXPECT_EQ(read_tower(with_member(t, "can_target_flying", "null")), minimal_tower());
  // Keys that name no field are skipped with their value, even when repeated.
  EXPECT_EQ(read_tower(with_member(with_member(t, "note", R"({"any":[1,{"x":null}]})"), "note", "2")),
            minimal_tower());
  // An enum value may also be written as an object with the name as key and null as its content.
  EXPECT_EQ(read_tower(with_member(t, "damage_type", R"({"magic":null})")).damage_type, DamageType::Magic);

  // Seven values are the least a branch array can have; six fail above. Unlike a tower, a branch
  // accepts a null `attack`, which leaves it unset just as omission does.
  const TowerConfig branched = read_tower(with_member(
      t, "branches",
      R"([["b","B","d",5,1.5,1,1],{"id":"c","name":"C","description":"d","cost":5,"damage_mult":1,)"
      R"("fire_rate_mult":1,"range_mult":1.2,"attack":null,"slow_factor":0.3}])"));
  ASSERT_EQ(branched.branches.size(), 2u);
  EXPECT_EQ(branched.branches[0].damage_mult, 1.5f);
  EXPECT_FALSE(branched.branches[0].attack.has_value());
  EXPECT_FALSE(branched.branches[1].attack.has_value());
  EXPECT_EQ(branched.branches[1].slow_factor, 0.3f);
  EXPECT_FALSE(branched.branches[1].splash_radius.has_value());
}

}  // namespace
