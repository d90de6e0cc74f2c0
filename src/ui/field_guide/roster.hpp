#pragma once
// Which enemy kinds take part in a level, in which waves, released by whom, and whether they are
// new to the player there.
#include <cstddef>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "kr_sim/config/game_config.hpp"

namespace kestrune::ui::field_guide {

struct LevelEnemyEntry {
  std::vector<std::pair<std::size_t, std::size_t>> waves;  // (1-based wave number, enemies in it)
  std::vector<std::size_t> released_by;                    // enemy indices whose death or brood makes it
  std::size_t enemy = 0;
  bool is_new = false;
};

// Kinds named by the waves in order of first appearance, then breadth-first the kinds they
// release or breed. `level` must be below the level count.
std::vector<std::size_t> level_enemy_kinds(const kr_sim::config::GameConfig& config, std::size_t level);

// One entry per kind of `level_enemy_kinds`, in its order. `level` must be below the level count.
std::vector<LevelEnemyEntry> level_roster(const kr_sim::config::GameConfig& config, std::size_t level);

// The names of the enemies at these indices, which must be valid.
std::vector<std::string_view> enemy_names(const kr_sim::config::GameConfig& config,
                                          std::span<const std::size_t> indices);

}  // namespace kestrune::ui::field_guide
