/*
 * Checks the star account of the codex: what a save has earned, what its ranks cost and when one
 * more can be bought. Each test builds a small configuration and a save in memory and calls the
 * functions on them directly. buy_rank changes the save it is given, so the steps within a test
 * build on each other.
 */
#include "ui/codex/stars.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrune::ui::codex {
namespace {

using kr_sim::config::CodexBranch;
using kr_sim::config::CodexRank;
using kr_sim::config::GameConfig;

CodexBranch branch(std::vector<std::uint32_t> costs) {
  CodexBranch b;
  for (const std::uint32_t cost : costs) b.ranks.push_back(CodexRank{"rank", "", cost, {}});
  return b;
}

GameConfig config_with(std::size_t levels, std::vector<CodexBranch> branches) {
  GameConfig c;
  c.levels.resize(levels);
  c.codex = std::move(branches);
  return c;
}

TEST(CodexStarsEarned, BestPerLevelPlusChallenges) {
  struct Case {
    std::string name;
    std::vector<std::pair<std::string, std::uint8_t>> stars;
    std::vector<std::string> challenges;
    std::uint32_t earned;
  };
  const std::vector<Case> cases = {
      {"new save", {}, {}, 0},
      {"best of easy and hard", {{"0:easy", 3}, {"0:hard", 1}}, {}, 3},
      {"normal only", {{"1:normal", 2}}, {}, 2},
      {"levels add up", {{"0:easy", 3}, {"1:normal", 2}}, {}, 5},
      {"each challenge one", {{"0:normal", 1}}, {"0:heroic", "1:iron_will"}, 3},
      {"unknown levels count nothing", {{"7:easy", 3}, {"x:easy", 3}}, {}, 0},
  };
  // Two levels, so keys 0 and 1 count, while 7 is past the end and x is no index. Easy 3 and hard
  // 1 on one level give the best, 3, not the sum 4.
  const GameConfig config = config_with(2, {});
  for (const Case& c : cases) {
    save::SaveData save;
    for (const auto& [key, value] : c.stars) save.stars[key] = value;
    save.challenges.insert(c.challenges.begin(), c.challenges.end());
    EXPECT_EQ(codex_stars_earned(config, save), c.earned) << c.name;
  }
}

// Worth stars_on_level_0 plus one star per challenge; the index in each name keeps the set's keys
// distinct.
save::SaveData save_with_stars(std::uint8_t stars_on_level_0, std::size_t challenges) {
  save::SaveData save;
  save.stars["0:normal"] = stars_on_level_0;
  for (std::size_t i = 0; i < challenges; ++i) save.challenges.insert("0:c" + std::to_string(i));
  return save;
}

TEST(CodexBuyRank, SpendsFreeStarsAndPadsTheList) {
  const GameConfig config = config_with(1, {branch({3, 5}), branch({1}), branch({3}), branch({2})});
  save::SaveData save = save_with_stars(3, 7);  // 10 earned
  ASSERT_EQ(codex_stars(config, save).free, 10u);

  EXPECT_TRUE(buy_rank(config, save, 2));
  // The empty list grows to one entry for each of the four branches.
  EXPECT_EQ(save.codex, (std::vector<std::uint8_t>{0, 0, 1, 0}));
  const CodexStars after = codex_stars(config, save);
  EXPECT_EQ(after.spent, 3u);
  EXPECT_EQ(after.free, 7u);

  // 7 free: the first rank of branch 0 (3) is bought, its second (5) is then too dear.
  EXPECT_TRUE(buy_rank(config, save, 0));
  EXPECT_FALSE(buy_rank(config, save, 0));
  EXPECT_EQ(save.codex, (std::vector<std::uint8_t>{1, 0, 1, 0}));

  EXPECT_FALSE(buy_rank(config, save, 2));  // complete
  EXPECT_FALSE(buy_rank(config, save, 4));  // no such branch
  EXPECT_EQ(save.codex, (std::vector<std::uint8_t>{1, 0, 1, 0}));
}

TEST(CodexBuyRank, OddSavesAreUsedAsTheyAre) {
  const GameConfig config = config_with(1, {branch({1, 1}), branch({1})});
  save::SaveData save = save_with_stars(3, 0);
  save.codex = {5, 0, 9};  // more than branch 0 has, and an entry past the branches
  // Branch 0 is counted up to its two ranks, 1 + 1, and the 9 has no branch to price it, so 1 of 3
  // stars is left for branch 1.
  EXPECT_EQ(codex_stars(config, save).spent, 2u);
  EXPECT_FALSE(buy_rank(config, save, 0));
  EXPECT_TRUE(buy_rank(config, save, 1));
  EXPECT_EQ(save.codex, (std::vector<std::uint8_t>{5, 1, 9}));

  save::SaveData poor = save_with_stars(1, 0);
  poor.codex = {2};  // spent 2 of 1 earned
  // In unsigned arithmetic 1 - 2 would wrap to a huge balance, so free has to stop at 0.
  EXPECT_EQ(codex_stars(config, poor).free, 0u);
  EXPECT_FALSE(buy_rank(config, poor, 1));

  save::SaveData any = save_with_stars(3, 0);
  EXPECT_FALSE(buy_rank(config_with(1, {}), any, 0));
  EXPECT_TRUE(any.codex.empty());
}

TEST(CodexBuyRank, StopsAt255ThatASaveEntryHolds) {
  // 256 ranks at no cost, so at 255 neither the price nor a complete branch can refuse; the limit
  // is the uint8_t entry, which would wrap to 0.
  const GameConfig config = config_with(1, {branch(std::vector<std::uint32_t>(256, 0))});
  save::SaveData save;
  save.codex = {255};
  EXPECT_FALSE(buy_rank(config, save, 0));
  EXPECT_EQ(save.codex, (std::vector<std::uint8_t>{255}));
  save.codex = {254};
  EXPECT_TRUE(buy_rank(config, save, 0));
  EXPECT_EQ(save.codex, (std::vector<std::uint8_t>{255}));
}

}  // namespace
}  // namespace kestrune::ui::codex
