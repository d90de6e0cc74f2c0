#pragma once
// What the benchmarks that play the shipped game share: where its files are, its configuration,
// the cells worth building on, and a system run once by hand.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/assets/asset_root.hpp"
#include "engine/ecs/system.hpp"
#include "engine/ecs/world.hpp"
#include "kr_sim/config/load.hpp"
#include "kr_sim/sim/sim.hpp"

namespace bench {

// The folder named in OV_ASSET_ROOT, else the working folder.
inline const std::filesystem::path& asset_root() {
  static const std::filesystem::path root = [] {
    const char* named = std::getenv(engine::assets::asset_root_variable);
    return named ? std::filesystem::path(named) : std::filesystem::current_path();
  }();
  return root;
}

// The shipped config.json below the asset root; a benchmark without it has nothing to measure.
inline std::shared_ptr<const kr_sim::config::GameConfig> shipped_config() {
  auto loaded = kr_sim::config::load_game_config(asset_root() / "config.json");
  if (!loaded) {
    std::fprintf(stderr, "config.json did not load below %s\n", asset_root().c_str());
    std::exit(1);
  }
  return std::make_shared<const kr_sim::config::GameConfig>(std::move(loaded).value());
}

// The level's free cells, nearest the paths first, so towers built there have enemies in reach.
inline std::vector<kr_sim::grid::Cell> cells_nearest_the_road(const kr_sim::sim::Sim& sim) {
  auto cells = sim.grid.free_cells();
  const auto distance = [&](kr_sim::grid::Cell c) {
    const auto centre = sim.grid.cell_center(c);
    const auto nearest = sim.grid.nearest_path_point(centre.x, centre.z);
    return std::hypot(nearest.point.x - centre.x, nearest.point.z - centre.z);
  };
  std::stable_sort(cells.begin(), cells.end(),
                   [&](kr_sim::grid::Cell a, kr_sim::grid::Cell b) { return distance(a) < distance(b); });
  return cells;
}

template <class F>
void run_once(engine::ecs::World& world, F f) {
  auto system = engine::ecs::make_system(std::move(f));
  system->initialize(world);
  system->run(world);
  system->apply_deferred(world);
}

}  // namespace bench
