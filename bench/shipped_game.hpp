#pragma once
// What the benchmarks that play the shipped game share: where its files are, its configuration,
// and the cells worth building on.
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

// The folder named in OV_ASSET_ROOT, else the source tree the bench was built from.
inline const std::filesystem::path& asset_root() {
  static const std::filesystem::path root = [] {
    const char* named = std::getenv(engine::assets::asset_root_variable);
    return named ? std::filesystem::path(named) : std::filesystem::path(OV_SOURCE_DIR);
  }();
  return root;
}

// The shipped config.json below the asset root; a benchmark without it has nothing to measure.
inline kr_sim::config::GameConfig load_shipped_config() {
  auto loaded = kr_sim::config::load_game_config(asset_root() / "config.json");
  if (!loaded) {
    std::fprintf(stderr, "config.json below %s did not load: %s\n", asset_root().c_str(),
                 loaded.error().message.c_str());
    std::exit(1);
  }
  return std::move(loaded).value();
}

inline std::shared_ptr<const kr_sim::config::GameConfig> shipped_config() {
  return std::make_shared<const kr_sim::config::GameConfig>(load_shipped_config());
}

// The level with the most cells: the heaviest battlefield to draw and build.
inline std::size_t largest_level(const kr_sim::config::GameConfig& config) {
  const auto area = [&](std::size_t i) { return config.levels[i].map.grid_width * config.levels[i].map.grid_depth; };
  std::size_t largest = 0;
  for (std::size_t i = 1; i < config.levels.size(); ++i)
    if (area(i) > area(largest)) largest = i;
  return largest;
}

// The level's free cells, nearest the paths first, so towers built there have enemies in reach.
inline std::vector<kr_sim::grid::Cell> cells_nearest_the_road(const kr_sim::sim::Sim& sim) {
  struct Near {
    float distance;
    kr_sim::grid::Cell cell;
  };
  std::vector<Near> near;
  for (const auto cell : sim.grid.free_cells()) {
    const auto centre = sim.grid.cell_center(cell);
    const auto nearest = sim.grid.nearest_path_point(centre.x, centre.z);
    near.push_back({static_cast<float>(std::hypot(nearest.point.x - centre.x, nearest.point.z - centre.z)), cell});
  }
  std::stable_sort(near.begin(), near.end(), [](const Near& a, const Near& b) { return a.distance < b.distance; });
  std::vector<kr_sim::grid::Cell> cells;
  cells.reserve(near.size());
  for (const auto& n : near) cells.push_back(n.cell);
  return cells;
}

}  // namespace bench
