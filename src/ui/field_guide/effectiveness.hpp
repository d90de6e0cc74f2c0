#pragma once
// How much of each tower's damage lands on an enemy kind, from the definitions alone.
#include <cstddef>
#include <string>
#include <vector>

#include "engine/render/color.hpp"
#include "kr_sim/config/game_config.hpp"

namespace kestrune::ui::field_guide {

// Share in 0 ..= 1 of one hit of the tower's base damage that counts against the enemy.
float tower_effectiveness(const kr_sim::config::TowerConfig& tower, const kr_sim::config::EnemyConfig& enemy);

struct TowerEffect {
  const kr_sim::config::TowerConfig* tower = nullptr;
  float share = 0.0f;
};

// The towers buildable on `level` that are not support towers, best share first; equal shares keep
// the configuration's order.
std::vector<TowerEffect> tower_effects(const kr_sim::config::GameConfig& config, std::size_t level,
                                       const kr_sim::config::EnemyConfig& enemy);

struct Verdict {
  std::string text;
  engine::render::Color color;  // opaque sRGB
};

// "cannot hit it", "immune", "full damage" or "NN% damage", coloured good, fair or bad.
Verdict tower_verdict(const kr_sim::config::TowerConfig& tower, const kr_sim::config::EnemyConfig& enemy,
                      float share);

}  // namespace kestrune::ui::field_guide
