#pragma once
// The large battle that the frame and simulation benches play: towers of every kind and level
// beside the road, and a crowd that never thins.
#include <algorithm>
#include <cstddef>
#include <optional>
#include <vector>

#include "kr_sim/sim/sim.hpp"
#include "shipped_game.hpp"

namespace bench {

// Forty towers on the free cells nearest the road: every kind at levels 1 to 5, both branches.
inline void place_towers(kr_sim::sim::Sim& sim, std::size_t count) {
  sim.gold = 1000000;
  const auto cells = cells_nearest_the_road(sim);
  const std::size_t kinds = sim.config->towers.size();
  for (std::size_t i = 0, c = 0; i < count && c < cells.size(); ++c) {
    if (!sim.apply(kr_sim::sim::command::PlaceTower{i % kinds, cells[c]}).is_ok()) continue;
    kr_sim::sim::SimTower& t = sim.towers.back();
    t.level = 1 + static_cast<std::uint32_t>((i / kinds) % 5);
    t.max_level = 5;
    if (t.level >= 3) t.branch = (i / (kinds * 5)) % 2;
    ++i;
  }
}

// Keeps the battle full: 200 enemies (one in eight flying, one boss), lives that never run out,
// and an ability cast on the crowd every two seconds.
inline void keep_the_battle_up(kr_sim::sim::Sim& sim, std::size_t frame) {
  sim.lives = sim.max_lives = 1000000;
  const auto& enemies = sim.config->enemies;
  std::vector<std::size_t> ground, flying;
  std::optional<std::size_t> boss;
  for (std::size_t i = 0; i < enemies.size(); ++i) {
    if (enemies[i].boss) boss = boss.value_or(i);
    else if (enemies[i].is_flying.value_or(false)) flying.push_back(i);
    else ground.push_back(i);
  }
  const std::size_t paths = std::max<std::size_t>(sim.grid.paths.size(), 1);
  const bool has_boss = std::any_of(sim.enemies.begin(), sim.enemies.end(),
                                    [&](const auto& e) { return boss && e.enemy_type == *boss; });
  if (boss && !has_boss) sim.spawn_enemy(*boss, 0, 0, 2.0f);
  while (sim.enemies.size() < 200) {
    const std::size_t n = sim.enemies.size();
    const std::size_t type = n % 8 == 0 && !flying.empty() ? flying[n % flying.size()] : ground[n % ground.size()];
    sim.spawn_enemy(type, 0, n % paths, static_cast<float>(n % 40));
  }
  if (frame % 120 == 0 && !sim.enemies.empty()) {
    std::fill(sim.ability_cooldowns.begin(), sim.ability_cooldowns.end(), 0.0f);
    const auto& target = sim.enemies[frame / 120 % sim.enemies.size()].position;
    for (std::size_t ability : {std::size_t{0}, std::size_t{1}})
      (void)sim.apply(kr_sim::sim::command::CastAbility{ability, target});
  }
}

}  // namespace bench
