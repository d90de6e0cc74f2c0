/*
 * Checks the rules behind a win as plain functions on plain data, without an app. The first tests
 * cover the rating from lives left and the list of achievements a win earns. The next ones pass
 * whole victories to record_campaign_victory and look at the stars, unlocks, challenges and
 * achievements it leaves in a SaveData. The last ones go to the save's own set_stars and to the
 * all-stars condition with input at or beyond its limits.
 */
#include "game_center/victory.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrune {
namespace {

using Ids = std::vector<std::string_view>;
constexpr std::uint8_t none = kr_sim::config::no_challenge;

// Full lives or more give three stars, at least half give two and fewer give one: 5 of 10 is two,
// 4 of 10 is one. 0 of 0 counts as full. In the last row, doubling the lives in 32 bits would
// overflow.
TEST(StarRating, FromLivesLeft) {
  struct Case {
    std::int32_t lives, max;
    std::uint8_t stars;
  };
  for (const auto& c : std::vector<Case>{{10, 10, 3},
                                         {12, 10, 3},
                                         {9, 10, 2},
                                         {5, 10, 2},
                                         {4, 10, 1},
                                         {1, 20, 1},
                                         {0, 0, 3},
                                         {2'000'000'000, 2'100'000'000, 2}}) {
    EXPECT_EQ(star_rating(c.lives, c.max), c.stars) << c.lives << " of " << c.max;
  }
}

// Whole vectors are compared, so the order of the ids matters as much as their presence. Level
// indices start at 0, which puts the act ends at 3, 7 and 11. With a count of 0, level 0 must not
// pass for the last level.
TEST(EarnedAchievements, InGrantOrder) {
  struct Case {
    std::size_t level, count;
    std::uint8_t difficulty, challenge;
    bool flawless;
    Ids ids;
  };
  const std::vector<Case> cases = {
      {0, 16, 1, none, false, {"first_victory"}},
      {0, 16, 1, none, true, {"first_victory", "flawless"}},
      {3, 16, 2, none, false, {"first_victory", "act_one", "hard_won"}},
      {3, 4, 1, none, false, {"first_victory", "act_one"}},  // last level, but an act end
      {7, 16, 0, none, false, {"first_victory", "act_two"}},
      {11, 16, 1, none, true, {"first_victory", "demon_king", "flawless"}},
      {15, 16, 2, 1, true, {"first_victory", "withered_crown", "flawless", "heroic"}},
      {5, 16, 2, 1, false, {"first_victory", "heroic"}},  // a challenge is never hard_won
      {5, 16, 1, 0, false, {"first_victory", "iron_will"}},
      {5, 16, 1, 2, false, {"first_victory", "old_guard"}},
      {5, 16, 2, 7, false, {"first_victory", "hard_won"}},  // unknown challenge bytes are none
      {0, 0, 1, none, false, {"first_victory"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(earned_achievements(c.level, c.count, c.difficulty, c.challenge, c.flawless), c.ids)
        << "level " << c.level << " of " << c.count;
  }
}

// The first two checks read the same entry: difficulty 1 of level 0 is stored under the key
// "0:normal".
TEST(RecordCampaignVictory, FirstWinRecordsStarsUnlocksAndAchievements) {
  save::SaveData save;
  record_campaign_victory({.level = 0, .level_count = 16, .difficulty = 1, .lives = 20, .max_lives = 20},
                          save);
  EXPECT_EQ(save.level_stars(0, 1), 3);
  EXPECT_EQ(save.stars.at("0:normal"), 3);
  EXPECT_EQ(save.unlocked_levels, 2u);
  EXPECT_EQ(save.achievements, (std::set<std::string>{"first_victory", "flawless"}));
}

// The replay with 3 of 20 lives rates one star, below the three already stored. Winning level 2
// would open 4 levels, so a plain assignment would lower the 9 already unlocked. Ratings are kept
// per difficulty, and one without an entry reads as 0.
TEST(RecordCampaignVictory, ReplayKeepsBetterRatingAndUnlocks) {
  save::SaveData save;
  save.unlocked_levels = 9;
  record_campaign_victory({.level = 2, .level_count = 16, .difficulty = 2, .lives = 20, .max_lives = 20},
                          save);
  record_campaign_victory({.level = 2, .level_count = 16, .difficulty = 2, .lives = 3, .max_lives = 20},
                          save);
  EXPECT_EQ(save.level_stars(2, 2), 3);
  EXPECT_EQ(save.level_stars(2, 1), 0);
  EXPECT_EQ(save.unlocked_levels, 9u);
}

// A win normally opens the level after it, so index count - 1 would give count + 1 without the
// cap. For a count of 16 that would be 17.
TEST(RecordCampaignVictory, LastLevelUnlocksAtMostTheLevelCount) {
  for (const std::size_t count : {std::size_t{1}, std::size_t{16}}) {
    save::SaveData save;
    record_campaign_victory({.level = count - 1, .level_count = count, .lives = 1, .max_lives = 20}, save);
    EXPECT_EQ(save.unlocked_levels, count);
  }
}

// The run is on difficulty 2, yet it earns neither stars nor hard_won, and unlocked_levels stays
// at its starting value of 1.
TEST(RecordCampaignVictory, ChallengeWinRecordsOnlyTheChallenge) {
  save::SaveData save;
  record_campaign_victory(
      {.level = 5, .level_count = 16, .difficulty = 2, .challenge = 1, .lives = 4, .max_lives = 20}, save);
  EXPECT_TRUE(save.stars.empty());
  EXPECT_EQ(save.unlocked_levels, 1u);
  EXPECT_EQ(save.challenges, (std::set<std::string>{"5:heroic"}));
  EXPECT_EQ(save.achievements, (std::set<std::string>{"first_victory", "heroic"}));
}

// Level SIZE_MAX plus 2 would wrap round to 1, so the sum has to saturate before the cap of 16 is
// applied. The stars are still stored for that level.
TEST(SetStars, SaturatesAbsurdLevels) {
  save::SaveData save;
  save.set_stars(SIZE_MAX, 1, 2, 16);
  EXPECT_EQ(save.unlocked_levels, 16u);
  EXPECT_EQ(save.level_stars(SIZE_MAX, 1), 2);
  save.set_stars(3, 9, 3, 16);  // a difficulty without a name stores nothing
  EXPECT_EQ(save.level_stars(3, 9), 0);
}

// No levels at all does not count as complete. The two and one stars of level 2 do not add up to
// three; a single difficulty has to hold them. Asking for 4 levels fails because level 3 has no
// entry.
TEST(AllLevelsThreeStars, NeedsThreeOnSomeDifficultyForEveryLevel) {
  save::SaveData save;
  EXPECT_FALSE(all_levels_three_stars(save, 0));
  save.stars = {{"0:easy", 3}, {"1:hard", 3}, {"2:normal", 2}, {"2:easy", 1}};
  EXPECT_FALSE(all_levels_three_stars(save, 3));
  save.stars["2:hard"] = 3;
  EXPECT_TRUE(all_levels_three_stars(save, 3));
  EXPECT_FALSE(all_levels_three_stars(save, 4));
}

}  // namespace
}  // namespace kestrune
