#include "visuals/terrain/height_lookup.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/ecs/commands.hpp"
#include "engine/ecs/world.hpp"
#include "kr_sim/config/load.hpp"
#include "kr_sim/sim/sim.hpp"
#include "map/map_grid.hpp"
#include "road_grid_fixture.hpp"
#include "visuals/mod/palette.hpp"
#include "visuals/terrain/height.hpp"

namespace kestrune::visuals::terrain {
namespace {

bool same_bits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Points of every cell and a margin of hills around the rectangle: a 9 x 9 lattice per cell
// with its borders, the floats just either side of each border, and the band where the road's
// shoulder flattens out.
std::vector<float> probes_along(std::size_t cells, float cell_size, float half) {
  std::vector<float> out;
  const float margin = 3.0f * cell_size;
  for (float p = -half - margin; p < -half; p += 0.37f) out.push_back(p);
  for (std::size_t c = 0; c <= cells; ++c) {
    const float edge = static_cast<float>(c) * cell_size - half;
    out.push_back(edge);
    out.push_back(std::nextafter(edge, -1e9f));
    out.push_back(std::nextafter(edge, 1e9f));
    if (c == cells) break;
    for (float f : {0.125f, 0.25f, 0.29f, 0.3f, 0.31f, 0.375f, 0.5f, 0.625f, 0.69f, 0.7f, 0.71f, 0.875f})
      out.push_back(edge + f * cell_size);
  }
  for (float p = half + 0.37f; p < half + margin; p += 0.37f) out.push_back(p);
  return out;
}

// Compares the lookup with terrain_height over the probes; returns the first difference.
std::string first_difference(const TerrainShape& shape, const HeightLookup& lookup) {
  const std::vector<float> xs = probes_along(shape.width, shape.cell_size, shape.half_width);
  const std::vector<float> zs = probes_along(shape.depth, shape.cell_size, shape.half_depth);
  for (float x : xs) {
    for (float z : zs) {
      const float want = terrain_height(shape, x, z);
      const float got = lookup.at(x, z);
      if (!same_bits(want, got))
        return "at (" + std::to_string(x) + ", " + std::to_string(z) + "): " + std::to_string(got) + " instead of " +
               std::to_string(want);
    }
  }
  return {};
}

TEST(HeightLookup, EveryCampaignLevelGivesTerrainHeightBitForBit) {
  auto loaded = kr_sim::config::load_game_config(std::filesystem::path(OV_SOURCE_DIR) / "config.json");
  ASSERT_TRUE(loaded.ok());
  const auto config = std::make_shared<const kr_sim::config::GameConfig>(std::move(loaded).value());
  engine::ecs::World world;
  HeightLookup lookup;  // one lookup for all levels: each assign must forget the last level
  for (std::size_t level = 0; level < config->levels.size(); ++level) {
    const auto sim = kr_sim::sim::Sim::create(config, level, 1);
    engine::ecs::CommandQueue queue;
    engine::ecs::Commands commands(world, queue);
    map::MapGrid grid;
    map::build_map_grid(commands, level, sim.grid, grid);
    const TerrainShape shape = build_terrain_shape(grid, theme_palette(config->levels[level].map.theme).blocked_relief);
    lookup.assign(shape);
    EXPECT_EQ(first_difference(shape, lookup), "") << "level " << level + 1;
  }
}

// The road map, with a lone blocked cell beside the road and one cell marked both road and
// blocked.
TerrainShape fixture(std::uint8_t relief) {
  map::MapGrid grid = tests::road_grid();
  grid.cells[2][6] = 4;
  TerrainShape shape = build_terrain_shape(grid, relief);
  shape.blocked_mask[5 * 10 + 4] = 1;
  return shape;
}

TEST(HeightLookup, WideRoadsSunkenCellsAndOddPointsMatchTerrainHeight) {
  for (std::uint8_t relief : {0, 1, 2, 3}) {
    const TerrainShape shape = fixture(relief);
    HeightLookup lookup;
    lookup.assign(shape);
    EXPECT_EQ(first_difference(shape, lookup), "") << "relief " << int{relief};
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (auto [x, z] : {std::pair{nan, 0.0f}, {0.0f, nan}, {inf, 0.0f}, {-inf, 1.0f}, {1e30f, -1e30f}}) {
      EXPECT_TRUE(same_bits(lookup.at(x, z), terrain_height(shape, x, z))) << x << ", " << z;
    }
  }
}

// Cells are found by dividing by their size, which only a power of two may turn into a product.
TEST(HeightLookup, CellsOfAnySizeMatchTerrainHeight) {
  for (float size : {0.5f, 1.5f, 2.0f, 3.0f, 0.7f}) {
    map::MapGrid grid = tests::road_grid();
    grid.cell_size = size;
    for (auto& end : grid.paths[0]) end *= size / 2.0f;
    const TerrainShape shape = build_terrain_shape(grid, 1);
    HeightLookup lookup;
    lookup.assign(shape);
    EXPECT_EQ(first_difference(shape, lookup), "") << "cells of " << size;
  }
}

// Fixture cells are 2 units, the rectangle spans x in [-12, 12] and z in [-10, 10]; road rows 3
// to 5 lie at z in [-4, 2], the blocked block at x in [2, 8], z in [4, 10].
TEST(HeightLookup, FlatOverAnswersOnlyForBoxesOverGroundOfOneHeight) {
  const TerrainShape shape = fixture(2);
  HeightLookup lookup;
  lookup.assign(shape);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    float x0, z0, x1, z1;
    bool flat;
  };
  const Case cases[] = {
      {"inside one field cell", -9.5f, -9.5f, -8.5f, -8.5f, true},
      {"across four field cells", -10.5f, -8.5f, -7.5f, -5.5f, true},
      {"on the road's middle row", -5.0f, -1.5f, -3.0f, -0.5f, true},
      {"field cells beside the road", -9.5f, -6.5f, -8.5f, -4.01f, true},
      {"from the field onto the road", -9.5f, -7.0f, -8.5f, -3.0f, false},
      {"a road edge row", -5.0f, -3.5f, -3.0f, -2.5f, false},
      {"from the road's middle row to near its far side", -5.0f, -1.5f, -3.0f, 1.8f, false},
      {"over a sunken cell", 2.5f, 4.5f, 3.5f, 5.5f, false},
      {"reaching past the rectangle", 11.0f, -9.0f, 12.5f, -8.0f, false},
      {"wider than a few cells", -11.0f, -9.5f, 0.0f, -8.5f, false},
      {"not a number", nan, -9.5f, -8.5f, -8.5f, false},
  };
  for (const Case& c : cases) {
    const std::optional<float> got = lookup.flat_over(c.x0, c.z0, c.x1, c.z1);
    EXPECT_EQ(got.has_value(), c.flat) << c.what;
    if (!got) continue;
    // Every point of the box, its borders and the floats just inside them, has that height.
    for (float x : {c.x0, std::nextafter(c.x0, 1e9f), (c.x0 + c.x1) / 2, std::nextafter(c.x1, -1e9f), c.x1}) {
      for (float z : {c.z0, std::nextafter(c.z0, 1e9f), (c.z0 + c.z1) / 2, std::nextafter(c.z1, -1e9f), c.z1}) {
        EXPECT_TRUE(same_bits(*got, terrain_height(shape, x, z))) << c.what << " at " << x << ", " << z;
      }
    }
  }
}

TEST(HeightLookup, AShapeWithoutCellsFallsBackToTheFullFunction) {
  TerrainShape shape = fixture(2);
  shape.path_mask.resize(7);  // masks shorter than the grid: the missing cells are neither
  shape.blocked_mask.clear();
  HeightLookup lookup;
  lookup.assign(shape);
  EXPECT_EQ(first_difference(shape, lookup), "");
  TerrainShape empty;
  empty.half_width = 4.0f;
  lookup.assign(empty);
  EXPECT_EQ(lookup.at(0.0f, 0.0f), terrain_height(empty, 0.0f, 0.0f));
  EXPECT_EQ(lookup.at(0.0f, 3.0f), terrain_height(empty, 0.0f, 3.0f));
}

}  // namespace
}  // namespace kestrune::visuals::terrain
