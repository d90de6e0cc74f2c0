#pragma once
// The world-space copy of the running level's grid, the marker of the level's world entities,
// and the path starts and ends where the gate and keep stand.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/prelude.hpp"
#include "kr_sim/grid/grid.hpp"
#include "kr_sim/sim/sim.hpp"

namespace kestrune::map {

// Carried by every entity of the running level's world, so a level start can remove them all.
struct MapTile {};

// Scenery that may cast shadows; the scenery-shadow setting switches them all at once.
struct NatureProp {};

// Rebuilt at start-up and at every level start; never changed while a level runs.
struct MapGrid {
  std::vector<std::vector<std::uint8_t>> cells;  // cells[x][z], the kinds of kr_sim::grid::CellKind
  std::vector<glm::vec3> main_path;              // at the play height
  std::vector<std::vector<glm::vec3>> paths;     // the main path first, then the extra paths
  std::vector<kr_sim::grid::Cell> shrines;       // each once, sorted by column, then row
  std::size_t width = 0;
  std::size_t depth = 0;
  float cell_size = 0.0f;
};

// The height of the path points and of the flat play ground.
inline constexpr float path_height = 0.3f;

// Ground points (x, z) as world points at the path height, in the same order.
std::vector<glm::vec3> lift_path_points(std::span<const kr_sim::grid::Vec2> points);

// Replaces `map_grid` with the world-space copy of `grid` and queues the request for the
// level's world (a PendingEnvironment with MapTile).
void build_map_grid(engine::prelude::Commands& commands, std::size_t level, const kr_sim::grid::Grid& grid,
                    MapGrid& map_grid);

// The start-up form: the level and grid of the simulation created for the first level.
void build_map_grid_at_startup(engine::prelude::Commands commands, engine::prelude::Res<kr_sim::sim::Sim> sim,
                               engine::prelude::ResMut<MapGrid> map_grid);

struct PathTerminal {
  glm::vec3 point{0.0f};
  glm::vec3 heading{1.0f, 0.0f, 0.0f};  // along the path; +X when the segment has no length
};

struct PathTerminals {
  std::vector<PathTerminal> starts;
  std::vector<PathTerminal> ends;
};

// The distinct path starts and ends (closer than 1 counts as the same), in first-seen order.
PathTerminals find_path_terminals(const MapGrid& map_grid);

}  // namespace kestrune::map
