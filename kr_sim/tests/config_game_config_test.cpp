/*
 * Reads whole configuration texts and checks the root record: which parts may be left out, what
 * stands in for them, and the exact error text for a malformed root, player, difficulty or rank.
 * The string constants are joined into JSON; `parse` gives the value read and `outcome` the error
 * text, and both compare the result with rereads through small windows.
 */
#include <gtest/gtest.h>

#include "config_fixture.hpp"

namespace {

using namespace kr_sim::config;
using config_fixture::outcome;

const std::string d(config_fixture::difficulty);
// Constants of one file are initialised in the order written, so `d` must stay above this line.
const std::string difficulties = "{\"easy\":" + d + ",\"normal\":" + d + ",\"hard\":" + d + "}";
const std::string player = R"({"sell_refund_ratio":0.5})";

TEST(ConfigGameConfig, RequiredKeysAloneGiveEmptyListsAndTheDefaultRanks) {
  const GameConfig c =
      config_fixture::parse("{\"levels\":[],\"towers\":[],\"enemies\":[],\"difficulties\":" + difficulties +
                            ",\"player\":" + player + "}");
  EXPECT_TRUE(c.abilities.empty() && c.codex.empty() && c.synergies.empty());
  EXPECT_EQ(c.ranks, default_ranks());
  EXPECT_EQ(c.difficulties.normal, (DifficultyConfig{"Normal", "d", 1, 1, 1, 100, 20}));
  // There is no level 0 here, so only the ranks bound the cap: 3 plus the two default ranks.
  EXPECT_EQ(c.max_tower_level(0), 5u);

  // Six of the nine places: the three left off at the end take the same defaults as absent keys.
  const GameConfig array = config_fixture::parse("[[0.5]," + difficulties + ",[],[],[],[]]");
  EXPECT_EQ(array, c);

  // An empty ranks list that is given replaces the defaults, which lowers the cap from 5 to 3.
  const GameConfig no_ranks = config_fixture::parse("[[0.5]," + difficulties + ",[],[],[],[],[],[],[]]");
  EXPECT_TRUE(no_ranks.ranks.empty());
  EXPECT_EQ(no_ranks.max_tower_level(0), 3u);

  const GameConfig one =
      config_fixture::parse("[[0.5]," + difficulties + R"(,[],[],[],[],[],[],[["Elite",2,1.5,1,1]]])");
  EXPECT_EQ(one.ranks, (std::vector<RankConfig>{{"Elite", 2, 1.5f, 1, 1}}));
}

TEST(ConfigGameConfig, ReadingErrors) {
  const std::string root = "[[0.5]," + difficulties + ",[],[]";
  struct Case {
    std::string text;
    const char* error;
  };
  // An invalid length names the first missing place without a default, counted from 0: `root`
  // holds four elements and the fifth may be absent, so it says 5. With too many, the column is
  // that of the first extra element: the ninth ends at column 136 and the tenth starts at 138.
  const Case cases[] = {
      {"{}", "missing field `player` at line 1 column 2"},
      {"{\"player\":" + player + ",\"levels\":[]}", "missing field `difficulties` at line 1 column 48"},
      {root + "]", "invalid length 5, expected struct GameConfig with 9 elements at line 1 column 122"},
      {root + ",[],[],[],[],[],[]]", "trailing characters at line 1 column 138"},
      {root + ",[],[],null]", "invalid type: null, expected a sequence at line 1 column 132"},
      {"[[0.5,1]]", "trailing characters at line 1 column 7"},
      {"[[]]", "invalid length 0, expected struct PlayerConfig with 1 element at line 1 column 3"},
      {"[[0.5],{\"easy\":[\"E\",\"d\",1,1,1,1,20.0]}]",
       "invalid type: floating point `20.0`, expected i32 at line 1 column 36"},
      {"[[0.5],{\"easy\":[\"E\"]}]",
       "invalid length 1, expected struct DifficultyConfig with 7 elements at line 1 column 20"},
      {"[[0.5],{\"easy\":{\"name\":\"E\"}}]", "missing field `description` at line 1 column 27"},
      {"[[0.5],{\"easy\":" + d + "}]", "missing field `normal` at line 1 column 43"},
      {root + ",[],[],[],[],[{\"cost_mult\":1}]]", "missing field `name` at line 1 column 150"},
      {root + ",[],[],[],[],[[\"R\",1,1,1]]]",
       "invalid length 4, expected struct RankConfig with 5 elements at line 1 column 146"},
      {"\"config\"", "invalid type: string \"config\", expected struct GameConfig at line 1 column 8"},
  };
  for (const Case& c : cases) EXPECT_EQ(outcome(c.text), c.error) << c.text;
  // A whole-number multiplier reads as a float.
  EXPECT_EQ(config_fixture::parse("[[1]," + difficulties + ",[],[],[],[]]").player.sell_refund_ratio, 1.0f);
}

}  // namespace
