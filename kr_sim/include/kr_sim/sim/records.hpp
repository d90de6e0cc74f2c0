/*
 * Plain data for everything that lives or is counted during a battle. Records refer to one another
 * by number instead of by pointer, so a projectile or synergy link owns nothing of the tower or
 * enemy it names. The few methods compute their answer from the fields at each call, so there is
 * no cached result to refresh after a change.
 */
#pragma once
// The records a battle owns: enemies, towers, projectiles, pools, barricades, pending strikes,
// wave runs, eruption sites, statistics and the run state.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "kr_sim/config/game_config.hpp"
#include "kr_sim/grid/grid.hpp"
#include "kr_sim/sim/commands.hpp"

namespace kr_sim::sim {

using grid::Cell;
using grid::Vec2;

// Won is zero, so a value-initialised state reads as a finished run; Running has to be set
// explicitly.
enum class RunState : std::uint8_t { Won = 0, Lost = 1, Running = 2 };

struct HealAuraState {
  float radius = 0.0f;
  float per_second = 0.0f;
};

struct DeathBlastMark {
  float radius = 0.0f;
  float damage_fraction = 0.0f;
  std::size_t tower_type = 0;
};

struct ContagionMark {
  float radius = 0.0f;
  float dps = 0.0f;
  float duration = 0.0f;
  std::size_t tower_type = 0;
};

// A default record has zero health and so is not alive() until health is set. The optional members
// tell "has none" apart from one whose numbers are all zero.
struct SimEnemy {
  std::uint32_t id = 0;
  std::size_t enemy_type = 0;
  std::size_t spawn_wave = 0;
  std::size_t path = 0;
  float distance = 0.0f;
  // Position, direction and next_waypoint match the fields of grid::PathSample, which Grid::sample
  // returns for a path and distance. They describe the same place as those two, so a change of
  // distance alone leaves them stale.
  Vec2 position;
  Vec2 direction;
  std::size_t next_waypoint = 0;
  bool is_flying = false;
  float health = 0.0f;
  float max_health = 0.0f;
  float shield = 0.0f;
  float max_shield = 0.0f;
  float armor = 0.0f;
  float physical_resist = 0.0f;
  float magic_resist = 0.0f;
  float evasion = 0.0f;
  float regen = 0.0f;
  std::optional<HealAuraState> heal_aura;
  float speed = 0.0f;
  std::int32_t gold_reward = 0;
  std::int32_t damage_to_base = 0;
  float slow_amount = 0.0f;
  float slow_timer = 0.0f;
  float burn_dps = 0.0f;
  float burn_timer = 0.0f;
  std::size_t burn_source = 0;
  float stun_timer = 0.0f;
  float vulnerable_mult = 1.0f;
  float vulnerable_timer = 0.0f;
  float shred_amount = 0.0f;
  float shred_timer = 0.0f;
  float haste_mult = 1.0f;
  float age = 0.0f;
  float brood_timer = 0.0f;
  float shield_pulse_timer = 0.0f;
  float disable_timer = 0.0f;
  std::size_t boss_phase = 0;
  std::optional<DeathBlastMark> death_blast_mark;
  std::optional<ContagionMark> contagion_mark;
  bool is_enraged = false;
  bool is_ethereal = false;
  bool is_burrowed = false;
  bool is_revealed = false;

