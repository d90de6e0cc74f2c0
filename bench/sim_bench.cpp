// Sim::tick with growing numbers of enemies and towers on a 30 x 30 map with three paths.
// Targets: 1,000 enemies with 100 towers under 0.3 ms per tick on one core.
#include <benchmark/benchmark.h>

#include <memory>

#include "kr_sim/config/config.hpp"
#include "kr_sim/sim/sim.hpp"

namespace {

using namespace kr_sim;

std::shared_ptr<const config::GameConfig> battle_config() {
  config::GameConfig cfg;
  cfg.player.sell_refund_ratio = 0.7f;
  for (auto* d : {&cfg.difficulties.easy, &cfg.difficulties.normal, &cfg.difficulties.hard}) {
    d->enemy_hp_mult = d->enemy_speed_mult = d->gold_reward_mult = 1.0f;
    d->starting_gold = 1000000;
    d->lives = 1000000;
  }
  config::EnemyConfig grunt;
  grunt.id = "grunt";
  grunt.health = 1.0e9f;  // nobody dies: the enemy count stays what the case asks for
  grunt.speed = 0.05f;
  grunt.armor = 2.0f;
  grunt.damage_to_base = 1;
  cfg.enemies.push_back(grunt);
  config::EnemyConfig bat = grunt;
  bat.id = "bat";
  bat.is_flying = true;
  bat.evasion = 0.2f;
  cfg.enemies.push_back(bat);

  config::TowerConfig arrow;
  arrow.id = "arrow";
  arrow.cost = 10;
  arrow.range = 3.5f;
  arrow.fire_rate = 2.0f;
  arrow.damage = 10.0f;
  arrow.projectile_speed = 12.0f;
  arrow.can_target_flying = true;
  cfg.towers.push_back(arrow);
  config::TowerConfig mortar = arrow;
  mortar.id = "mortar";
  mortar.splash_radius = 1.5f;
  mortar.fire_rate = 0.5f;
  mortar.can_target_flying = false;
  mortar.specials = {{config::Special::Burn{0.2f, 2.0f}}};
  cfg.towers.push_back(mortar);
  config::TowerConfig zap = arrow;
  zap.id = "zap";
  zap.specials = {{config::Special::Chain{3, 0.7f, 2.5f}}};
  cfg.towers.push_back(zap);

  config::LevelConfig level;
  level.map.grid_width = 30;
  level.map.grid_depth = 30;
  level.map.cell_size = 1.0f;
  level.map.waypoints = {{0, 5}, {29, 5}};
  level.map.extra_paths = {{{0, 15}, {14, 15}, {14, 20}, {29, 20}}, {{0, 25}, {29, 25}}};
  config::WaveConfig wave;
  wave.groups.push_back({"grunt", 1, 1000.0f, std::nullopt, std::nullopt});
  level.waves.push_back(wave);
  cfg.levels.push_back(level);
  return std::make_shared<const config::GameConfig>(std::move(cfg));
}

sim::Sim battle(std::size_t enemies, std::size_t towers) {
  sim::Sim s = sim::Sim::create(battle_config(), 0, 1);
  s.apply(sim::command::CallNextWave{});
  for (std::size_t i = 0; i < enemies; ++i) {
    const std::size_t path = i % 3;
    const float along = static_cast<float>(i / 3) * 28.0f / static_cast<float>(enemies / 3 + 1);
    s.spawn_enemy(i % 7 == 0 ? 1 : 0, 0, path, along);
  }
  // Towers on the rows beside the paths, spread along them.
  const std::size_t rows[] = {4, 6, 14, 16, 24, 26, 3, 7, 13, 17, 23, 27};
  std::size_t placed = 0;
  for (std::size_t column = 0; column < 30 && placed < towers; ++column) {
    for (std::size_t row : rows) {
      if (placed >= towers) break;
      const std::size_t x = (column * 7) % 30;
      if (s.apply(sim::command::PlaceTower{placed % 3, {x, row}}).is_ok()) ++placed;
    }
  }
  s.drain_events();
  return s;
}

void BM_SimTick(benchmark::State& state) {
  const auto enemies = static_cast<std::size_t>(state.range(0));
  const auto towers = static_cast<std::size_t>(state.range(1));
  auto fresh = [&] {
    sim::Sim s = battle(enemies, towers);
    for (int i = 0; i < 60; ++i) s.tick(1.0f / 60.0f);  // let the first volleys fly
    s.drain_events();
    return s;
  };
  sim::Sim s = fresh();
  int ticks = 0;
  for (auto _ : state) {
    s.tick(1.0f / 60.0f);
    s.events.clear();  // the game drains every frame
    if (++ticks == 3000) {
      // Enemies walk on: start again before they reach the keep, so the count stays put.
      state.PauseTiming();
      s = fresh();
      ticks = 0;
      state.ResumeTiming();
    }
  }
  state.counters["enemies"] = static_cast<double>(s.enemies.size());
  state.counters["towers"] = static_cast<double>(s.towers.size());
  state.counters["ticks_per_second"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_SimTick)->Args({100, 10})->Args({1000, 100})->Args({5000, 200})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
