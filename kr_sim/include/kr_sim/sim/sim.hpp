#pragma once
// One battle as a deterministic state machine: created for a level and a difficulty, advanced
// only by `tick`, changed by the player only through `apply`, read through its public fields.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string_view>
#include <vector>

#include "kr_sim/config/game_config.hpp"
#include "kr_sim/grid/grid.hpp"
#include "kr_sim/sim/commands.hpp"
#include "kr_sim/sim/events.hpp"
#include "kr_sim/sim/records.hpp"

namespace kr_sim::sim {

struct SynergyPreview {
  std::size_t synergy = 0;
  std::uint32_t partner = 0;
  bool tower_side = false;
  friend bool operator==(const SynergyPreview&, const SynergyPreview&) = default;
};

bool contains_index(std::size_t value, std::span<const std::size_t> list);

struct StepScratch;

// Owns the step's work memory (kept look-ups and lists). A copy starts empty: the memory holds
// nothing a copy needs, and whatever it keeps is checked against the enemies before use.
class StepScratchSlot {
 public:
  StepScratchSlot();
  ~StepScratchSlot();
  StepScratchSlot(const StepScratchSlot&);
  StepScratchSlot& operator=(const StepScratchSlot&);
  StepScratchSlot(StepScratchSlot&&) noexcept;
  StepScratchSlot& operator=(StepScratchSlot&&) noexcept;
  StepScratch& get();

 private:
  std::unique_ptr<StepScratch> scratch_;
};

class Sim {
 public:
  // Living enemies never exceed this; spawns beyond it wait (waves) or are dropped (broods,
  // death spawns), so runaway content cannot exhaust memory or time.
  static constexpr std::size_t max_enemies = 20000;
  static constexpr std::size_t max_pools = 40;

  // `Sim::new` of the design: the level index is clamped to the last level.
  static Sim create(std::shared_ptr<const config::GameConfig> config, std::size_t level,
                    std::uint8_t difficulty);

  // By id, a binary search: records keep the order of their ids as they come and go.
  const SimEnemy* enemy(std::uint32_t id) const;
  const SimTower* tower(std::uint32_t id) const;
  const SimProjectile* projectile(std::uint32_t id) const;
  const SimTower* tower_at(Cell cell) const;
  std::optional<std::size_t> next_wave() const;
  bool modifier_active(const config::LevelModifier& modifier) const;
  const config::LevelConfig& level() const { return config->levels[level_index]; }
  std::size_t wave_count() const { return level().waves.size(); }

  void tick(float dt);
  CommandResult apply(const PlayerCommand& command);
  std::vector<SimEvent> drain_events();

  std::vector<SynergyPreview> synergy_preview(std::size_t tower_type, std::size_t x, std::size_t z,
                                              bool exclude_self, std::uint32_t self_id) const;
  void refresh_synergies();

  void start_wave(std::size_t wave);
  void spawn_enemy(std::size_t enemy_type, std::size_t wave, std::size_t path, float distance);
  void damage_enemy(std::size_t enemy_index, float amount, config::DamageType damage_type, bool armor_pierce,
                    std::optional<std::size_t> source, bool area, bool emit);
  void apply_hit_specials(std::size_t enemy_index, const SimProjectile& projectile, float amount);
  void apply_ability_effect(const config::AbilityEffect& effect, float x, float z);

