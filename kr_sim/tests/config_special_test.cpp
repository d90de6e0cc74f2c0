/*
 * Checks how tower specials compare and how they are read from JSON. The comparison tests build
 * Special values by hand; the reading tests go through read_specials, which wraps a list in a
 * complete config text and returns what the first tower holds. A special can be written as an
 * object tagged by `type` or as an array led by the kind's name, and both must give the same
 * value. Error cases compare the whole message, place included.
 */
#include "kr_sim/config/special.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "config_fixture.hpp"

namespace {

using kr_sim::config::has_special;
using kr_sim::config::Special;
using kr_sim::config::special_equals;

TEST(ConfigSpecial, EqualityComparesKindThenEveryPayloadField) {
  // NaN is unequal to itself, so two stuns that last NaN differ. Zero and minus zero are equal, as
  // the two pools show: payloads compare as numbers, not as bytes.
  const float nan = std::nanf("");
  struct Case {
    Special a;
    Special b;
    bool equal;
  };
  // Burn{0.5, 2} and Pool{0.5, 2, 0} agree in their leading numbers, so the kind must tell them
  // apart.
  const Case cases[] = {
      {{Special::Reveal{}}, {Special::Reveal{}}, true},
      {{Special::Stun{2.0f}}, {Special::Stun{2.0f}}, true},
      {{Special::Pool{0.3f, 0.0f, 2.0f}}, {Special::Pool{0.3f, -0.0f, 2.0f}}, true},
      {{Special::Burn{0.5f, 2.0f}}, {Special::Pool{0.5f, 2.0f, 0.0f}}, false},
      {{Special::Chain{2, 0.5f, 3.0f}}, {Special::Chain{3, 0.5f, 3.0f}}, false},
      {{Special::ArmorPierce{}}, {Special::Contagion{}}, false},
      {{Special::Stun{nan}}, {Special::Stun{nan}}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(special_equals(c.a, c.b), c.equal) << c.a.value.index() << " vs " << c.b.value.index();
  }
}

TEST(ConfigSpecial, ListSearchStopsAtTheFirstEqualEntry) {
  // The reveal sits behind a burn, so the search has to go past an entry that does not match.
  const std::vector<Special> list = {{Special::Burn{0.5f, 3.0f}}, {Special::Reveal{}}};
  EXPECT_FALSE(has_special({}, Special{Special::Reveal{}}));
  EXPECT_TRUE(has_special(list, Special{Special::Reveal{}}));
  EXPECT_FALSE(has_special(list, Special{Special::Burn{0.5f, 4.0f}}));
  EXPECT_TRUE(has_special(list, Special{Special::Burn{0.5f, 3.0f}}));
}

// The tower's specials list as read, or empty with the error in `error`.
std::vector<Special> read_specials(std::string_view list, std::string* error = nullptr) {
  const std::string text = config_fixture::root_with(
      "towers", config_fixture::with_member(config_fixture::tower, "specials", list));
  if (error) *error = config_fixture::outcome(text);
  const auto config = config_fixture::parse(text);
  return config.towers.empty() ? std::vector<Special>{} : config.towers[0].specials;
}

TEST(ConfigSpecial, EveryKindReadsInBothForms) {
  // The three lists keep the same order, since the vectors are compared entry by entry. 4294967295
  // is the largest u32, the upper bound for a split.
  const std::vector<Special> expected = {
      {Special::ArmorPierce{}},          {Special::Burn{0.5f, 3.0f}},       {Special::Stun{2.0f}},
      {Special::Vulnerable{1.5f, 4.0f}}, {Special::Chain{3, 0.7f, 2.5f}},   {Special::BonusVsAir{2.0f}},
      {Special::Pool{0.2f, 1.5f, 3.0f}}, {Special::ArmorShred{2.0f, 5.0f}}, {Special::Contagion{}},
      {Special::Split{4294967295u}},     {Special::DeathBlast{2.0f, 0.1f}}, {Special::Reveal{}},
      {Special::VsSlowed{1.25f}},
  };
  // The stun gives its duration before its type and the contagion carries an extra key `x`;
  // neither may change the result.
  const std::vector<Special> objects = read_specials(
      R"([{"type":"armor_pierce"},{"type":"burn","dps_fraction":0.5,"duration":3},{"duration":2,"type":"stun"},)"
      R"({"type":"vulnerable","multiplier":1.5,"duration":4},{"type":"chain","jumps":3,"falloff":0.7,"range":2.5},)"
      R"({"type":"bonus_vs_air","multiplier":2},{"type":"pool","dps_fraction":0.2,"radius":1.5,"duration":3},)"
      R"({"type":"armor_shred","amount":2,"duration":5},{"type":"contagion","x":1},)"
      R"({"type":"split","targets":4294967295},{"type":"death_blast","radius":2,"damage_fraction":0.1},)"
      R"({"type":"reveal"},{"type":"vs_slowed","multiplier":1.25}])");
  const std::vector<Special> arrays = read_specials(
      R"([["armor_pierce"],["burn",0.5,3],["stun",2],["vulnerable",1.5,4],["chain",3,0.7,2.5],)"
      R"(["bonus_vs_air",2],["pool",0.2,1.5,3],["armor_shred",2,5],["contagion"],["split",4294967295],)"
      R"(["death_blast",2,0.1],["reveal"],["vs_slowed",1.25]])");
  EXPECT_EQ(objects, expected);
  EXPECT_EQ(arrays, expected);
}

TEST(ConfigSpecial, ReadingErrors) {
  struct Case {
    const char* list;
    const char* error;
  };
  // A wrong tag is reported where the tag ends, for `Stun` the quote at column 15. A payload error
  // is reported at the end of the item: the 2.5 of the chain ends at column 28, but the message
  // names column 51, the closing brace.
  const Case cases[] = {
      {R"(["burn"])",
       "invalid type: string \"burn\", expected internally tagged enum Special at line 3 column 7"},
      {R"([["reveal",1]])", "invalid length 1, expected 0 elements in sequence at line 3 column 13"},
      {R"([["stun"]])",
       "invalid length 0, expected struct variant Special::Stun with 1 element at line 3 column 9"},
      {R"([["stun",1,2]])", "invalid length 2, expected 1 element in sequence at line 3 column 13"},
      {R"([{"type":"stun"}])", "missing field `duration` at line 3 column 16"},
      {R"([{"type":"stun","duration":1,"duration":2}])", "duplicate field `duration` at line 3 column 42"},
      {R"([{"type":"Stun"}])",
       "unknown variant `Stun`, expected one of `armor_pierce`, `burn`, `stun`, `vulnerable`, `chain`, "
       "`bonus_vs_air`, `pool`, `armor_shred`, `contagion`, `split`, `death_blast`, `reveal`, `vs_slowed` "
       "at line 3 column 15"},
      {R"([{"type":"chain","jumps":2.5,"falloff":1,"range":1}])",
       "invalid type: floating point `2.5`, expected u32 at line 3 column 51"},
      {R"([["split",-1]])", "invalid value: integer `-1`, expected u32 at line 3 column 13"},
      {R"([["split",4294967296]])", "invalid value: integer `4294967296`, expected u32 at line 3 column 21"},
      {"[[]]", "missing field `type` at line 3 column 3"},
      {R"([{"duration":1}])", "missing field `type` at line 3 column 15"},
  };
  for (const Case& c : cases) {
    std::string error;
    read_specials(c.list, &error);
    EXPECT_EQ(error, c.error) << c.list;
  }
}

// Both 2 and 2.0 become 2.0f, so the spelling of a number leaves no trace in the value.
TEST(ConfigSpecial, WholeNumbersReadAsFloatsAndCompareEqual) {
  const std::vector<Special> read = read_specials(R"([["stun",2],{"type":"stun","duration":2.0}])");
  ASSERT_EQ(read.size(), 2u);
  EXPECT_TRUE(special_equals(read[0], read[1]));
}

}  // namespace
