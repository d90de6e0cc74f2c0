/*
 * Turns the simulation's grid into the world-space grid and works out where the paths begin and
 * end. The start-up system hands the simulation's level and grid to build_map_grid, which fills a
 * fresh copy, swaps it in whole and spawns the request for that level's world. find_path_terminals
 * reads only the finished copy, so it has to run after a build.
 */
#include "map/map_grid.hpp"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "visuals/environment/pending.hpp"

namespace kestrune::map {

using namespace engine::prelude;

std::vector<glm::vec3> lift_path_points(std::span<const kr_sim::grid::Vec2> points) {
  std::vector<glm::vec3> lifted;
  lifted.reserve(points.size());
  for (const auto& p : points) lifted.emplace_back(p.x, path_height, p.z);
  return lifted;
}

void build_map_grid(Commands& commands, std::size_t level, const kr_sim::grid::Grid& grid,
                    MapGrid& map_grid) {
  // Everything is collected in a local grid and moved over at the end, so no cell, path or shrine
  // of the earlier level can remain.
  MapGrid next;
  next.cells.reserve(grid.cells.size());
  for (const auto& column : grid.cells) {
    auto& out = next.cells.emplace_back();
    out.reserve(column.size());
    for (const auto kind : column) out.push_back(static_cast<std::uint8_t>(kind));
  }
  next.main_path = lift_path_points(grid.main_path);
  next.paths.reserve(grid.paths.size());
  for (const auto& path : grid.paths) next.paths.push_back(lift_path_points(path));
  next.shrines.assign(grid.shrine_cells.begin(), grid.shrine_cells.end());
  std::sort(next.shrines.begin(), next.shrines.end());
  next.width = grid.width;
  next.depth = grid.depth;
  next.cell_size = grid.cell_size;
  map_grid = std::move(next);
  commands.spawn(visuals::environment::PendingEnvironment{level}, MapTile{});
}

void build_map_grid_at_startup(Commands commands, Res<kr_sim::sim::Sim> sim, ResMut<MapGrid> map_grid) {
  build_map_grid(commands, sim->level_index, sim->grid, *map_grid);
}

namespace {

// A zero-length segment makes the inverse infinite and an infinite length makes it 0; both fall
// through to +X, so the result is never NaN from a division by zero.
glm::vec3 heading_of(glm::vec3 v) {
  const float inverse = 1.0f / glm::length(v);
  if (std::isfinite(inverse) && inverse > 0.0f) return v * inverse;
  return {1.0f, 0.0f, 0.0f};
}

bool near_any(const std::vector<PathTerminal>& terminals, glm::vec3 point) {
  return std::any_of(terminals.begin(), terminals.end(),
                     [&](const PathTerminal& t) { return glm::distance(t.point, point) < 1.0f; });
}

}  // namespace

// Paths with fewer than two points have no segment to take a heading from and are skipped. Starts
// and ends are compared only among themselves, and the first path to reach a spot sets its
// heading: a start 0.5 away from a stored one is dropped, one exactly 1 away is kept.
PathTerminals find_path_terminals(const MapGrid& map_grid) {
  PathTerminals out;
  for (const auto& path : map_grid.paths) {
    if (path.size() < 2) continue;
    const glm::vec3 first = path.front();
    const glm::vec3 last = path.back();
    if (!near_any(out.starts, first)) out.starts.push_back({first, heading_of(path[1] - path[0])});
    if (!near_any(out.ends, last))
      out.ends.push_back({last, heading_of(path.back() - path[path.size() - 2])});
  }
  return out;
}

}  // namespace kestrune::map
