#pragma once
// The codex's star accounting and its purchases, as plain functions over the save.
#include <cstddef>
#include <cstdint>

#include "kr_sim/config/game_config.hpp"
#include "save/save_data.hpp"

namespace kestrune::ui::codex {

// Each level's best result over the three difficulties, plus one star per won challenge.
std::uint32_t codex_stars_earned(const kr_sim::config::GameConfig& config, const save::SaveData& save);

struct CodexStars {
  std::uint32_t earned = 0;
  std::uint32_t spent = 0;
  std::uint32_t free = 0;  // never below zero
};
CodexStars codex_stars(const kr_sim::config::GameConfig& config, const save::SaveData& save);

// Buys the next rank of `branch` when it exists and the free stars pay for it; false when nothing
// changed. A branch's count never goes past 255, the most a save entry holds.
bool buy_rank(const kr_sim::config::GameConfig& config, save::SaveData& save, std::size_t branch);

}  // namespace kestrune::ui::codex