  std::shared_ptr<const config::GameConfig> config;
  std::size_t level_index = 0;
  std::uint8_t difficulty_index = 0;
  RunState state = RunState::Running;
  grid::Grid grid;
  std::vector<SimEnemy> enemies;
  std::vector<SimTower> towers;
  std::vector<SimProjectile> projectiles;
  std::vector<GroundPool> pools;
  std::vector<SimBarricade> barricades;
  std::vector<PendingStrike> strikes;
  std::vector<EruptionSite> eruptions;
  std::vector<WaveRun> wave_runs;
  std::vector<SimEvent> events;
  SimStats stats;
  std::vector<float> ability_cooldowns;
  std::vector<std::size_t> allowed_abilities;
  std::size_t wave_index = 0;
  bool wave_active = false;
  std::optional<float> wave_countdown;
  std::optional<std::size_t> flood_applied;
  std::set<Cell> flood_cells;
  std::size_t spawn_path_cursor = 0;
  std::uint64_t rng_state = 0;
  std::int32_t gold = 0;
  std::int32_t lives = 0;
  std::int32_t max_lives = 0;
  std::int32_t score = 0;
  float elapsed = 0.0f;
  float blizzard_slow = 0.0f;
  float blizzard_timer = 0.0f;
  float gold_rush_mult = 1.0f;
  float gold_rush_timer = 0.0f;
  float war_horn_mult = 1.0f;
  float war_horn_timer = 0.0f;
  float eruption_timer = 0.0f;
  std::uint32_t next_id = 1;
  float enemy_hp_mult = 1.0f;
  float enemy_speed_mult = 1.0f;
  float gold_mult = 1.0f;
  float early_call_mult = 1.0f;

 private:
  struct SpawnRequest {
    std::size_t enemy_type;
    std::size_t wave;
    std::size_t path;
    float distance;
  };
  struct BeamHit {
    std::size_t enemy;
    float amount;
    std::size_t tower;
  };

  std::uint32_t take_id() { return next_id++; }
  std::optional<std::size_t> enemy_index(std::uint32_t id) const;
  std::optional<std::size_t> tower_index(std::uint32_t id) const;
  std::optional<std::size_t> enemy_type_index(std::string_view id) const;
  std::size_t spawn_room() const;

  // Phases of the step, in order (the numbers of the design's phase list).
  void run_auto_wave(float dt);                     // 2
  void run_wave_spawns(float dt);                   // 3
  bool run_level_modifiers(float dt);               // 4
  void run_eruption_sites(float dt, bool changed);  // 5
  void hold_flooded_towers(float dt);               // 6
  void run_cooldowns(float dt);                     // 7
  void run_barricades(float dt);                    // 8
  void run_strikes(float dt);                       // 9
  void run_heal_auras(float dt);                    // 10
  void run_traits(float dt);                        // 11 and 12
  void run_haste_auras();                           // 13
  void run_shield_pulses();                         // 14
  void run_disable_strikes();                       // 15
  void run_regen_and_burn(float dt);                // 16
  void run_movement(float dt);                      // 17 and 18
  void run_tower_stats(float dt);                   // 19
  void run_reveal();                                // 20
  void run_targeting(float dt);                     // 21 to 24
  void run_projectiles(float dt);                   // 25
  void run_pools(float dt);                         // 26
  void run_deaths();                                // 27
  void run_end_test();                              // 28

  struct ChainSearch;
  void projectile_arrives(SimProjectile& projectile, bool target_alive, ChainSearch& chains);
  void add_pool(Vec2 position, std::size_t tower_type, float radius, float duration, float dps,
                std::optional<PoolShred> shred, bool contagious);
  // Meteors and death blasts: no armour, magic resistance, area event.
  void damage_area(std::size_t enemy_index, float amount, std::optional<std::size_t> source);
  void push(SimEvent event) { events.push_back(event); }

  // Work lists of one step, kept to reuse their memory.
  std::vector<SpawnRequest> spawn_requests_;
  struct Pulse {
    Vec2 position;
    std::uint32_t source;
    float radius;
    float amount;
  };
  std::vector<Pulse> pulses_;
  struct DisableStrike {
    Vec2 position;
    float radius;
    float duration;
  };
  std::vector<DisableStrike> disable_strikes_;
  std::vector<SimProjectile> launches_;
  std::vector<BeamHit> beam_hits_;
  std::vector<std::uint32_t> leaks_;
  StepScratchSlot scratch_;
};

}  // namespace kr_sim::sim
