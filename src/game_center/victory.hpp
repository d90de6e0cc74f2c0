#pragma once
// Rating a won run and recording it in the player's progress.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "kr_sim/config/codex.hpp"
#include "save/save_data.hpp"

namespace kestrune {

// What the results screen shows of the last win.
struct LastVictory {
  std::uint8_t challenge = kr_sim::config::no_challenge;
  std::uint8_t stars = 0;
};

// Three stars without a life lost, one when more than half were lost, two otherwise.
std::uint8_t star_rating(std::int32_t lives, std::int32_t max_lives);

// The achievements one victory earns, in the order they are granted.
std::vector<std::string_view> earned_achievements(std::size_t level, std::size_t level_count,
                                                  std::uint8_t difficulty, std::uint8_t challenge,
                                                  bool flawless);

struct VictoryRun {
  std::size_t level = 0;
  std::size_t level_count = 0;
  std::uint8_t difficulty = 1;
  std::uint8_t challenge = kr_sim::config::no_challenge;
  std::int32_t lives = 0;
  std::int32_t max_lives = 0;
};

// Records a counted campaign win: stars and unlocks, or the won challenge, and new achievements.
void record_campaign_victory(const VictoryRun& run, save::SaveData& save);

// True when every level has three stars on some difficulty (never for zero levels).
bool all_levels_three_stars(const save::SaveData& save, std::size_t level_count);

}  // namespace kestrune
