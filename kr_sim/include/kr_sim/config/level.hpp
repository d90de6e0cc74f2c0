#pragma once
// Levels, their maps and level modifiers.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "kr_sim/config/codex.hpp"
#include "kr_sim/config/common.hpp"
#include "kr_sim/config/wave.hpp"

namespace kr_sim::config {

struct MapConfig {
  std::size_t grid_width = 0;
  std::size_t grid_depth = 0;
  float cell_size = 0.0f;
  std::string theme;
  std::vector<Cell> waypoints;                 // path 0
  std::vector<std::vector<Cell>> extra_paths;  // paths 1, 2, ...
  std::vector<Cell> blocked;
  std::vector<Cell> shrines;
  bool operator==(const MapConfig&) const = default;
};

// Payloads of ModifierKind, outside the class so they are complete where the variant needs them.
namespace modifier_kind {

struct TowerRange {
  float mult = 0.0f;
  bool operator==(const TowerRange&) const = default;
};
struct Terrain {
  std::vector<Cell> cells;
  float speed_mult = 0.0f;
  bool operator==(const Terrain&) const = default;
};
struct Shrines {
  float damage_mult = 0.0f;
  float range_mult = 0.0f;
  bool operator==(const Shrines&) const = default;
};
struct Eruption {
  float interval = 0.0f;
  float duration = 0.0f;
  bool operator==(const Eruption&) const = default;
};
struct Flood {
  std::vector<std::vector<Cell>> levels;
  bool operator==(const Flood&) const = default;
};
struct Eclipse {
  float shield_fraction = 0.0f;
  bool operator==(const Eclipse&) const = default;
};

}  // namespace modifier_kind

struct ModifierKind {
  using TowerRange = modifier_kind::TowerRange;
  using Terrain = modifier_kind::Terrain;
  using Shrines = modifier_kind::Shrines;
  using Eruption = modifier_kind::Eruption;
  using Flood = modifier_kind::Flood;
  using Eclipse = modifier_kind::Eclipse;

  std::variant<TowerRange, Terrain, Shrines, Eruption, Flood, Eclipse> value;
  bool operator==(const ModifierKind&) const = default;
};

// Written flat: "waves", "type" and the kind's payload keys in one object.
struct LevelModifier {
  std::vector<std::size_t> waves;  // positions in the level's waves; empty: the whole level
  ModifierKind kind;
  bool operator==(const LevelModifier&) const = default;
};

struct LevelConfig {
  std::size_t level_id = 0;
  std::string name;
  std::optional<float> enemy_hp_mult;  // none counts as 1.0
  std::optional<ChallengeTuning> challenges;
  std::optional<float> hp_ramp;      // none counts as 0
  std::optional<float> reward_mult;  // none counts as 1.0
  std::int32_t bonus_gold = 0;
  std::optional<std::uint32_t> max_tower_level;
  MapConfig map;
  std::vector<WaveConfig> waves;
  std::vector<LevelModifier> modifiers;
  FloatMap mix;

  // Enemies the group brings on this level after the level's mix; at least 1 when mixed.
  std::size_t group_count(const WaveEnemyGroup& group) const;
  // Factor on enemy health in the wave at this position, from 1 - r to 1 + r.
  float hp_ramp_factor(std::size_t wave) const;

  bool operator==(const LevelConfig&) const = default;
};

}  // namespace kr_sim::config
