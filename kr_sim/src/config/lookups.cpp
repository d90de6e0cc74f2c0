// Look-ups by id and the values derived from the loaded records.
#include <algorithm>
#include <cmath>
#include <limits>

#include "kr_sim/config/game_config.hpp"
#include "kr_sim/num.hpp"

namespace kr_sim::config {
namespace {

// Scans from the front, so if two records share an id the earlier one is found. An id that matches
// no record gives an empty result.
template <typename Record>
std::optional<std::size_t> index_of(const std::vector<Record>& list, std::string_view id) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i].id == id) return i;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::size_t> GameConfig::tower_index(std::string_view id) const { return index_of(towers, id); }
std::optional<std::size_t> GameConfig::enemy_index(std::string_view id) const {
  return index_of(enemies, id);
}

// Points into the towers vector itself, so adding or removing towers can leave the pointer
// dangling. Null means no tower has the id.
const TowerConfig* GameConfig::tower(std::string_view id) const {
  const auto i = tower_index(id);
  return i ? &towers[*i] : nullptr;
}

const EnemyConfig* GameConfig::enemy(std::string_view id) const {
  const auto i = enemy_index(id);
  return i ? &enemies[*i] : nullptr;
}

// Without a mix entry the count is returned as it stands, even 0. With one, a result of 0 is
// raised to 1: a count of 5 at 0.5 gives 2.5, rounded to 3, while 3 at 0.1 rounds to 0 and gives
// 1.
std::size_t LevelConfig::group_count(const WaveEnemyGroup& group) const {
  const auto it = mix.find(group.enemy_id);
  if (it == mix.end()) return group.count;
  const float scaled = std::round(static_cast<float>(group.count) * it->second);  // halves away from zero
  const std::uint64_t n = f32_to_u64(scaled);                                     // negative and NaN give 0
  return n == 0 ? 1 : static_cast<std::size_t>(n);
}

float LevelConfig::hp_ramp_factor(std::size_t wave) const {
  // fmax/fmin drop a NaN ramp to the bound instead of spreading it into every enemy's health.
  const float r = std::fmin(std::fmax(hp_ramp.value_or(0.0f), 0.0f), 0.9f);
  // Kept at 1 or more so the division below is defined for zero or one wave. With 11 waves and a
  // ramp of 0.5, wave 0 gives 0.5, wave 5 gives 1.0 and wave 10 gives 1.5.
  const std::size_t last = waves.size() > 1 ? waves.size() - 1 : 1;
  const float p = std::fmin(static_cast<float>(wave) / static_cast<float>(last), 1.0f);
  return 1.0f + r * (2.0f * p - 1.0f);
}

std::uint32_t GameConfig::max_tower_level(std::size_t level) const {
  // Limits the rank count before 3 is added, so the sum fits in 32 bits. Two ranks give a cap of
  // 5.
  constexpr std::size_t most = std::numeric_limits<std::uint32_t>::max() - 3;
  const auto cap = static_cast<std::uint32_t>(std::min(ranks.size(), most) + 3);
  if (level >= levels.size() || !levels[level].max_tower_level) return cap;
  return std::min(std::max(*levels[level].max_tower_level, std::uint32_t{1}), cap);
}

std::vector<std::size_t> GameConfig::level_abilities(std::size_t level, std::span<const std::string> selected,
                                                     std::size_t count) const {
  std::vector<std::size_t> unlocked;
  for (std::size_t i = 0; i < abilities.size(); ++i) {
    if (abilities[i].unlock_level <= level) unlocked.push_back(i);
  }
  // Selected abilities take the places first, then the other unlocked ones fill what is left, up
  // to count.
  std::vector<std::size_t> chosen;
  for (const std::size_t i : unlocked) {
    if (chosen.size() >= count) break;
    if (std::find(selected.begin(), selected.end(), abilities[i].id) != selected.end()) chosen.push_back(i);
  }
  for (const std::size_t i : unlocked) {
    if (chosen.size() >= count) break;
    if (std::find(chosen.begin(), chosen.end(), i) == chosen.end()) chosen.push_back(i);
  }
  // Puts the filled-in indices back into configuration order.
  std::sort(chosen.begin(), chosen.end());
  return chosen;
}

}  // namespace kr_sim::config
