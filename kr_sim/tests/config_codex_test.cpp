#include <gtest/gtest.h>

#include "config_fixture.hpp"

namespace {

using namespace kr_sim::config;
using config_fixture::outcome;
using config_fixture::root_with;

TEST(ConfigCodex, BranchesRanksAndBonuses) {
  // An array bonus is filled by position: the seventh number, 50, is starting_gold and the eighth,
  // -2, is lives. A rank with no bonus, or an empty one, gets a default CodexBonus, and a branch
  // object without `towers` gets an empty list.
  const auto codex =
      config_fixture::parse(
          root_with("codex",
                    R"({"id":"b","name":"B","description":"d","icon":"i","color_hex":"fff","ranks":[)"
                    R"({"name":"r","description":"d","cost":1},)"
                    R"({"name":"r","description":"d","cost":2,"bonus":{}},)"
                    R"({"name":"r","description":"d","cost":3,"bonus":{"damage":0.1}},)"
                    R"(["r","d",4,[0,0,0,0,0,0,50,-2]],["r","d",5]]},)"
                    R"(["b","B","d",["arbalest"],"i","fff",[]])"))
          .codex;
  ASSERT_EQ(codex.size(), 2u);
  EXPECT_TRUE(codex[0].towers.empty());
  ASSERT_EQ(codex[0].ranks.size(), 5u);
  EXPECT_EQ(codex[0].ranks[0].bonus, CodexBonus{});
  EXPECT_EQ(codex[0].ranks[1].bonus, CodexBonus{});
  EXPECT_EQ(codex[0].ranks[2].bonus, (CodexBonus{.damage = 0.1f}));
  EXPECT_EQ(codex[0].ranks[3].bonus, (CodexBonus{.starting_gold = 50, .lives = -2}));
  EXPECT_EQ(codex[1].towers, std::vector<std::string>{"arbalest"});
  EXPECT_TRUE(codex[1].ranks.empty());
}

TEST(ConfigCodex, ChallengeTuningDefaultsBelongToTheRecord) {
  std::string items;
  // An empty object or array gives a tuning with default values, [1.6] sets the first field and
  // leaves the rest, and null gives no tuning at all.
  for (const char* tuning : {"{}", "[1.6]", "null", "[]"}) {
    if (!items.empty()) items += ',';
    items += R"({"level_id":0,"name":"L","waves":[],"map":)" + std::string(config_fixture::map) +
             ",\"challenges\":" + tuning + "}";
  }
  const auto read = config_fixture::parse(root_with("levels", items)).levels;
  ASSERT_EQ(read.size(), 4u);
  EXPECT_EQ(read[0].challenges, ChallengeTuning{});
  EXPECT_EQ(read[1].challenges, (ChallengeTuning{.heroic_hp = 1.6f}));
  EXPECT_FALSE(read[2].challenges.has_value());
  EXPECT_EQ(read[3].challenges, ChallengeTuning{});
  // Pins the default itself; the comparisons with ChallengeTuning{} above would still hold if it
  // changed.
  EXPECT_EQ(read[0].challenges->heroic_hp, 1.4f);
}

TEST(ConfigCodex, ReadingErrors) {
  // Left open inside the ranks list. It is 27 characters long, so the nine of ["r","d"] end at
  // column 36, where the missing cost is reported.
  const std::string branch = R"(["b","B","d",[],"i","fff",[)";
  struct Case {
    std::string item;
    const char* error;
  };
  const Case cases[] = {
      {branch + R"(["r","d"]]])",
       "invalid length 2, expected struct CodexRank with 4 elements at line 2 column 36"},
      {branch + R"(["r","d",-1]]])", "invalid value: integer `-1`, expected u32 at line 2 column 38"},
      {branch + R"(["r","d",1.5]]])", "invalid type: floating point `1.5`, expected u32 at line 2 column 39"},
      {branch + R"({"name":"r","description":"d"}]])", "missing field `cost` at line 2 column 57"},
      {branch + R"(["r","d",1,{"lives":"x"}]]])",
       "invalid type: string \"x\", expected i32 at line 2 column 50"},
      {R"({"id":"b","name":"B","description":"d","icon":"i","color_hex":"f"})",
       "missing field `ranks` at line 2 column 66"},
      {R"(["b","B","d",null,"i","f",[]])", "invalid type: null, expected a sequence at line 2 column 17"},
      {R"(["b","B","d",[],"i","f"])",
       "invalid length 6, expected struct CodexBranch with 7 elements at line 2 column 24"},
      {R"(["b","B","d",[],"i","f",[],1])", "trailing characters at line 2 column 28"},
  };
  for (const Case& c : cases) EXPECT_EQ(outcome(root_with("codex", c.item)), c.error) << c.item;

  // The map fixture stands before the doubled key, so its length is part of column 174.
  const std::string level = R"({"level_id":0,"name":"L","map":)" + std::string(config_fixture::map) +
                            R"(,"waves":[],"challenges":{"no_heroic":true,"no_heroic":false}})";
  EXPECT_EQ(outcome(root_with("levels", level)), "duplicate field `no_heroic` at line 2 column 174");
}

}  // namespace
