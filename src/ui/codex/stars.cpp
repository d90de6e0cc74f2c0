/*
 * Derives the star balance from the save each time instead of storing it, so results, challenges
 * and bought ranks cannot drift apart from it. A purchase checks that balance, then raises one
 * branch's count.
 */
#include "ui/codex/stars.hpp"

#include <algorithm>
#include <limits>

namespace kestrune::ui::codex {

std::uint32_t codex_stars_earned(const kr_sim::config::GameConfig& config, const save::SaveData& save) {
  std::uint32_t earned = 0;
  for (std::size_t level = 0; level < config.levels.size(); ++level) {
    std::uint8_t best = 0;
    // The best counts, not the sum: 1, 3 and 2 stars earn 3.
    for (std::uint8_t difficulty = 0; difficulty < 3; ++difficulty)
      best = std::max(best, save.level_stars(level, difficulty));
    earned += best;
  }
  return earned + static_cast<std::uint32_t>(save.challenges.size());
}

CodexStars codex_stars(const kr_sim::config::GameConfig& config, const save::SaveData& save) {
  CodexStars stars;
  stars.earned = codex_stars_earned(config, save);
  stars.spent = config.codex_spent(save.codex);
  // Unsigned subtraction would wrap: 5 earned and 7 spent must give 0.
  stars.free = stars.earned > stars.spent ? stars.earned - stars.spent : 0;
  return stars;
}

bool buy_rank(const kr_sim::config::GameConfig& config, save::SaveData& save, std::size_t branch) {
  if (branch >= config.codex.size()) return false;
  const auto& ranks = config.codex[branch].ranks;
  // The owned count doubles as the index of the next rank to buy.
  const std::size_t owned = branch < save.codex.size() ? save.codex[branch] : 0;
  if (owned >= ranks.size() || owned >= std::numeric_limits<std::uint8_t>::max()) return false;
  if (codex_stars(config, save).free < ranks[owned].cost) return false;
  // A short or cleared list grows with zeros before it is indexed.
  if (save.codex.size() < config.codex.size()) save.codex.resize(config.codex.size(), 0);
  ++save.codex[branch];
  return true;
}

}  // namespace kestrune::ui::codex
