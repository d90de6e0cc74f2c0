#include <gtest/gtest.h>

#include "config_fixture.hpp"

namespace {

using namespace kr_sim::config;
using config_fixture::outcome;
using config_fixture::root_with;
using config_fixture::with_member;

const std::string level =
    R"({"level_id":0,"name":"L","waves":[],"map":)" + std::string(config_fixture::map) + "}";

std::string level_with(std::string_view key, std::string_view value) {
  return root_with("levels", with_member(level, key, value));
}

LevelConfig read_level(std::string_view text) {
  // A failed read gives a configuration without levels. The expectation then prints the error
  // text, and the default level returned below keeps the caller from indexing an empty list.
  const auto levels = config_fixture::parse(root_with("levels", text)).levels;
  EXPECT_EQ(levels.size(), 1u) << outcome(root_with("levels", text));
  return levels.empty() ? LevelConfig{} : levels[0];
}

std::vector<LevelModifier> read_modifiers(std::string_view list) {
  return read_level(with_member(level, "modifiers", list)).modifiers;
}

TEST(ConfigLevel, RequiredKeysAloneAndTheShortestArrayReadAlike) {
  const LevelConfig object = read_level(level);
  EXPECT_FALSE(object.enemy_hp_mult || object.challenges || object.hp_ramp || object.reward_mult ||
               object.max_tower_level);
  EXPECT_EQ(object.bonus_gold, 0);
  EXPECT_TRUE(object.modifiers.empty() && object.mix.empty());
  EXPECT_EQ(object.map.waypoints, (std::vector<Cell>{{0, 1}, {7, 1}}));
  EXPECT_TRUE(object.map.extra_paths.empty() && object.map.blocked.empty() && object.map.shrines.empty());
  // Ten of twelve places, with null or 0 for the optional ones in the middle; the last two take
  // their defaults. The places have a fixed order, with the map before the waves, while the object
  // has those two the other way round.
  const LevelConfig array =
      read_level(R"([0,"L",null,null,null,null,0,null,)" + std::string(config_fixture::map) + ",[]]");
  EXPECT_EQ(array, object);
}

TEST(ConfigLevel, MixKeepsTheLastValueOfARepeatedKey) {
  // A repeated key is an error among a record's own fields but not in this map: 0.5 for `grunt` is
  // overwritten by 1.5.
  const LevelConfig l = read_level(with_member(level, "mix", R"({"grunt":0.5,"imp":2,"grunt":1.5})"));
  EXPECT_EQ(l.mix, (FloatMap{{"grunt", 1.5f}, {"imp", 2.0f}}));
}

TEST(ConfigLevel, MapArrayFormWithEveryField) {
  // The base record here has no map, since adding one to `level` would make a duplicate `map` key.
  const LevelConfig l =
      read_level(with_member(R"({"level_id":3,"name":"L","waves":[]})", "map",
                             R"([9,7,1.5,"frost",[[0,0],[8,0]],[[[0,6],[8,6]]],[[2,3]],[[4,4]]])"));
  EXPECT_EQ(l.level_id, 3u);
  EXPECT_EQ(l.map.grid_width, 9u);
  EXPECT_EQ(l.map.cell_size, 1.5f);
  EXPECT_EQ(l.map.extra_paths, (std::vector<std::vector<Cell>>{{{0, 6}, {8, 6}}}));
  EXPECT_EQ(l.map.blocked, (std::vector<Cell>{{2, 3}}));
  EXPECT_EQ(l.map.shrines, (std::vector<Cell>{{4, 4}}));
}

TEST(ConfigLevel, ModifiersAreFlatObjectsWithTheirKind) {
  // The kind may stand anywhere in the object, by name or by index (0 is `tower_range`). Keys that
  // the kind doesn't use are passed over, such as `note`, or `mult` on an eclipse. An eruption
  // interval of -1 is kept as read.
  const auto mods = read_modifiers(
      R"([{"type":"tower_range","mult":1.2},{"mult":1.2,"type":"tower_range","note":[1]},)"
      R"({"waves":[0,2],"type":0,"mult":0.8},{"type":"terrain","cells":[[1,2]],"speed_mult":1},)"
      R"({"type":"shrines","damage_mult":1.5,"range_mult":1.2},{"type":"eruption","interval":-1,"duration":0},)"
      R"({"type":"flood","levels":[]},{"type":"eclipse","shield_fraction":0.3,"mult":7}])");
  ASSERT_EQ(mods.size(), 8u);
  EXPECT_EQ(mods[0], (LevelModifier{{}, {ModifierKind::TowerRange{1.2f}}}));
  EXPECT_EQ(mods[1], mods[0]);
  EXPECT_EQ(mods[2], (LevelModifier{{0, 2}, {ModifierKind::TowerRange{0.8f}}}));
  EXPECT_EQ(mods[3].kind, (ModifierKind{ModifierKind::Terrain{{{1, 2}}, 1.0f}}));
  EXPECT_EQ(mods[4].kind, (ModifierKind{ModifierKind::Shrines{1.5f, 1.2f}}));
  EXPECT_EQ(mods[5].kind, (ModifierKind{ModifierKind::Eruption{-1.0f, 0.0f}}));
  EXPECT_EQ(mods[6].kind, (ModifierKind{ModifierKind::Flood{}}));
  EXPECT_EQ(mods[7].kind, (ModifierKind{ModifierKind::Eclipse{0.3f}}));
}

TEST(ConfigLevel, ReadingErrors) {
  struct Case {
    std::string item;
    const char* error;
  };
  const std::string m(config_fixture::map);
  // A wrong scalar is reported at its end, so `null` gives column 4, but a wrong list or map is
  // reported before its bracket is taken, so `mix` gives column 0. A length error names the first
  // missing place without a default: three elements give 8, because places 3 to 7 have one.
  const Case cases[] = {
      {R"([0,"L",null])",
       "invalid length 8, expected struct LevelConfig with 12 elements at line 2 column 12"},
      {R"([0,"L",null,null,null,null,0,null,)" + m + "]",
       "invalid length 9, expected struct LevelConfig with 12 elements at line 2 column 124"},
      {with_member(level, "bonus_gold", "null"), "invalid type: null, expected i32 at line 3 column 4"},
      {with_member(level, "bonus_gold", "2.5"),
       "invalid type: floating point `2.5`, expected i32 at line 3 column 3"},
      {with_member(level, "enemy_hp_mult", "\"x\""),
       "invalid type: string \"x\", expected f32 at line 3 column 3"},
      {with_member(level, "mix", "[]"), "invalid type: sequence, expected a map at line 3 column 0"},
      {R"({"level_id":0,"name":"L","waves":[],"map":[8,6,2,"t"]})",
       "invalid length 4, expected struct MapConfig with 8 elements at line 2 column 53"},
      {with_member(level, "map", "1"), "duplicate field `map` at line 2 column 137"},
      // Cells are pairs of sizes.
      {R"({"level_id":0,"name":"L","waves":[],"map":[8,6,2,"t",[[1]]]})",
       "invalid length 1, expected a tuple of size 2 at line 2 column 57"},
      {R"({"level_id":0,"name":"L","waves":[],"map":[8,6,2,"t",[[1,2,3]]]})",
       "trailing characters at line 2 column 60"},
      {R"({"level_id":0,"name":"L","waves":[],"map":[8,6,2,"t",[[1,-2]]]})",
       "invalid value: integer `-2`, expected usize at line 2 column 59"},
      {R"({"level_id":0,"name":"L","waves":[],"map":[8,6,2,"t",[7]]})",
       "invalid type: integer `7`, expected a tuple of size 2 at line 2 column 55"},
  };
  for (const Case& c : cases) EXPECT_EQ(outcome(root_with("levels", c.item)), c.error) << c.item;
}

TEST(ConfigLevel, AMapCellMustHaveAPositiveSize) {
  const std::string m(config_fixture::map);
  // None of these is a positive finite float: -0.0 equals zero, and 1e39 fits a double but is past
  // the float maximum of about 3.4e38.
  for (const char* size : {"0", "-2", "-0.0", "1e39"}) {
    std::string map = m;
    // 13 is the length of the replaced key, colon and digit, so it must change with the fixture's
    // map text.
    map.replace(map.find("\"cell_size\":2"), 13, std::string("\"cell_size\":") + size);
    const std::string text = root_with("levels", R"({"level_id":4,"name":"L","waves":[],"map":)" + map + "}");
    // Finding the prefix at 0 means that the text starts with it. The level is named by its
    // `level_id` of 4, not by its index 0.
    EXPECT_EQ(outcome(text).rfind("level 4: the map's cell_size must be a positive number", 0), 0u)
        << size << ": " << outcome(text);
  }
  EXPECT_EQ(read_level(level).map.cell_size, 2.0f);
}

TEST(ConfigLevel, ModifierErrorsArePlacedWhereTheModifierEnds) {
  struct Case {
    const char* list;
    const char* error;
  };
  // `waves` is checked as it is met, so its errors have the column of the key or value, such as 20
  // for the repeated key. The type and the kind's fields are judged at the closing brace: for
  // `"type":6` that is column 11. An index that is too large is an invalid value, while -1 is an
  // invalid type.
  const Case cases[] = {
      {R"([["tower_range",1]])", "invalid type: sequence, expected struct LevelModifier at line 3 column 1"},
      {R"([{"mult":1}])", "missing field `type` at line 3 column 11"},
      {R"([{"type":"flood","levels":[],"type":"flood"}])", "duplicate field `type` at line 3 column 44"},
      {R"([{"waves":[],"waves":[1],"type":"flood","levels":[]}])",
       "duplicate field `waves` at line 3 column 20"},
      {R"([{"waves":{},"type":"flood","levels":[]}])",
       "invalid type: map, expected a sequence at line 3 column 10"},
      {R"([{"type":"Flood","levels":[]}])",
       "unknown variant `Flood`, expected one of `tower_range`, `terrain`, `shrines`, `eruption`, `flood`, "
       "`eclipse` at line 3 column 29"},
      {R"([{"type":6}])",
       "invalid value: integer `6`, expected variant index 0 <= i < 6 at line 3 column 11"},
      {R"([{"type":-1}])", "invalid type: integer `-1`, expected variant identifier at line 3 column 12"},
      {R"([{"type":null}])", "invalid type: null, expected variant identifier at line 3 column 14"},
      {R"([{"type":"shrines","damage_mult":1}])", "missing field `range_mult` at line 3 column 35"},
      {R"([{"type":"terrain","cells":[[1]],"speed_mult":1}])",
       "invalid length 1, expected a tuple of size 2 at line 3 column 48"},
  };
  for (const Case& c : cases) EXPECT_EQ(outcome(level_with("modifiers", c.list)), c.error) << c.list;
}

}  // namespace