  // Strictly above zero: health of exactly 0 counts as dead, and so does NaN, which fails the
  // comparison.
  bool alive() const { return health > 0.0f; }
  // Burrowed and not revealed: cannot be targeted or hurt.
  bool hidden() const { return is_burrowed && !is_revealed; }
  // Both parts are needed: an amount of 0.5 with the timer at 0 is not slowed, nor is a timer of 2
  // with an amount of 0.
  bool slowed() const { return slow_timer > 0.0f && slow_amount > 0.0f; }
};

// Equality covers both fields, so the same synergy with partner 7 and with partner 8 makes two
// different links.
struct SynergyLink {
  std::size_t synergy = 0;
  std::uint32_t partner = 0;
  friend bool operator==(const SynergyLink&, const SynergyLink&) = default;
};

struct SimTower {
  std::uint32_t id = 0;
  std::size_t tower_type = 0;
  Cell cell;
  Vec2 position;
  std::uint32_t level = 1;
  std::uint32_t max_level = 1;
  // None differs from 0, which is itself a valid position in a list of branches.
  std::optional<std::size_t> branch;
  std::vector<config::Special> specials;
  config::AttackKind attack;
  float damage = 0.0f;
  float range = 0.0f;
  float fire_rate = 0.0f;
  float splash = 0.0f;
  float slow_factor = 0.0f;
  float projectile_speed = 0.0f;
  bool can_target_flying = false;
  config::DamageType damage_type = config::DamageType::Physical;
  TargetMode target_mode = TargetMode::First;
  float cooldown = 0.0f;
  // An optional, so that having no target cannot be mistaken for an enemy whose id is 0.
  std::optional<std::uint32_t> target;
  std::vector<std::uint32_t> beam_targets;
  float beam_time = 0.0f;
  float beam_ramp = 1.0f;
  float beam_report_timer = 0.0f;
  std::int32_t base_cost = 0;
  std::int32_t invested = 0;
  float disabled_timer = 0.0f;
  float embers_timer = 0.0f;
  float embers_mult = 1.0f;
  float damage_mult = 1.0f;
  float range_mult = 1.0f;
  float fire_rate_mult = 1.0f;
  std::vector<SynergyLink> synergy_links;
  std::vector<config::Special> synergy_specials;
  float synergy_damage_mult = 1.0f;
  float synergy_range_mult = 1.0f;
  float synergy_fire_rate_mult = 1.0f;
  bool anti_air = false;

  // Either flag is enough. Keeping them apart lets anti_air be cleared without losing the tower's
  // own ability to hit flyers.
  bool hits_air() const { return can_target_flying || anti_air; }
  // A range of 4 with a range_mult of 1.25 gives 5. synergy_range_mult is not read here, so it
  // affects the result only as far as range_mult already includes it.
  float effective_range() const { return range * range_mult; }
};

// Damage, splash and specials are held by value, so later changes to the tower's record do not
// alter a projectile already made.
struct SimProjectile {
  std::uint32_t id = 0;
  std::uint32_t tower = 0;
  std::size_t tower_type = 0;
  std::uint32_t target = 0;
  Vec2 target_position;
  Vec2 position;
  Vec2 origin;
  float damage = 0.0f;
  float speed = 0.0f;
  float splash = 0.0f;
  float slow_factor = 0.0f;
  std::vector<config::Special> specials;
  bool hits_air = false;
  config::DamageType damage_type = config::DamageType::Physical;
  bool target_flying = false;
};

struct PoolShred {
  float amount = 0.0f;
  float duration = 0.0f;
};

struct GroundPool {
  std::uint32_t id = 0;
  Vec2 position;
  std::size_t tower_type = 0;
  float radius = 0.0f;
  float remaining = 0.0f;
  float duration = 0.0f;
  float dps = 0.0f;
  std::optional<PoolShred> shred;
  bool contagious = false;
};

struct SimBarricade {
  std::uint32_t id = 0;
  std::size_t path = 0;
  float distance = 0.0f;
  Vec2 position;
  float health = 0.0f;
  float max_health = 0.0f;
  float remaining = 0.0f;
};

struct PendingStrike {
  Vec2 point;
  float delay = 0.0f;
  float damage = 0.0f;
  float radius = 0.0f;
};

struct WaveRun {
  std::size_t wave_index = 0;
  std::size_t group_cursor = 0;
  std::size_t spawned_in_group = 0;
  float timer = 0.0f;
};

struct EruptionSite {
  Cell cell;
  float remaining = 0.0f;
};

// The vectors start empty and must be sized before they are indexed; the two plain totals start at
// zero.
struct SimStats {
  std::vector<std::uint32_t> spawned;
  std::vector<std::uint32_t> leaked;
  std::vector<std::uint32_t> killed;
  std::vector<float> tower_damage;
  std::vector<std::int32_t> tower_spending;
  std::vector<std::int32_t> wave_lives_lost;
  // A float total loses small additions once large: at 16777216, adding 1 leaves it unchanged.
  float ability_damage = 0.0f;
  std::int32_t kill_gold = 0;
};

}  // namespace kr_sim::sim
