#include "visuals/terrain/height.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "map/map_grid.hpp"
#include "road_grid_fixture.hpp"

namespace kestrune::visuals::terrain {
namespace {

// The road map (half sizes 12 and 10; road rows 3 to 5, the block at columns 7 to 9, rows 7 to
// 9) with its start (0, 4) and end (11, 4) marked and a lone blocked cell (2, 8).
map::MapGrid fixture_grid() {
  map::MapGrid grid = tests::road_grid();
  grid.cells[0][4] = 2;
  grid.cells[11][4] = 3;
  grid.cells[2][8] = 4;
  grid.main_path = grid.paths[0];
  return grid;
}

// World x of cell-coordinate cx and z of cz in the fixture.
float wx(float cx) { return cx * 2.0f - 12.0f; }
float wz(float cz) { return cz * 2.0f - 10.0f; }

TEST(TerrainShape, MasksPathEndsAndSizesComeFromTheGrid) {
  const TerrainShape shape = build_terrain_shape(fixture_grid(), 2);
  EXPECT_EQ(shape.width, 12u);
  EXPECT_EQ(shape.depth, 10u);
  EXPECT_EQ(shape.half_width, 12.0f);
  EXPECT_EQ(shape.half_depth, 10.0f);
  EXPECT_EQ(shape.blocked_relief, 2);
  ASSERT_EQ(shape.path_mask.size(), 120u);
  EXPECT_EQ(shape.path_mask[0 * 10 + 4], 1);  // the start counts as road
  EXPECT_EQ(shape.path_mask[11 * 10 + 4], 1);
  EXPECT_EQ(shape.path_mask[5 * 10 + 6], 0);
  EXPECT_EQ(shape.blocked_mask[2 * 10 + 8], 1);
  EXPECT_EQ(shape.blocked_mask[2 * 10 + 7], 0);
  ASSERT_EQ(shape.path_ends.size(), 2u);
  EXPECT_EQ(shape.path_ends[1], glm::vec3(11.0f, 0.3f, -1.0f));
}

TEST(TerrainShape, APathOfOnePointAddsItTwiceAndAnEmptyOneNothing) {
  map::MapGrid grid = fixture_grid();
  grid.paths = {{}, {{1.0f, 0.3f, 2.0f}}};
  const TerrainShape shape = build_terrain_shape(grid, 0);
  EXPECT_EQ(shape.path_ends, (std::vector<glm::vec3>{{1.0f, 0.3f, 2.0f}, {1.0f, 0.3f, 2.0f}}));
}

TEST(TerrainShape, BlockedCellCentresInMaskOrder) {
  const TerrainShape shape = build_terrain_shape(fixture_grid(), 0);
  const auto points = mask_cell_points(shape);
  ASSERT_EQ(points.size(), 10u);
  EXPECT_EQ(points[0], glm::vec3(wx(2.5f), 0.3f, wz(8.5f)));
  EXPECT_EQ(points[1], glm::vec3(wx(7.5f), 0.3f, wz(7.5f)));
  EXPECT_EQ(points[2], glm::vec3(wx(7.5f), 0.3f, wz(8.5f)));
  map::MapGrid open = fixture_grid();
  for (auto& column : open.cells)
    for (auto& kind : column) kind = kind == 4 ? 0 : kind;
  EXPECT_TRUE(mask_cell_points(build_terrain_shape(open, 2)).empty());
}

TEST(TerrainShape, RoadDepthInCells) {
  const TerrainShape shape = build_terrain_shape(fixture_grid(), 0);
  struct Case {
    float cx, cz, depth;
  } cases[] = {
      {5.5f, 4.5f, 1.5f},    // every neighbour is road
      {5.5f, 5.75f, 0.25f},  // a quarter cell from the road's side
      {5.5f, 6.25f, 0.0f},   // off the road
      {0.25f, 4.5f, 0.25f},  // the grid's border counts as off the road
      {-0.5f, 4.5f, 0.0f},   // outside the grid
  };
  for (const Case& c : cases)
    EXPECT_NEAR(mask_distance(shape, c.cx, c.cz), c.depth, 1e-6f) << c.cx << "," << c.cz;
}

TEST(TerrainHeight, InsideThePlayRectangle) {
  struct Case {
    const char* name;
    std::uint8_t relief;
    float cx, cz;
    float height;
  } cases[] = {
      {"free ground", 2, 2.5f, 1.5f, 0.3f},
      {"inner road", 0, 5.5f, 4.5f, 0.18f},
      {"the seam of road and free cell", 0, 5.5f, 6.0f, 0.3f},
      {"halfway down the shoulder", 0, 5.5f, 5.85f, 0.24f},
      {"road at the grid's border", 0, 0.0f, 4.5f, 0.3f},
      {"blocked cell of a flat theme", 0, 8.5f, 8.5f, 0.3f},
      {"chasm bottom", 2, 8.5f, 8.5f, -8.7f},
      {"basin bottom", 1, 8.5f, 8.5f, -0.25f},
  };
  for (const Case& c : cases) {
    const TerrainShape shape = build_terrain_shape(fixture_grid(), c.relief);
    EXPECT_NEAR(terrain_height(shape, wx(c.cx), wz(c.cz)), c.height, 1e-5f) << c.name;
  }
}

TEST(TerrainHeight, ThePlayGroundIsExactlyThePlayHeight) {
  const TerrainShape shape = build_terrain_shape(fixture_grid(), 2);
  for (float cx : {0.0f, 3.3f, 6.9f, 11.99f})
    for (float cz : {0.0f, 1.1f, 2.7f, 6.5f}) EXPECT_EQ(terrain_height(shape, wx(cx), wz(cz)), play_height);
  EXPECT_EQ(terrain_height(shape, 12.0f, 10.0f), play_height) << "the rectangle's corner has no hills";
}

TEST(TerrainHeight, ALoneBlockedCellSinksOnlyWhereItsRimNoiseAllows) {
  const TerrainShape chasm = build_terrain_shape(fixture_grid(), 2);
  const float centre = terrain_height(chasm, wx(2.5f), wz(8.5f));
  EXPECT_LT(centre, 0.3f);
  EXPECT_GE(centre, -8.7f);
  // Its free neighbours stay flat.
  EXPECT_EQ(terrain_height(chasm, wx(2.5f), wz(7.5f)), play_height);
}

TEST(TerrainHeight, HillsRiseOutsideAndFallAwayAtTheMeshEdge) {
  const TerrainShape shape = build_terrain_shape(fixture_grid(), 0);
  // Continuous across the rectangle's side: the ramp starts at 0.
  EXPECT_NEAR(terrain_height(shape, 0.0f, 10.001f), 0.3f, 1e-4f);
  // Full ramp, before the fall-off, far from the path ends: 0.86 to 2.3.
  for (float x : {-6.0f, 0.0f, 5.0f}) {
    const float h = terrain_height(shape, x, 16.0f);
    EXPECT_GE(h, 0.86f) << x;
    EXPECT_LE(h, 2.3f) << x;
  }
  // Beyond 8.7 units out: -2.14 to -0.7.
  for (float x : {-6.0f, 0.0f, 5.0f}) {
    const float h = terrain_height(shape, x, 19.0f);
    EXPECT_GE(h, -2.14f) << x;
    EXPECT_LE(h, -0.7f) << x;
  }
}

TEST(TerrainHeight, HillsFlattenAtThePathEnds) {
  const TerrainShape shape = build_terrain_shape(fixture_grid(), 0);
  // 1.5 units from the start (-11, -1), 0.5 units outside the rectangle.
  EXPECT_EQ(terrain_height(shape, -12.5f, -1.0f), play_height);
  // Without paths nothing is flattened.
  map::MapGrid grid = fixture_grid();
  grid.paths.clear();
  const TerrainShape bare = build_terrain_shape(grid, 0);
  EXPECT_GT(terrain_height(bare, -12.5f, -1.0f), play_height);
  // From 6 units on the hills are whole.
  EXPECT_EQ(terrain_height(shape, -18.0f, -6.0f), terrain_height(bare, -18.0f, -6.0f));
}

TEST(TerrainHeight, AGridWithoutDepthHasNoRoadAndHillsBesideItsSegment) {
  map::MapGrid grid = fixture_grid();
  grid.depth = 0;
  for (auto& column : grid.cells) column.clear();
  grid.paths.clear();
  const TerrainShape shape = build_terrain_shape(grid, 2);
  EXPECT_TRUE(shape.path_mask.empty());
  EXPECT_EQ(terrain_height(shape, 0.0f, 0.0f), play_height);
  EXPECT_GT(terrain_height(shape, 0.0f, 4.0f), play_height);
  EXPECT_TRUE(std::isfinite(terrain_height(shape, 3.0f, -30.0f)));
}

}  // namespace
}  // namespace kestrune::visuals::terrain
