// Sim::tick with growing numbers of enemies and towers on a 30 x 30 map with three paths; the
// same with half of the enemies carrying heal, haste and shield auras, at a fixed density; and
// the headless campaign.
// Targets: 1,000 enemies with 100 towers under 0.3 ms per tick on one core; with auras, 20,000
// enemies under 20 x the 1,000 figure; the campaign (normal, greedy) at least 10,000 x real time.
#include <benchmark/benchmark.h>

#include <memory>

#include "kr_sim/config/config.hpp"
#include "kr_sim/config/load.hpp"
#include "kr_sim/sim/sim.hpp"
#include "kr_sim_run/play.hpp"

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
    // The first 20 units of each path: in the 3,060 ticks before a restart an enemy walks 2.6
    // more, so none reaches the keep and the count stays what the case asks for.
    const float along = static_cast<float>(i / 3) * 20.0f / static_cast<float>(enemies / 3 + 1);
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

// Half of the enemies carry an aura (heal, haste and shield in turn). They stand at a fixed
// density along paths four rows apart, 400 to a path, so the map grows with their number: at a
// fixed map the pairs within an aura's reach grow with the square of the count, for any method.
constexpr std::size_t aura_map_width = 100;
constexpr std::size_t per_path = 400;

std::shared_ptr<const config::GameConfig> aura_config(std::size_t paths) {
  config::GameConfig cfg = *battle_config();
  config::EnemyConfig healer = cfg.enemies[0];
  healer.id = "healer";
  healer.heal_aura = config::HealAura{1.5f, 5.0f};
  config::EnemyConfig hastener = cfg.enemies[0];
  hastener.id = "hastener";
  hastener.haste_aura = config::HasteAura{1.5f, 1.3f};
  config::EnemyConfig shielder = cfg.enemies[0];
  shielder.id = "shielder";
  shielder.shield_aura = config::ShieldAura{1.5f, 10.0f, 0.5f};
  cfg.enemies.insert(cfg.enemies.end(), {healer, hastener, shielder});
  config::MapConfig& map = cfg.levels[0].map;
  map.grid_width = aura_map_width;
  map.grid_depth = 4 * paths + 1;
  map.extra_paths.clear();
  for (std::size_t k = 0; k < paths; ++k) {
    const std::vector<config::Cell> path{{0, 4 * k + 2}, {aura_map_width - 1, 4 * k + 2}};
    if (k == 0) {
      map.waypoints = path;
    } else {
      map.extra_paths.push_back(path);
    }
  }
  return std::make_shared<const config::GameConfig>(std::move(cfg));
}

sim::Sim aura_battle(std::size_t enemies, std::size_t towers) {
  const std::size_t paths = (enemies + per_path - 1) / per_path;
  sim::Sim s = sim::Sim::create(aura_config(paths), 0, 1);
  s.apply(sim::command::CallNextWave{});
  const float length = static_cast<float>(aura_map_width - 1);
  for (std::size_t i = 0; i < enemies; ++i) {
    const std::size_t type = i % 2 == 0 ? (i % 14 == 0 ? 1 : 0) : 2 + (i / 2) % 3;
    const float along = static_cast<float>(i / paths) * 0.9f * length / static_cast<float>(per_path);
    s.spawn_enemy(type, 0, i % paths, along);
  }
  for (std::size_t i = 0, placed = 0; placed < towers && i < 20 * towers; ++i) {
    const std::size_t row = 4 * (i % paths) + 2 + (i / paths % 2 == 0 ? 1 : 3);
    const std::size_t column = (i * 37) % aura_map_width;
    if (s.apply(sim::command::PlaceTower{placed % 3, {column, row}}).is_ok()) ++placed;
  }
  s.drain_events();
  return s;
}

void BM_SimTickAuras(benchmark::State& state) {
  const auto enemies = static_cast<std::size_t>(state.range(0));
  const auto towers = static_cast<std::size_t>(state.range(1));
  auto fresh = [&] {
    sim::Sim s = aura_battle(enemies, towers);
    for (int i = 0; i < 60; ++i) s.tick(1.0f / 60.0f);
    s.drain_events();
    return s;
  };
  sim::Sim s = fresh();
  int ticks = 0;
  for (auto _ : state) {
    s.tick(1.0f / 60.0f);
    s.events.clear();
    if (++ticks == 3000) {
      state.PauseTiming();
      s = fresh();
      ticks = 0;
      state.ResumeTiming();
    }
  }
  state.counters["enemies"] = static_cast<double>(s.enemies.size());
  state.counters["towers"] = static_cast<double>(s.towers.size());
}

// The whole campaign on normal, played by kr_sim_run's greedy player; "x_real_time" is game
// seconds per second of wall time.
void BM_Campaign(benchmark::State& state) {
  auto loaded = config::load_game_config(OV_SOURCE_DIR "/config.json");
  if (!loaded) {
    state.SkipWithError(loaded.error().to_string().c_str());
    return;
  }
  const auto cfg = std::make_shared<const config::GameConfig>(std::move(loaded).value());
  std::uint64_t ticks = 0;
  for (auto _ : state) {
    for (std::size_t level = 0; level < cfg->levels.size(); ++level)
      ticks += kr_sim_run::play_level(cfg, level, 1, kr_sim_run::Player::greedy).ticks;
  }
  state.counters["levels"] = static_cast<double>(cfg->levels.size());
  state.counters["x_real_time"] =
      benchmark::Counter(static_cast<double>(ticks) * kr_sim_run::step_seconds, benchmark::Counter::kIsRate);
}

BENCHMARK(BM_SimTickAuras)
    ->Args({1000, 100})
    ->Args({5000, 100})
    ->Args({20000, 100})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Campaign)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SimTick)->Args({100, 10})->Args({1000, 100})->Args({5000, 200})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
