// kr_sim_run's planner: road sampling stays bounded on any road.
#include <gtest/gtest.h>

#include <cmath>

#include "kr_sim/grid/grid.hpp"
#include "kr_sim_run/strategy.hpp"

namespace {

using kr_sim::grid::Grid;

Grid road(float cell_size, std::size_t to_column) {
  const std::vector<std::vector<kr_sim::grid::Cell>> paths{{{0, 1}, {to_column, 1}}};
  return Grid::build({.width = 12, .depth = 3, .cell_size = cell_size, .paths = paths, .blocked = {}, .shrines = {}});
}

TEST(KrSimRunStrategy, RoadSamplesAreBoundedByCountOnAnyRoad) {
  struct Case {
    float cell_size;
    std::size_t to_column;
    std::size_t samples;  // 0: the bound
  };
  const Case cases[] = {
      {1.0f, 10, 21},     // every half unit, both ends included
      {1.0e7f, 10, 0},    // a road of 10^8 units
      {1.0e37f, 11, 0},   // a road whose length is not a finite float
  };
  for (const Case& c : cases) {
    const Grid g = road(c.cell_size, c.to_column);
    const auto samples = kr_sim_run::road_samples(g);
    const std::size_t expected = c.samples ? c.samples : kr_sim_run::max_road_samples;
    ASSERT_EQ(samples.size(), expected) << c.cell_size;
    EXPECT_EQ(samples.front().x, g.paths[0].front().x) << c.cell_size;
    if (std::isfinite(g.path_length(0))) {
      EXPECT_EQ(samples.back().x, g.paths[0].back().x) << c.cell_size;
    }
  }
}

}  // namespace
