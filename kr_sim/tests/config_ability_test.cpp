#include <gtest/gtest.h>

#include "config_fixture.hpp"

namespace {

using namespace kr_sim::config;
using config_fixture::outcome;
using config_fixture::root_with;

std::vector<AbilityConfig> read_abilities(std::string_view items) {
  return config_fixture::parse(root_with("abilities", items)).abilities;
}

TEST(ConfigAbility, RecordFormsAndDefaults) {
  // Shows what may be left out: the first array stops after the effect, so unlock_level becomes 0
  // and color_hex stays empty; the second adds 3 as its sixth element, the unlock level. A null
  // color_hex reads like a missing one.
  const auto abilities = read_abilities(
      R"(["meteor","Meteor","d",30,{"type":"meteor","damage":100,"radius":2,"delay":1}],)"
      R"(["horn","Horn","d",20.5,["war_horn",1.5,8],3],)"
      R"({"id":"rush","name":"Rush","description":"d","cooldown":40,"effect":["gold_rush",2,10],"color_hex":null},)"
      R"({"id":"rush","name":"Rush 2","description":"d","cooldown":40,"effect":["gold_rush",2,10],"color_hex":"ffcc00"})");
  ASSERT_EQ(abilities.size(), 4u);
  EXPECT_EQ(abilities[0].effect, (AbilityEffect{AbilityEffect::Meteor{100.0f, 2.0f, 1.0f}}));
  EXPECT_EQ(abilities[0].unlock_level, 0u);
  EXPECT_FALSE(abilities[0].color_hex.has_value());
  EXPECT_EQ(abilities[1].cooldown, 20.5f);
  EXPECT_EQ(abilities[1].unlock_level, 3u);
  EXPECT_EQ(abilities[1].effect, (AbilityEffect{AbilityEffect::WarHorn{1.5f, 8.0f}}));
  EXPECT_FALSE(abilities[2].color_hex.has_value());
  EXPECT_EQ(abilities[3].color_hex, "ffcc00");  // two abilities may share an id
}

TEST(ConfigAbility, EveryEffectKindReads) {
  // The blizzard carries a radius it has no field for; the key is ignored and the value still
  // equals Blizzard{0.5, 4}.
  const auto abilities = read_abilities(
      R"(["a","A","d",1,["meteor",1,2,3]],["a","A","d",1,{"type":"blizzard","slow":0.5,"duration":4,"radius":9}],)"
      R"(["a","A","d",1,["barricade",300,10]],["a","A","d",1,["time_rift",2,3]],)"
      R"(["a","A","d",1,["holy_strike",5,80]],["a","A","d",1,["gold_rush",2,10]],["a","A","d",1,["war_horn",1.5,8]])");
  ASSERT_EQ(abilities.size(), 7u);
  const AbilityEffect expected[] = {
      {AbilityEffect::Meteor{1, 2, 3}},    {AbilityEffect::Blizzard{0.5f, 4}},
      {AbilityEffect::Barricade{300, 10}}, {AbilityEffect::TimeRift{2, 3}},
      {AbilityEffect::HolyStrike{5, 80}},  {AbilityEffect::GoldRush{2, 10}},
      {AbilityEffect::WarHorn{1.5f, 8}},
  };
  for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(abilities[i].effect, expected[i]) << i;
}

TEST(ConfigAbility, ReadingErrors) {
  struct Case {
    const char* item;
    const char* error;
  };
  // The column shows where the reader notices the error. Four elements fail at the closing
  // bracket, column 15, because the effect is required; an eighth element is trailing text, found
  // at column 40. Inside an effect a bad value is reported where the effect closes: the 2.5 of
  // holy_strike starts at column 31 but is placed at 36. Lengths there leave out the tag, so
  // ["meteor",1,2] has length 2.
  const Case cases[] = {
      {R"(["a","A","d",1])",
       "invalid length 4, expected struct AbilityConfig with 7 elements at line 2 column 15"},
      {R"(["a","A","d",1,["meteor",1,2,3],0,null,1])", "trailing characters at line 2 column 40"},
      {R"({"id":"a","name":"A","cooldown":1,"effect":["meteor",1,2,3]})",
       "missing field `description` at line 2 column 60"},
      {R"(["a","A","d",1,["meteor",1,2,3],1.5])",
       "invalid type: floating point `1.5`, expected usize at line 2 column 35"},
      {R"(["a","A","d",1,["meteor",1,2,3],-2])",
       "invalid value: integer `-2`, expected usize at line 2 column 34"},
      {R"(["a","A","d",1,{"type":"meteor"}])", "missing field `damage` at line 2 column 32"},
      {R"(["a","A","d",1,{"type":"Meteor"}])",
       "unknown variant `Meteor`, expected one of `meteor`, `blizzard`, `barricade`, `time_rift`, "
       "`holy_strike`, "
       "`gold_rush`, `war_horn` at line 2 column 31"},
      {R"(["a","A","d",1,["meteor",1,2]])",
       "invalid length 2, expected struct variant AbilityEffect::Meteor with 3 elements at line 2 column 29"},
      {R"(["a","A","d",1,["blizzard",1,2,3]])",
       "invalid length 3, expected 2 elements in sequence at line 2 column 33"},
      {R"(["a","A","d",1,["holy_strike",2.5,1]])",
       "invalid type: floating point `2.5`, expected u32 at line 2 column 36"},
      {R"(["a","A","d",1,"meteor"])",
       "invalid type: string \"meteor\", expected internally tagged enum AbilityEffect at line 2 column 23"},
  };
  for (const Case& c : cases) EXPECT_EQ(outcome(root_with("abilities", c.item)), c.error) << c.item;
}

}  // namespace
