/*
 * Tests fill a Builder's configuration, call make() for a Sim, then place towers, spawn enemies
 * and step the Sim by hand. Towers, enemies and levels are known to the Sim by their position in
 * the configuration, so the order of the Builder calls fixes the numbers that place() and spawn()
 * take. The Sim gets its own copy of the configuration, so edits made to the Builder after make()
 * reach only the Sims made later.
 */
#pragma once
// Small builders for battle scenarios: a configuration made in code, a Sim on it, and helpers
// to step it and pick events of one kind.
#include <memory>
#include <string>
#include <vector>

#include "kr_sim/config/config.hpp"
#include "kr_sim/sim/sim.hpp"

namespace sim_test {

using namespace kr_sim;
using kr_sim::sim::Sim;

inline constexpr float dt = 1.0f / 60.0f;

struct Builder {
  config::GameConfig cfg;

  Builder() {
    cfg.player.sell_refund_ratio = 0.7f;
    // All three difficulties start out equal and neutral, so a test that changes one of them sees
    // the effect of that change alone.
    for (auto* d : {&cfg.difficulties.easy, &cfg.difficulties.normal, &cfg.difficulties.hard}) {
      d->enemy_hp_mult = 1.0f;
      d->enemy_speed_mult = 1.0f;
      d->gold_reward_mult = 1.0f;
      d->starting_gold = 1000;
      d->lives = 20;
    }
    config::LevelConfig lvl;
    lvl.map.grid_width = 10;
    lvl.map.grid_depth = 10;
    lvl.map.cell_size = 1.0f;
    // Path along row 5 from column 0 to column 9: 9 units long, world z = 0.5.
    lvl.map.waypoints = {{0, 5}, {9, 5}};
    cfg.levels.push_back(lvl);
  }

  config::LevelConfig& level(std::size_t i = 0) { return cfg.levels[i]; }

  // The returned reference points into the vector: finish using it before adding another tower,
  // since growth may move the elements. The same holds for enemy(), ability() and wave().
  config::TowerConfig& tower(const std::string& id, std::int32_t cost = 100, float range = 3.0f,
                             float fire_rate = 1.0f, float damage = 10.0f) {
    config::TowerConfig t;
    t.id = id;
    t.cost = cost;
    t.range = range;
    t.fire_rate = fire_rate;
    t.damage = damage;
    // At 1000 units a second a shot covers about 16.7 units per step, more than the default range
    // of 3, so it lands in the step it is launched.
    t.projectile_speed = 1000.0f;
    cfg.towers.push_back(t);
    return cfg.towers.back();
  }

  config::EnemyConfig& enemy(const std::string& id, float health = 100.0f, float speed = 1.0f,
                             std::int32_t gold = 5) {
    config::EnemyConfig e;
    e.id = id;
    e.health = health;
    e.speed = speed;
    e.gold_reward = gold;
    e.damage_to_base = 1;
    cfg.enemies.push_back(e);
    return cfg.enemies.back();
  }

  config::AbilityConfig& ability(const std::string& id, config::AbilityEffect effect,
                                 float cooldown = 10.0f) {
    // Built whole: the effect variant has no default in this configuration version.
    cfg.abilities.push_back(config::AbilityConfig{.id = id,
                                                  .name = id,
                                                  .description = {},
                                                  .cooldown = cooldown,
                                                  .effect = effect,
                                                  .unlock_level = 0,
                                                  .color_hex = {}});
    return cfg.abilities.back();
  }

  // A wave of groups (enemy id, count, interval) on level 0.
  config::WaveConfig& wave(std::vector<config::WaveEnemyGroup> groups, std::size_t lvl = 0) {
    config::WaveConfig w;
    // Numbers count from 1 within each level, while events and spawn() use the wave's index from
    // 0.
    w.wave_number = cfg.levels[lvl].waves.size() + 1;
    w.groups = std::move(groups);
    cfg.levels[lvl].waves.push_back(w);
    return cfg.levels[lvl].waves.back();
  }

  Sim make(std::size_t lvl = 0, std::uint8_t difficulty = 1) const {
    return Sim::create(std::make_shared<const config::GameConfig>(cfg), lvl, difficulty);
  }
};

inline config::WaveEnemyGroup group(const std::string& id, std::size_t count, float interval) {
  config::WaveEnemyGroup g;
  g.enemy_id = id;
  g.count = count;
  g.interval = interval;
  return g;
}

inline config::LevelModifier modifier(config::ModifierKind kind, std::vector<std::size_t> waves = {}) {
  return config::LevelModifier{.waves = std::move(waves), .kind = std::move(kind)};
}

inline void run(Sim& sim, int ticks) {
  for (int i = 0; i < ticks; ++i) sim.tick(dt);
}

// P cannot be deduced from the argument, so callers name it, as in only<ev::EnemyKilled>(events).
// The matches keep their order, and no match gives an empty vector.
template <typename P>
std::vector<P> only(const std::vector<sim::SimEvent>& events) {
  std::vector<P> out;
  for (const auto& e : events) {
    if (auto p = e.get<P>()) out.push_back(*p);
  }
  return out;
}

inline std::vector<std::string> lines(const std::vector<sim::SimEvent>& events) {
  std::vector<std::string> out;
  for (const auto& e : events) out.push_back(sim::format_event(e));
  return out;
}

// Places an enemy by hand: the wave machinery is not needed to test one rule.
inline std::size_t spawn(Sim& sim, std::size_t type, float distance = 0.0f, std::size_t wave = 0) {
  // The result is an index into sim.enemies, not an id, and it goes stale once an earlier enemy
  // leaves the list.
  sim.spawn_enemy(type, wave, 0, distance);
  return sim.enemies.size() - 1;
}

inline sim::CommandResult place(Sim& sim, std::size_t type, std::size_t x, std::size_t z) {
  return sim.apply(sim::command::PlaceTower{type, {x, z}});
}

}  // namespace sim_test
