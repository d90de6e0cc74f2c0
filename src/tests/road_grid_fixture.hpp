#pragma once
// A small map for ground-height tests: 12 x 10 cells of 2 units, a road three rows wide (rows 3
// to 5) so some road cells have road all around, and a 3 x 3 blocked block.
#include "map/map_grid.hpp"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kestrune::tests {

inline map::MapGrid road_grid() {
  map::MapGrid grid;
  grid.width = 12;
  grid.depth = 10;
  grid.cell_size = 2.0f;
  grid.cells.assign(12, std::vector<std::uint8_t>(10, 0));
  for (auto& column : grid.cells) column[3] = column[4] = column[5] = 1;
  for (std::size_t x = 7; x <= 9; ++x)
    for (std::size_t z = 7; z <= 9; ++z) grid.cells[x][z] = 4;
  grid.paths = {{{-11.0f, 0.3f, -1.0f}, {11.0f, 0.3f, -1.0f}}};
  return grid;
}

}  // namespace kestrune::tests
