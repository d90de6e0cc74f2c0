/*
 * Turns the numbers of a won run into stars, achievement ids and save entries.
 * record_campaign_victory handles a single win and combines star_rating with earned_achievements;
 * all_levels_three_stars only reads the save and judges the campaign as a whole. A challenge win
 * adds a challenge key and leaves the stars alone, while a plain win sets stars.
 */
#include "game_center/victory.hpp"

#include <algorithm>
#include <string>

namespace kestrune {
namespace {

constexpr std::size_t act_one_level = 3;
constexpr std::size_t act_two_level = 7;
constexpr std::size_t act_three_level = 11;
constexpr std::uint8_t hard = 2;

std::string_view act_achievement(std::size_t level, std::size_t level_count) {
  switch (level) {
    case act_one_level: return "act_one";
    case act_two_level: return "act_two";
    case act_three_level: return "demon_king";
    // The fixed cases win over the last-level rule: in a campaign of 4 levels, level 3 gives
    // act_one. The count check keeps 0 - 1 from wrapping to a huge index.
    default: return level_count > 0 && level == level_count - 1 ? "withered_crown" : "";
  }
}

}  // namespace

// With 20 lives at most, 10 left gives 2 stars and 9 gives 1, as 18 < 20.
std::uint8_t star_rating(std::int32_t lives, std::int32_t max_lives) {
  if (lives >= max_lives) return 3;
  // Widened so lives near the i32 limit cannot overflow the doubling.
  return 2 * static_cast<std::int64_t>(lives) < max_lives ? 1 : 2;
}

std::vector<std::string_view> earned_achievements(std::size_t level, std::size_t level_count,
                                                  std::uint8_t difficulty, std::uint8_t challenge,
                                                  bool flawless) {
  std::vector<std::string_view> ids{"first_victory"};
  if (const auto act = act_achievement(level, level_count); !act.empty()) ids.push_back(act);
  if (flawless) ids.push_back("flawless");
  // A challenge takes the place of hard_won, so a challenge run on hard earns the challenge's id
  // but not hard_won.
  if (const auto kind = kr_sim::config::challenge_from_byte(challenge)) {
    ids.push_back(kr_sim::config::challenge_id(*kind));
  } else if (difficulty == hard) {
    ids.push_back("hard_won");
  }
  return ids;
}

void record_campaign_victory(const VictoryRun& run, save::SaveData& save) {
  const auto stars = star_rating(run.lives, run.max_lives);
  if (const auto kind = kr_sim::config::challenge_from_byte(run.challenge)) {
    save.challenges.insert(std::to_string(run.level) + ":" +
                           std::string(kr_sim::config::challenge_id(*kind)));
  } else {
    save.set_stars(run.level, run.difficulty, stars, run.level_count);
  }
  const bool flawless = run.lives >= run.max_lives;
  for (const auto id :
       earned_achievements(run.level, run.level_count, run.difficulty, run.challenge, flawless)) {
    save.achievements.emplace(id);
  }
}

bool all_levels_three_stars(const save::SaveData& save, std::size_t level_count) {
  // Without this, the loop would find no failing level and return true.
  if (level_count == 0) return false;
  for (std::size_t level = 0; level < level_count; ++level) {
    // Difficulties are not summed: 2 stars on one and 3 on another give a best of 3.
    std::uint8_t best = 0;
    for (std::uint8_t d = 0; d < std::size(save::difficulty_names); ++d)
      best = std::max(best, save.level_stars(level, d));
    if (best < 3) return false;
  }
  return true;
}

}  // namespace kestrune
