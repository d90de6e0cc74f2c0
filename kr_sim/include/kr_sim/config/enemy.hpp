#pragma once
// Enemy types with their traits, boss phases and death effects.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "kr_sim/config/heap_optional.hpp"

namespace kr_sim::config {

// Status effects an enemy can be immune to.
enum class StatusKind : std::uint8_t { Burn = 0, Slow = 1, Stun = 2 };

struct HealAura {
  float radius = 0.0f;
  float per_second = 0.0f;
  bool operator==(const HealAura&) const = default;
};

struct DeathSpawn {
  std::string enemy_id;
  std::size_t count = 0;
  bool operator==(const DeathSpawn&) const = default;
};

struct Enrage {
  float below = 0.0f;  // share of maximum health
  float speed_mult = 0.0f;
  bool operator==(const Enrage&) const = default;
};

struct Brood {
  std::string enemy_id;
  float interval = 0.0f;
  std::size_t count = 0;
  bool operator==(const Brood&) const = default;
};

struct Ethereal {
  float period = 0.0f;
  float duration = 0.0f;
  bool operator==(const Ethereal&) const = default;
};

struct Burrow {
  float from = 0.0f;  // shares of the enemy's path
  float to = 0.0f;
  bool operator==(const Burrow&) const = default;
};

struct ShieldAura {
  float radius = 0.0f;
  float amount = 0.0f;
  float interval = 0.0f;
  bool operator==(const ShieldAura&) const = default;
};

struct HasteAura {
  float radius = 0.0f;
  float speed_mult = 0.0f;
  bool operator==(const HasteAura&) const = default;
};

struct TowerDisable {
  float radius = 0.0f;
  float duration = 0.0f;
  float interval = 0.0f;
  bool operator==(const TowerDisable&) const = default;
};

struct BossPhase {
  float below = 0.0f;
  float speed_mult = 1.0f;
  float shield = 0.0f;  // share of maximum health added to the shield
  std::optional<DeathSpawn> spawn;
  bool operator==(const BossPhase&) const = default;
};

struct BossConfig {
  std::string title;
  std::vector<BossPhase> phases;
  bool operator==(const BossConfig&) const = default;
};

// Payloads of DeathEffect, outside the class so they are complete where the variant needs them.
namespace death_effect {

struct FreezeTowers {
  float radius = 0.0f;
  float duration = 0.0f;
  bool operator==(const FreezeTowers&) const = default;
};
struct Embers {
  float radius = 0.0f;
  float duration = 0.0f;
  float fire_rate_mult = 0.0f;
  bool operator==(const Embers&) const = default;
};

}  // namespace death_effect

struct DeathEffect {
  using FreezeTowers = death_effect::FreezeTowers;
  using Embers = death_effect::Embers;

  std::variant<FreezeTowers, Embers> value;
  bool operator==(const DeathEffect&) const = default;
};

// Fields without a reading default of their own read as none, 0, false or empty; the comments
// name what the users make of none. The behaviour blocks and the rarer look strings are held on
// the heap, so an enemy without them costs a pointer for each.
struct EnemyConfig {
  std::string id;
  std::string name;
  std::optional<std::string> description;
  float health = 0.0f;
  float speed = 0.0f;
  std::int32_t gold_reward = 0;
  std::int32_t damage_to_base = 0;
  std::string color_hex;
  std::optional<bool> is_flying;  // none: a ground enemy
  std::string model;
  float model_scale = 0.0f;
  std::size_t move_anim = 0;
  std::optional<float> anim_speed;  // none: the enemy's base speed
  std::size_t death_anim = 0;
  std::optional<std::size_t> fall_anim;  // none: the death clip
  std::optional<std::size_t> land_anim;  // none: the death clip
  std::optional<float> y_offset;         // none: 2.2 flying, 0 ground
  std::optional<float> health_bar_y;     // none: 0.9 flying, 1.1 ground
  float armor = 0.0f;
  float shield = 0.0f;
  float regen = 0.0f;
  HeapOptional<HealAura> heal_aura;
  HeapOptional<DeathSpawn> on_death_spawn;
  HeapOptional<Enrage> enrage;
  HeapOptional<Brood> brood;
  HeapOptional<Ethereal> ethereal;
  float physical_resist = 0.0f;
  float magic_resist = 0.0f;
  float evasion = 0.0f;
  HeapOptional<Burrow> burrow;
  HeapOptional<ShieldAura> shield_aura;
  HeapOptional<HasteAura> haste_aura;
  std::vector<StatusKind> immune;
  HeapOptional<TowerDisable> tower_disable;
  HeapOptional<DeathEffect> death_effect;
  HeapOptional<BossConfig> boss;
  HeapOptional<std::string> tint;
  std::optional<float> tint_strength;  // none: 1.0
  HeapOptional<std::string> material;
  HeapOptional<std::string> glow;
  std::optional<float> glow_strength;  // none: 0.5
  bool ghost = false;
  std::optional<std::string> aura;
  std::optional<std::size_t> rage_anim;
  std::optional<float> rage_anim_speed;
  bool operator==(const EnemyConfig&) const = default;
};

}  // namespace kr_sim::config
