#pragma once
// The components of a tower view and its turret top, and the prices and upgrade state shown for
// a simulation tower.
#include "engine/ecs/entity.hpp"
#include "kr_sim/config/attack.hpp"
#include "kr_sim/config/game_config.hpp"
#include "kr_sim/sim/commands.hpp"
#include "kr_sim/sim/records.hpp"

#include <glm/vec3.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace kestrune::towers {

// A display copy of one simulation tower, refreshed every frame while the tower exists.
struct Tower {
  std::string id;    // the kind's id
  std::string name;  // the kind's display name
  std::optional<std::size_t> branch;
  kr_sim::config::AttackKind attack;
  std::uint32_t sim_id = 0;
  std::uint32_t level = 1;
  float range = 0.0f;
  float fire_rate = 0.0f;
  float damage = 0.0f;
  float splash = 0.0f;
  float slow = 0.0f;
  std::int32_t upgrade_cost = 0;
  std::int32_t sell_value = 0;
  bool can_target_flying = false;
  bool can_upgrade = false;
  bool needs_specialisation = false;
  // The level's tower-level cap, not the last rank, stops this tower.
  bool map_capped = false;
  kr_sim::sim::TargetMode target_mode = kr_sim::sim::TargetMode::First;
};

// On the separate top-level entity that carries a tower's weapon rig.
struct TurretTop {
  engine::ecs::Entity tower;
};

struct Recoil {
  glm::vec3 rest{0.0f};  // the turret top's world translation at rest
  float amount = 0.0f;   // 1 right after a shot, decaying to 0
};

// The ring the interface shows around the selected tower.
struct RangeRing {};

// What the tower view shows of the next upgrade and of a sale.
struct TowerOffer {
  std::int32_t upgrade_cost = 0;
  std::int32_t sell_value = 0;
  bool can_upgrade = false;
  bool needs_specialisation = false;
  bool map_capped = false;
};

// The offer of `tower` under the ranks and refund ratio of `config`, by the simulation's own
// upgrade rule: level 1 to 2 for 0.8 of the cost, level 2 on only by a branch, each level from 3
// on bought with the rank of index level - 3.
TowerOffer tower_offer(const kr_sim::sim::SimTower& tower, const kr_sim::config::GameConfig& config);

// Every field of `view` but the kind's id and name, the simulation id and the flying flag, from
// `tower` and the offer under `config`.
void copy_from_sim(Tower& view, const kr_sim::sim::SimTower& tower, const kr_sim::config::GameConfig& config);

}  // namespace kestrune::towers
