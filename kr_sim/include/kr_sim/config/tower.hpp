#pragma once
// Tower kinds and their specialisation branches.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kr_sim/config/attack.hpp"
#include "kr_sim/config/special.hpp"

namespace kr_sim::config {

// Index 0 and 1 select an enemy's physical_resist and magic_resist.
enum class DamageType : std::uint8_t { Physical = 0, Magic = 1 };

struct BranchConfig {
  std::string id;
  std::string name;
  std::string description;
  std::int32_t cost = 0;
  float damage_mult = 0.0f;
  float fire_rate_mult = 0.0f;
  float range_mult = 0.0f;
  std::optional<float> splash_radius;  // replaces the tower's when present
  std::optional<float> slow_factor;    // replaces the tower's when present
  std::vector<Special> specials;       // appended after the tower's own
  std::optional<AttackKind> attack;    // replaces the tower's when present
  bool operator==(const BranchConfig&) const = default;
};

struct TowerConfig {
  std::string id;
  std::string name;
  std::string description;
  std::int32_t cost = 0;
  float range = 0.0f;
  float fire_rate = 0.0f;
  float damage = 0.0f;
  float splash_radius = 0.0f;
  float slow_factor = 0.0f;
  std::string color_hex;
  float projectile_speed = 0.0f;
  std::optional<bool> can_target_flying;    // none counts as false
  std::optional<float> air_damage_mult;     // none counts as 1.0
  std::optional<float> ground_damage_mult;  // none counts as 1.0
  DamageType damage_type = DamageType::Physical;
  std::vector<Special> specials;
  std::vector<BranchConfig> branches;
  AttackKind attack;
  std::size_t unlock_level = 0;
  bool operator==(const TowerConfig&) const = default;
};

}  // namespace kr_sim::config
