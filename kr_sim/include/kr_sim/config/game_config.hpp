#pragma once
// The root of config.json and the look-ups and progression rules computed from it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kr_sim/config/ability.hpp"
#include "kr_sim/config/codex.hpp"
#include "kr_sim/config/enemy.hpp"
#include "kr_sim/config/level.hpp"
#include "kr_sim/config/synergy.hpp"
#include "kr_sim/config/tower.hpp"

namespace kr_sim::config {

struct PlayerConfig {
  float sell_refund_ratio = 0.0f;
  bool operator==(const PlayerConfig&) const = default;
};

struct DifficultyConfig {
  std::string name;
  std::string description;
  float enemy_hp_mult = 0.0f;
  float enemy_speed_mult = 0.0f;
  float gold_reward_mult = 0.0f;
  std::int32_t starting_gold = 0;
  std::int32_t lives = 0;
  bool operator==(const DifficultyConfig&) const = default;
};

// Difficulty index 0, 1, 2.
struct DifficultiesConfig {
  DifficultyConfig easy;
  DifficultyConfig normal;
  DifficultyConfig hard;
  bool operator==(const DifficultiesConfig&) const = default;
};

// The upgrade from tower level 3 + i to 4 + i.
struct RankConfig {
  std::string name;
  float cost_mult = 0.0f;
  float damage_mult = 0.0f;
  float fire_rate_mult = 0.0f;
  float range_mult = 0.0f;
  bool operator==(const RankConfig&) const = default;
};

// "Veteran" and "Champion": the ranks a file without `ranks` gets.
std::vector<RankConfig> default_ranks();

struct GameConfig {
  PlayerConfig player;
  DifficultiesConfig difficulties;
  std::vector<TowerConfig> towers;
  std::vector<EnemyConfig> enemies;
  std::vector<AbilityConfig> abilities;
  std::vector<LevelConfig> levels;
  std::vector<CodexBranch> codex;
  std::vector<SynergyConfig> synergies;
  std::vector<RankConfig> ranks = default_ranks();

  // Look-ups by exact id; the first entry wins, an unknown id gives none.
  std::optional<std::size_t> tower_index(std::string_view id) const;
  std::optional<std::size_t> enemy_index(std::string_view id) const;
  const TowerConfig* tower(std::string_view id) const;
  const EnemyConfig* enemy(std::string_view id) const;

  // Highest tower level on a level: ranks + 3, or the level's own cap clamped to 1 ..= that.
  std::uint32_t max_tower_level(std::size_t level) const;
  // Positions in `abilities` equipped on a level, ascending: the selected unlocked ones first,
  // topped up with the earliest other unlocked ones, at most `count`.
  std::vector<std::size_t> level_abilities(std::size_t level, std::span<const std::string> selected,
                                           std::size_t count) const;

  // A full copy with bought codex ranks (entry i: ranks of branch i) and a challenge applied.
  GameConfig for_run(std::span<const std::uint8_t> bought, std::uint8_t challenge) const;
  // Stars spent on the bought ranks; wraps in 32 bits.
  std::uint32_t codex_spent(std::span<const std::uint8_t> bought) const;
  // The challenges a level offers, in kind order; a level index past the end offers all three.
  std::vector<ChallengeKind> level_challenges(std::size_t level) const;

  bool operator==(const GameConfig&) const = default;
};

// The level select's text for a challenge on a level.
std::string challenge_description(ChallengeKind kind, const GameConfig& config, std::size_t level);

}  // namespace kr_sim::config
