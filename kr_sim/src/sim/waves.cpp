// The fixed step's order, wave starts and spawning, and the flood and eruption modifiers.
#include <algorithm>
#include <cmath>

#include "config_access.hpp"
#include "kr_sim/num.hpp"
#include "kr_sim/sim/rng.hpp"
#include "kr_sim/sim/sim.hpp"

namespace kr_sim::sim {

// The order matters. Spawns and level modifiers come first, so new enemies and blocked cells count
// in the same step. Towers aim only after movement, stats and reveal are up to date, and deaths
// and the end test see all damage of the step.
void Sim::tick(float dt) {
  if (state != RunState::Running) return;
  elapsed += dt;
  run_auto_wave(dt);
  run_wave_spawns(dt);
  const bool blocked_changed = run_level_modifiers(dt);
  run_eruption_sites(dt, blocked_changed);
  hold_flooded_towers(dt);
  run_cooldowns(dt);
  run_barricades(dt);
  run_strikes(dt);
  run_heal_auras(dt);
  run_traits(dt);
  run_haste_auras();
  run_shield_pulses();
  run_disable_strikes();
  run_regen_and_burn(dt);
  run_movement(dt);
  run_tower_stats(dt);
  run_reveal();
  run_targeting(dt);
  run_projectiles(dt);
  run_pools(dt);
  run_deaths();
  run_end_test();
}

// Adds a run without touching those still going, so waves may overlap. Dropping the countdown
// keeps run_auto_wave from continuing an old one.
void Sim::start_wave(std::size_t wave) {
  wave_countdown.reset();
  wave_index = wave;
  wave_active = true;
  wave_runs.push_back(WaveRun{wave, 0, 0, 0.0f});
  push(event::WaveStarted{.wave = wave});
}

// Counts down to the next wave only when every run has finished, the field is empty and a later
// wave exists. If that stops being true midway, the countdown keeps its value until it holds
// again.
void Sim::run_auto_wave(float dt) {
  if (!wave_active || !wave_runs.empty() || !enemies.empty() || wave_index + 1 >= wave_count()) return;
  if (!wave_countdown) {
    // The step that sets the countdown takes nothing off it: with dt 0.5 the wave starts on the
    // sixth step after this one.
    wave_countdown = 3.0f;
    return;
  }
  const float left = *wave_countdown - dt;
  if (left <= 0.0f) {
    start_wave(*next_wave());
  } else {
    wave_countdown = left;
  }
}

// Each run walks its wave's groups with a cursor. Its timer gains dt, and each spawn takes one
// interval off, so a step may spawn several enemies or none: with interval 0.5 and dt 0.2 the
// third step spawns one and leaves 0.1.
void Sim::run_wave_spawns(float dt) {
  const config::LevelConfig& lvl = level();
  // At least 1, since the spawn cursor is taken modulo this count.
  const std::size_t path_count = std::max<std::size_t>(grid.paths.size(), 1);
  std::size_t i = 0;
  while (i < wave_runs.size()) {
    WaveRun& run = wave_runs[i];
    run.timer += dt;
    bool finished = false;
    std::size_t iterations = 0;
    for (;;) {
      const auto& groups = lvl.waves[run.wave_index].groups;
      if (run.group_cursor >= groups.size()) {
        finished = true;
        break;
      }
      const config::WaveEnemyGroup& group = groups[run.group_cursor];
      // The end of a group is asked only after a spawn, so every group sends at least one.
      const std::size_t count = std::max<std::size_t>(lvl.group_count(group), 1);
      // An unknown enemy id gives no type; with an interval set, its group still uses up its time
      // without spawning.
      const auto type = enemy_type_index(group.enemy_id);
      const bool spawns = type && !grid.paths.front().empty();
      if (!spawns && !(group.interval > 0.0f)) {
        // Nothing to spawn and no interval to wait: the whole rest counts at once, as the
        // one-by-one loop would, without looping over a count that may be huge.
        if (type && !group.path) {
          // Moves the cursor to where single spawns would have left it: with 3 paths, cursor 1 and
          // 5 left, 1 + 5 % 3 = 3 wraps to 0, just as the steps 2, 0, 1, 2, 0 do.
          spawn_path_cursor = (spawn_path_cursor + (count - run.spawned_in_group) % path_count) % path_count;
        }
        ++run.group_cursor;
        run.spawned_in_group = 0;
        run.timer = 0.0f;
        continue;
      }
      if (run.timer < group.interval) break;
      // The timer keeps growing during the wait, so the held-back enemies come quickly once there
      // is room.
      if (spawns && spawn_room() == 0) break;  // the field is full: the run waits
      // Checked before the interval is taken off, so the unspent time is still there in the next
      // step.
      if (++iterations > max_enemies) break;   // absurdly short interval: go on next step
      run.timer -= group.interval;
      if (type) {
        std::size_t path = 0;
        if (group.path) {
          path = std::min(*group.path, path_count - 1);
        } else {
          // Advanced before use and shared by all runs, so groups without a fixed path take turns
          // across waves as well.
          spawn_path_cursor = (spawn_path_cursor + 1) % path_count;
          path = spawn_path_cursor;
        }
        float distance = 0.0f;
        // spawn_at is a fraction of the path, held to 0.95 so nobody starts at the very end: on a
        // path of length 40, a value of 1 starts at 38.
        if (group.spawn_at) distance = cfg::clamp(*group.spawn_at, 0.0f, 0.95f) * grid.path_length(path);
        spawn_enemy(*type, run.wave_index, path, distance);
      }
      if (++run.spawned_in_group >= count) {
        ++run.group_cursor;
        run.spawned_in_group = 0;
        // Leftover time does not pass to the next group, whose first enemy waits its full
        // interval.
        run.timer = 0.0f;
      }
    }
    if (finished) {
      // The next run slides into place i, so i must not advance.
      wave_runs.erase(wave_runs.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
}

// Returns silently when there is no path, no room or no such type; run_wave_spawns counts the
// enemy as sent all the same.
void Sim::spawn_enemy(std::size_t enemy_type, std::size_t wave, std::size_t path, float distance) {
  if (grid.paths.empty() || grid.paths.front().empty()) return;
  if (spawn_room() == 0 || enemy_type >= config->enemies.size()) return;
  path = std::min(path, grid.paths.size() - 1);
  const grid::PathSample at = grid.sample(path, distance);
  const config::EnemyConfig& type = config->enemies[enemy_type];
  const config::LevelConfig& lvl = level();

  // Scales health, shield, regeneration and healing; armor, resistances, evasion and speed do not
  // grow with it.
  const float h = lvl.hp_ramp_factor(wave) * enemy_hp_mult;

  float eclipse = 0.0f;
  for (const auto& m : lvl.modifiers) {
    if (!modifier_active(m)) continue;
    if (const auto* e = std::get_if<config::ModifierKind::Eclipse>(&m.kind.value))
      eclipse += e->shield_fraction;
  }

  SimEnemy e;
  e.id = take_id();
  e.enemy_type = enemy_type;
  e.spawn_wave = wave;
  e.path = path;
  e.distance = distance;
  e.position = at.position;
  e.direction = at.direction;
  e.next_waypoint = at.next_waypoint;
  e.is_flying = type.is_flying.value_or(false);
  e.health = type.health * h;
  e.max_health = e.health;
  // Eclipse fractions add up and apply to the scaled health: health 100, shield 20, h 1.5 and
  // eclipse 0.2 give 30 + 30 = 60.
  e.shield = type.shield * h + eclipse * (type.health * h);
  e.max_shield = e.shield;
  e.armor = type.armor;
  e.regen = type.regen * h;
  if (type.heal_aura) e.heal_aura = HealAuraState{type.heal_aura->radius, type.heal_aura->per_second * h};
  e.physical_resist = cfg::clamp(type.physical_resist, 0.0f, 1.0f);
  e.magic_resist = cfg::clamp(type.magic_resist, 0.0f, 1.0f);
  e.evasion = cfg::clamp(type.evasion, 0.0f, 0.9f);
  e.speed = type.speed * enemy_speed_mult;
  // Rounded before the conversion, so 7 gold at 1.5 gives 11 where truncation would give 10.
  e.gold_reward = f32_to_i32(std::round(static_cast<float>(type.gold_reward) * gold_mult));
  e.damage_to_base = type.damage_to_base;
  enemies.push_back(e);
  ++stats.spawned[enemy_type];
  push(event::EnemySpawned{.enemy = e.id, .enemy_type = enemy_type});
}

// Returns true when the flood cells or the eruption sites changed, which tells run_eruption_sites
// to rebuild the blocked cells.
bool Sim::run_level_modifiers(float dt) {
  bool changed = false;
  for (const auto& m : level().modifiers) {
    if (!modifier_active(m)) continue;
    if (const auto* flood = std::get_if<config::ModifierKind::Flood>(&m.kind.value)) {
      if (flood->levels.empty()) continue;
      // The level follows the wave and stays at the last one: with three levels, wave index 5 uses
      // level 2. With no wave active it is level 0.
      const std::size_t at = wave_active ? std::min(wave_index, flood->levels.size() - 1) : 0;
      // Without this the event and the rebuild would repeat every step.
      if (flood_applied == at) continue;
      flood_applied = at;
      flood_cells.clear();
      for (const auto& c : flood->levels[at]) flood_cells.insert(Cell{c.col, c.row});
      push(event::FloodLevelReached{.level = at});
      changed = true;
    } else if (const auto* erupt = std::get_if<config::ModifierKind::Eruption>(&m.kind.value)) {
      if (!wave_active) continue;
      // Stands still while no wave is active. A step starts at most one eruption per modifier, and
      // any further due time stays in the timer.
      eruption_timer += dt;
      if (!(eruption_timer >= erupt->interval)) continue;
      eruption_timer -= erupt->interval;
      const std::vector<Cell> free = grid.free_cells();
      // The interval is already spent, so this eruption is dropped, not postponed, and no random
      // number is drawn.
      if (free.empty()) continue;
      const Cell cell = free[SimRng::pick(rng_state, free.size())];
      eruptions.push_back(EruptionSite{cell, erupt->duration});
      const float size = grid.cell_size;
      // The grid is centred on the origin: with width 10 and cell size 2, column 3 has its centre
      // at 6 + 1 - 10 = -3.
      const Vec2 centre{
          static_cast<float>(cell.x) * size + size / 2.0f - static_cast<float>(grid.width) * size / 2.0f,
          static_cast<float>(cell.z) * size + size / 2.0f - static_cast<float>(grid.depth) * size / 2.0f};
      SimTower* hit = nullptr;
      for (SimTower& t : towers) {
        if (t.cell == cell) {
          hit = &t;
          break;
        }
      }
      // The larger value wins, so a short eruption never cuts a longer disabling short.
      if (hit) hit->disabled_timer = cfg::fmax(hit->disabled_timer, erupt->duration);
      push(event::EruptionStarted{.duration = erupt->duration, .cell = cell});
      if (hit) push(event::TowerDisabled{.tower = hit->id, .duration = erupt->duration, .source = centre});
      changed = true;
    }
  }
  return changed;
}

// A site added in this step is already in the list when its size is taken, so the size alone
// reveals only expired sites; changed covers the new ones.
void Sim::run_eruption_sites(float dt, bool changed) {
  const std::size_t before = eruptions.size();
  for (auto& site : eruptions) site.remaining -= dt;
  std::erase_if(eruptions, [](const EruptionSite& s) { return s.remaining <= 0.0f; });
  if (!changed && eruptions.size() == before) return;
  // Rebuilt from both sources, not edited, so a cell that is still flooded stays blocked when an
  // eruption on it ends.
  grid.blocked_cells.clear();
  grid.blocked_cells.insert(flood_cells.begin(), flood_cells.end());
  for (const auto& site : eruptions) grid.blocked_cells.insert(site.cell);
}

void Sim::hold_flooded_towers(float dt) {
  if (flood_cells.empty()) return;
  for (SimTower& t : towers) {
    // Twice dt, because run_tower_stats takes one dt off later in the same step: the rest keeps
    // the tower disabled through reveal and targeting. Once the water leaves, that rest runs out
    // in the next step.
    if (flood_cells.contains(t.cell)) t.disabled_timer = cfg::fmax(t.disabled_timer, 2.0f * dt);
  }
}

// Comes before run_tower_stats in tick, so the horn no longer counts in the step where its timer
// reaches zero.
void Sim::run_cooldowns(float dt) {
  for (float& c : ability_cooldowns) c = cfg::fmax(c - dt, 0.0f);
  blizzard_timer = cfg::fmax(blizzard_timer - dt, 0.0f);
  gold_rush_timer = cfg::fmax(gold_rush_timer - dt, 0.0f);
  war_horn_timer = cfg::fmax(war_horn_timer - dt, 0.0f);
}

}  // namespace kr_sim::sim
