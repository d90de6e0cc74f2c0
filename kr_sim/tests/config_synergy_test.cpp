/*
 * Checks how synergy records are read, as objects and as arrays. Items are placed in the
 * `synergies` list of a config text by root_with, then either parsed and compared field by field
 * or reduced to their error message. The first five fields are required and the other six have
 * defaults, so an array may stop anywhere after the partner.
 */
#include <gtest/gtest.h>

#include "config_fixture.hpp"

namespace {

using namespace kr_sim::config;
using config_fixture::outcome;
using config_fixture::root_with;

TEST(ConfigSynergy, DefaultsOfTheRecordInBothForms) {
  const auto synergies =
      config_fixture::parse(
          root_with("synergies",
                    R"({"id":"s","name":"S","description":"d","tower":"arbalest","partner":"catapult"},)"
                    R"(["s","S","d","arbalest","catapult",1],)"
                    R"(["s","S","d","a","b",0,1.2,1.1,1.3,[["reveal"]],true])"))
          .synergies;
  ASSERT_EQ(synergies.size(), 3u);
  SynergyConfig expected;
  expected.id = "s";
  expected.name = "S";
  expected.description = "d";
  expected.tower = "arbalest";
  expected.partner = "catapult";
  // Equality alone would hold for whatever defaults the struct has, because `expected` starts from
  // them too. The literal checks that follow pin two of them: 2 cells and a damage factor of 1.
  EXPECT_EQ(synergies[0], expected);
  EXPECT_EQ(synergies[0].cells, 2u);
  EXPECT_EQ(synergies[0].damage_mult, 1.0f);
  SynergyConfig one = expected;
  one.cells = 1;
  EXPECT_EQ(synergies[1], one);
  EXPECT_EQ(synergies[2].cells, 0u);
  EXPECT_EQ(synergies[2].fire_rate_mult, 1.3f);
  EXPECT_TRUE(synergies[2].anti_air);
  ASSERT_EQ(synergies[2].specials.size(), 1u);
}

TEST(ConfigSynergy, ReadingErrors) {
  struct Case {
    const char* item;
    const char* error;
  };
  // Plain fields report at the end of the value itself: the -1 fills columns 22 and 23, and the
  // message names 23.
  const Case cases[] = {
      {R"(["s","S","d","a"])",
       "invalid length 4, expected struct SynergyConfig with 11 elements at line 2 column 17"},
      {R"({"id":"s","name":"S","description":"d","tower":"a"})",
       "missing field `partner` at line 2 column 51"},
      {R"(["s","S","d","a","b",-1])", "invalid value: integer `-1`, expected usize at line 2 column 23"},
      {R"(["s","S","d","a","b",1,"x"])", "invalid type: string \"x\", expected f32 at line 2 column 26"},
      {R"(["s","S","d","a","b",1,1,1,1,[{"type":"burn"}]])",
       "missing field `dps_fraction` at line 2 column 45"},
      {R"(7)", "invalid type: integer `7`, expected struct SynergyConfig at line 2 column 1"},
  };
  for (const Case& c : cases) EXPECT_EQ(outcome(root_with("synergies", c.item)), c.error) << c.item;
}

}  // namespace
