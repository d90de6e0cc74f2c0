/*
 * Checks the decal that level_fx_mesh bakes for a list of cells: colour, normal and roughness
 * images plus a mesh laid over the terrain. Each decal test starts from road_grid and its terrain
 * shape. The expected sizes follow from the covered cells and a margin of one cell on each side,
 * at 32 texels and 10 mesh quads per cell. The last test samples layered_noise on its own.
 */
#include "visuals/level_fx/decal.hpp"

#include <gtest/gtest.h>

#include "visuals/terrain/height.hpp"

namespace kestrune::visuals::level_fx {
namespace {

using kr_sim::config::Cell;

// 12 x 6 cells of 2 units with a straight road along row 2.
map::MapGrid road_grid() {
  map::MapGrid grid;
  grid.width = 12;
  grid.depth = 6;
  grid.cell_size = 2.0f;
  grid.cells.assign(12, std::vector<std::uint8_t>(6, 0));
  // The outer index is the column and the inner one the row, so this marks row 2 in all 12
  // columns.
  for (auto& column : grid.cells) column[2] = 1;
  return grid;
}

terrain::TerrainShape shape_of(const map::MapGrid& grid) { return terrain::build_terrain_shape(grid, 0); }

TEST(TerrainDecal, AnEmptyListIsATransparentDecalAroundTheFirstCell) {
  const map::MapGrid grid = road_grid();
  const TerrainDecal d = level_fx_mesh(grid, shape_of(grid), {}, TerrainDecalStyle::Bog);
  EXPECT_EQ(d.color_image.width, 96u);
  EXPECT_EQ(d.color_image.height, 96u);
  // Images hold four bytes per texel, hence the step of 4. Alpha 0 hides the texel, and 128 and
  // 255 in the first and third bytes of the normal mean no tilt along x and a normal pointing
  // straight out.
  for (std::size_t i = 0; i < d.color_image.data.size(); i += 4) {
    ASSERT_EQ(d.color_image.data[i + 3], 0);
    ASSERT_EQ(d.color_image.data[i], 0);
    ASSERT_EQ(d.normal_image.data[i], 128);
    ASSERT_EQ(d.normal_image.data[i + 2], 255);
    ASSERT_EQ(d.roughness_image.data[i + 1], 255);
    ASSERT_EQ(d.roughness_image.data[i], 255);
  }
  // Three cells of 10 quads make 30 quads a side, and so 31 vertices.
  EXPECT_EQ(d.mesh.positions.size(), 31u * 31u);
  EXPECT_FALSE(d.color_image.keep_cpu_copy);
}

TEST(TerrainDecal, AFiveCellRunAndItsMeshOnTheGround) {
  const map::MapGrid grid = road_grid();
  const terrain::TerrainShape shape = shape_of(grid);
  const std::vector<Cell> run = {{3, 2}, {4, 2}, {5, 2}, {6, 2}, {7, 2}};
  const TerrainDecal d = level_fx_mesh(grid, shape, run, TerrainDecalStyle::Ice);
  // With the margin, columns 3 to 7 grow to 2 to 8, so the width is 7 x 32 = 224 texels; rows 1 to
  // 3 give 96.
  EXPECT_EQ(d.color_image.width, 224u);
  EXPECT_EQ(d.color_image.height, 96u);
  EXPECT_EQ(d.mesh.positions.size(), 71u * 31u);
  EXPECT_EQ(d.mesh.indices.size(), 70u * 30u * 6u);
  // West edge of column 2, north edge of row 1; every vertex 0.012 over the ground.
  EXPECT_FLOAT_EQ(d.mesh.positions[0].x, 2.0f * 2.0f - 12.0f);
  EXPECT_FLOAT_EQ(d.mesh.positions[0].z, 1.0f * 2.0f - 6.0f);
  for (const glm::vec3& p : d.mesh.positions)
    ASSERT_FLOAT_EQ(p.y, terrain::terrain_height(shape, p.x, p.z) + 0.012f);
  // Ice covers the middle of the run; nothing off the road.
  auto alpha = [&](float cx, float cz) {
    // Subtracting the decal's first column and row and scaling by 32 gives the texel: (5.5, 2.5)
    // becomes column 112, row 48.
    const auto c = static_cast<std::size_t>((cx - 2.0f) * 32.0f),
               r = static_cast<std::size_t>((cz - 1.0f) * 32.0f);
    return d.color_image.data[(r * 224 + c) * 4 + 3];
  };
  EXPECT_GT(alpha(5.5f, 2.5f), 100);
  EXPECT_EQ(alpha(5.5f, 1.5f), 0);
  EXPECT_EQ(alpha(5.5f, 3.5f), 0);
}

TEST(TerrainDecal, StylesHaveTheirOwnNoiseAndRepeatsChangeNothing) {
  const map::MapGrid grid = road_grid();
  const terrain::TerrainShape shape = shape_of(grid);
  const std::vector<Cell> cells = {{5, 2}, {6, 2}};
  // The same two cells in reverse order with one repeated, so neither order nor repeats may alter
  // a byte of the image.
  const std::vector<Cell> twice = {{6, 2}, {5, 2}, {5, 2}};
  const TerrainDecal bog = level_fx_mesh(grid, shape, cells, TerrainDecalStyle::Bog);
  EXPECT_EQ(bog.color_image.data, level_fx_mesh(grid, shape, twice, TerrainDecalStyle::Bog).color_image.data);
  const TerrainDecal roots = level_fx_mesh(grid, shape, cells, TerrainDecalStyle::Roots);
  EXPECT_NE(bog.color_image.data, roots.color_image.data);
}

TEST(TerrainDecal, FarCellsAreClampedToTheGridAndItsMargin) {
  const map::MapGrid grid = road_grid();
  // Without a clamp, column 100000 would ask for an image about three million texels wide.
  const std::vector<Cell> far = {{5, 2}, {100000, 2}};
  const TerrainDecal d = level_fx_mesh(grid, shape_of(grid), far, TerrainDecalStyle::Bog);
  // Columns 4 to 12 (the margin beyond the last column), rows 1 to 3.
  EXPECT_EQ(d.color_image.width, 9u * 32u);
  EXPECT_EQ(d.color_image.height, 96u);
  const TerrainDecal near =
      level_fx_mesh(grid, shape_of(grid), std::vector<Cell>{{5, 2}, {11, 2}}, TerrainDecalStyle::Bog);
  // Inside the grid the clamp changes nothing: the texel of cell (5, 2) reads alike.
  const std::size_t row = 48, column = (5 - 4) * 32 + 16;
  EXPECT_EQ(d.color_image.data[(row * d.color_image.width + column) * 4 + 3],
            near.color_image.data[(row * near.color_image.width + column) * 4 + 3]);
}

TEST(LayeredNoise, OctavesAreNormalised) {
  // The samples cross zero, so negative coordinates must stay within 0 to 1 too.
  for (float x = -3.0f; x < 3.0f; x += 0.37f) {
    const float v = layered_noise(x, 0.7f * x, 613, 4);
    ASSERT_GE(v, 0.0f);
    ASSERT_LE(v, 1.0f);
  }
}

}  // namespace
}  // namespace kestrune::visuals::level_fx
