/*
 * Sets up a run from the configuration and answers the lookups the step relies on. Sim::create
 * settles level and difficulty, builds the grid, sizes the counters to the configured types and
 * seeds the random state. After that, enemies, towers and projectiles are found by id through one
 * binary search, which holds only while their lists stay sorted by id. The pointers handed out
 * point into those vectors and go stale when a list grows or is compacted.
 */
#include "kr_sim/sim/sim.hpp"

#include <algorithm>
#include <utility>

#include "config_access.hpp"
#include "kr_sim/num.hpp"
#include "kr_sim/sim/rng.hpp"

namespace kr_sim::sim {
namespace {

std::vector<Cell> to_cells(const std::vector<config::Cell>& cells) {
  std::vector<Cell> out;
  out.reserve(cells.size());
  for (const auto& c : cells) out.push_back({c.col, c.row});
  return out;
}

grid::Grid grid_from_map(const config::MapConfig& map) {
  std::vector<std::vector<Cell>> paths;
  // The map's waypoints go in first, and the extra paths follow in config order.
  paths.push_back(to_cells(map.waypoints));
  for (const auto& extra : map.extra_paths) paths.push_back(to_cells(extra));
  const std::vector<Cell> blocked = to_cells(map.blocked);
  const std::vector<Cell> shrines = to_cells(map.shrines);
  return grid::Grid::build({map.grid_width, map.grid_depth, map.cell_size, paths, blocked, shrines});
}

const config::DifficultyConfig& difficulty_of(const config::GameConfig& cfg, std::uint8_t index) {
  // Any index other than 0 or 2 means normal, including values out of range.
  switch (index) {
    case 0: return cfg.difficulties.easy;
    case 2: return cfg.difficulties.hard;
    default: return cfg.difficulties.normal;
  }
}

template <typename Record>
std::optional<std::size_t> index_by_id(const std::vector<Record>& list, std::uint32_t id) {
  // Records are appended with fresh, growing ids and removed in order, so lists stay sorted.
  const auto it = std::lower_bound(list.begin(), list.end(), id,
                                   [](const Record& r, std::uint32_t v) { return r.id < v; });
  // The search stops at the first id that is not smaller, so a missing id lands on its successor
  // or the end. Among 3, 5 and 9, looking for 6 finds 9, and the comparison turns that into no
  // result.
  if (it == list.end() || it->id != id) return std::nullopt;
  return static_cast<std::size_t>(it - list.begin());
}

}  // namespace

bool contains_index(std::size_t value, std::span<const std::size_t> list) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

Sim Sim::create(std::shared_ptr<const config::GameConfig> config, std::size_t level,
                std::uint8_t difficulty) {
  Sim sim;
  const config::GameConfig& cfg = *config;
  // A level past the end becomes the last one. The config must hold at least one level, or the
  // subtraction would wrap.
  sim.level_index = std::min(level, cfg.levels.size() - 1);
  sim.difficulty_index = difficulty;
  const config::LevelConfig& lvl = cfg.levels[sim.level_index];
  sim.grid = grid_from_map(lvl.map);

  sim.stats.spawned.assign(cfg.enemies.size(), 0);
  sim.stats.leaked.assign(cfg.enemies.size(), 0);
  sim.stats.killed.assign(cfg.enemies.size(), 0);
  sim.stats.tower_damage.assign(cfg.towers.size(), 0.0f);
  sim.stats.tower_spending.assign(cfg.towers.size(), 0);
  sim.stats.wave_lives_lost.assign(lvl.waves.size(), 0);
  sim.ability_cooldowns.assign(cfg.abilities.size(), 0.0f);

  const config::DifficultyConfig& diff = difficulty_of(cfg, difficulty);
  sim.gold = saturating_add(diff.starting_gold, lvl.bonus_gold);
  sim.lives = diff.lives;
  sim.max_lives = diff.lives;
  // Level and difficulty factors multiply, and a level without its own counts as 1: 1.5 and 1.2
  // give 1.8.
  sim.enemy_hp_mult = lvl.enemy_hp_mult.value_or(1.0f) * diff.enemy_hp_mult;
  sim.enemy_speed_mult = diff.enemy_speed_mult;
  sim.gold_mult = lvl.reward_mult.value_or(1.0f) * diff.gold_reward_mult;
  sim.rng_state = SimRng::seed(sim.level_index);
  sim.config = std::move(config);
  return sim;
}

std::optional<std::size_t> Sim::enemy_index(std::uint32_t id) const { return index_by_id(enemies, id); }
std::optional<std::size_t> Sim::tower_index(std::uint32_t id) const { return index_by_id(towers, id); }

const SimEnemy* Sim::enemy(std::uint32_t id) const {
  const auto i = enemy_index(id);
  return i ? &enemies[*i] : nullptr;
}

const SimTower* Sim::tower(std::uint32_t id) const {
  const auto i = tower_index(id);
  return i ? &towers[*i] : nullptr;
}

const SimProjectile* Sim::projectile(std::uint32_t id) const {
  const auto i = index_by_id(projectiles, id);
  return i ? &projectiles[*i] : nullptr;
}

const SimTower* Sim::tower_at(Cell cell) const {
  for (const SimTower& t : towers) {
    if (t.cell == cell) return &t;
  }
  return nullptr;
}

std::optional<std::size_t> Sim::enemy_type_index(std::string_view id) const {
  return config->enemy_index(id);
}

std::optional<std::size_t> Sim::next_wave() const {
  // Before any wave is active the next one is 0; during wave 2 it is 3. After the last wave there
  // is none.
  const std::size_t next = wave_active ? wave_index + 1 : 0;
  if (next < wave_count()) return next;
  return std::nullopt;
}

bool Sim::modifier_active(const config::LevelModifier& modifier) const {
  // An empty list means the modifier holds at all times, even before the first wave. A listed
  // modifier needs its wave to be active.
  if (modifier.waves.empty()) return true;
  return wave_active && contains_index(wave_index, modifier.waves);
}

// The exchange leaves an empty queue behind, so each event is handed out once.
std::vector<SimEvent> Sim::drain_events() { return std::exchange(events, {}); }

std::size_t Sim::spawn_room() const {
  // The comparison keeps the unsigned subtraction from wrapping when the list is over the limit.
  return enemies.size() >= max_enemies ? 0 : max_enemies - enemies.size();
}

}  // namespace kr_sim::sim
