/*
 * Checks the terrain mesh, the photo layers and the full build that joins both with the baked
 * ground. Mesh tests compare vertex counts and positions with the height function, so the drawn
 * ground can't drift from the one the game computes. Layer tests write small grey pictures into a
 * temporary asset root and load them back by theme name. The build tests then show what a caller
 * gets when photos are absent, when they are present and when the work is cancelled.
 */
#include "visuals/terrain/build.hpp"

#include "meshgen_log_capture.hpp"

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <filesystem>
#include <string>
#include <vector>

#include "map/map_grid.hpp"
#include "visuals/terrain/height.hpp"
#include "visuals/textures/photo.hpp"

namespace kestrune::visuals::terrain {
namespace {

namespace fs = std::filesystem;

TerrainShape shape_of(std::size_t width, std::size_t depth, float cell) {
  map::MapGrid grid;
  grid.width = width;
  grid.depth = depth;
  grid.cell_size = cell;
  grid.cells.assign(width, std::vector<std::uint8_t>(depth, 0));
  for (auto& column : grid.cells)
    if (depth > 2) column[2] = 1;
  // One point is enough for a path: the shape takes it as both start and end. For 16 cells of 2
  // units it lies at x = -15, one unit inside the rectangle.
  if (depth > 2) grid.paths = {{{-static_cast<float>(width) * cell * 0.5f + 1.0f, 0.3f, 0.0f}}};
  return build_terrain_shape(grid, 0);
}

TEST(TerrainMesh, SixStepsPerCellOverThePlayAreaAndItsMargin) {
  struct Case {
    // The margin adds 9 units per side, and six steps per 2-unit cell are 1/3 unit each. So 50 x
    // 38 units make 150 x 114 steps, 151 x 115 vertices and 150 * 114 * 6 = 102600 indices.
    std::size_t width, depth;
    std::size_t vertices, indices;
  } cases[] = {{16, 10, 151 * 115, 102600}, {100, 100, 429025, 2566296}};
  for (const Case& c : cases) {
    const auto mesh = build_terrain_mesh(shape_of(c.width, c.depth, 2.0f));
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->positions.size(), c.vertices) << c.width;
    EXPECT_EQ(mesh->indices.size(), c.indices) << c.width;
  }
}

TEST(TerrainMesh, EveryVertexStandsOnTheHeightField) {
  const TerrainShape shape = shape_of(16, 10, 2.0f);
  const auto mesh = build_terrain_mesh(shape);
  ASSERT_TRUE(mesh);
  EXPECT_EQ(mesh->positions[0], glm::vec3(-25.0f, terrain_height(shape, -25.0f, -19.0f), -19.0f));
  EXPECT_EQ(mesh->uv0[0], glm::vec2(0.0f, 0.0f));
  // Vertices run along x first, so with 151 in a row index 151 is the first one of the next row, a
  // step further in z.
  EXPECT_EQ(mesh->positions[151].z, -19.0f + 1.0f / 3.0f) << "the second row";
  // Exact equality is intended: the height must come from the very x and z stored in the vertex,
  // not from a rounded or interpolated position.
  for (const glm::vec3& p : mesh->positions) ASSERT_EQ(p.y, terrain_height(shape, p.x, p.z));
  // Front faces up, unit normals, tangents.
  const glm::vec3 a = mesh->positions[mesh->indices[0]], b = mesh->positions[mesh->indices[1]],
                  c = mesh->positions[mesh->indices[2]];
  // The first triangle's cross product points up, so its corners run counter-clockwise seen from
  // above. Swapping two indices would turn the sign.
  EXPECT_GT(glm::cross(b - a, c - a).y, 0.0f);
  for (const glm::vec3& n : mesh->normals) ASSERT_NEAR(glm::length(n), 1.0f, 1e-4f);
  EXPECT_EQ(mesh->tangents.size(), mesh->positions.size());
  EXPECT_EQ(mesh->validate(), std::nullopt);
}

TEST(TerrainMesh, AGridWithoutDepthStillBuilds) {
  const auto mesh = build_terrain_mesh(shape_of(8, 0, 2.0f));
  ASSERT_TRUE(mesh);
  // The height is compared with itself, so this pins x and z only: 8 + 9 = 17 across, and the bare
  // margin of 9 in depth.
  EXPECT_EQ(mesh->positions.front(), glm::vec3(-17.0f, mesh->positions.front().y, -9.0f));
  EXPECT_NEAR(mesh->positions.back().x, 17.0f, 1e-4f);
  EXPECT_NEAR(mesh->positions.back().z, 9.0f, 1e-4f);
}

TEST(TerrainMesh, AHugeMapGetsACoarserStepWithOneWarning) {
  testing::LogCapture log("kestrune::visuals::terrain");
  const auto mesh = build_terrain_mesh(shape_of(1024, 8, 2.0f));
  ASSERT_TRUE(mesh);
  // 2066 units across: 2048 steps of about 1.009 instead of 6198 of 1/3.
  EXPECT_EQ(mesh->positions[2048].x, mesh->positions.back().x);
  EXPECT_LT(mesh->positions[2049].x, mesh->positions[2048].x) << "the second row starts";
  EXPECT_NEAR(mesh->positions[2048].x, 1033.0f, 1.5f);
  EXPECT_EQ(log.count("warning|"), 1u) << log.text();
}

TEST(TerrainBuild, ElapsedTimesInTheLargestUnitThatKeepsThemAboveOne) {
  // The argument is in nanoseconds. Trailing zeros are dropped, and 999 stays in the smallest unit
  // because it is below one microsecond.
  EXPECT_EQ(format_elapsed(1283400000), "1.2834s");
  EXPECT_EQ(format_elapsed(640500000), "640.5ms");
  EXPECT_EQ(format_elapsed(2000000), "2ms");
  EXPECT_EQ(format_elapsed(1500), "1.5µs");
  EXPECT_EQ(format_elapsed(999), "999ns");
}

TEST(TerrainLayers, ThemeRowsAndTheDefault) {
  const TerrainLayerSpec fallback = terrain_layers_for_theme("verdant");
  EXPECT_EQ(fallback.names[0], "rocky_terrain_02");
  EXPECT_EQ(fallback.names[1], "rocky_trail");
  EXPECT_EQ(fallback.names[2], "rock_face_03");
  EXPECT_EQ(fallback.tints[2], glm::vec3(0.9f, 0.88f, 0.82f));
  EXPECT_EQ(fallback.tiling, (std::array<float, 3>{5.0f, 3.0f, 4.0f}));
  const TerrainLayerSpec canyon = terrain_layers_for_theme("canyon");
  EXPECT_EQ(canyon.names[0], "red_laterite_soil_stones");
  EXPECT_EQ(canyon.tints[1], glm::vec3(0.7f, 0.62f, 0.56f));
  EXPECT_EQ(canyon.names[2], "rock_face_03");
  // The lookup is case-sensitive, so a capital letter leads to the default row instead of canyon.
  EXPECT_EQ(terrain_layers_for_theme("Canyon").names[0], "rocky_terrain_02");
}

// An asset root of its own per test, removed afterwards.
class PhotoLayers : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() /
            ("ov_layers_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clears what an interrupted earlier run may have left; a stale photo could make a
    // missing-file test pass its load.
    fs::remove_all(root_);
  }
  void TearDown() override { fs::remove_all(root_); }

  void write_jpg(const std::string& name, int size) {
    const fs::path path = textures::texture_root(root_) / "terrain" / (name + ".jpg");
    fs::create_directories(path.parent_path());
    std::vector<std::uint8_t> pixels(std::size_t(size) * size * 3, 128);
    // A fatal assertion leaves this helper only, and the calling test goes on with the file
    // missing.
    ASSERT_NE(stbi_write_jpg(path.c_str(), size, size, 3, pixels.data(), 90), 0);
  }
  // Three layer names with three maps each make the nine files that a theme needs.
  void write_theme(std::string_view theme, int size = 16) {
    for (std::string_view name : terrain_layers_for_theme(theme).names)
      for (const char* map : {"diff", "nor", "arm"}) write_jpg(std::string(name) + "_" + map, size);
  }

  fs::path root_;
};

TEST_F(PhotoLayers, AllNineFilesGiveThreeArraysOfThreeLayers) {
  write_theme("desert");
  const auto layers = load_terrain_layers(root_, "desert");
  ASSERT_TRUE(layers);
  for (const auto* image : {&layers->color, &layers->normal, &layers->arm}) {
    EXPECT_EQ(image->layers, 3u);
    EXPECT_EQ(image->width, 16u);
    EXPECT_EQ(image->dimension, engine::render::ImageDimension::D2Array);
  }
  // Only colour is stored as sRGB. Normals and the arm map hold plain numbers, which a transfer
  // curve would distort.
  EXPECT_EQ(layers->color.format, engine::render::ImageFormat::Rgba8Srgb);
  EXPECT_EQ(layers->normal.format, engine::render::ImageFormat::Rgba8Unorm);
  EXPECT_EQ(layers->arm.format, engine::render::ImageFormat::Rgba8Unorm);
}

TEST_F(PhotoLayers, AMissingOrDifferentlySizedFileGivesNone) {
  write_theme("desert");
  fs::remove(textures::texture_root(root_) / "terrain" / "rock_face_03_diff.jpg");
  EXPECT_FALSE(load_terrain_layers(root_, "desert"));
  // Writes the full set again, which restores the deleted file. The next load can then fail only
  // through the one 32-pixel picture among those of 16.
  write_theme("desert");
  write_jpg("dry_ground_rocks_arm", 32);
  EXPECT_FALSE(load_terrain_layers(root_, "desert"));
}

TEST_F(PhotoLayers, WithoutPhotosTheBuildKeepsTheBakedGroundAndWarnsOnce) {
  testing::LogCapture log("kestrune::visuals::terrain");
  std::atomic<std::uint32_t> progress{0};
  const TerrainShape shape = shape_of(4, 4, 1.0f);
  const auto result = build_terrain(shape, theme_palette("frost"), "frost", progress, root_);
  ASSERT_TRUE(result);
  EXPECT_FALSE(result->layers);
  EXPECT_FALSE(result->glow);
  // (4 + 18) units * 64 texels = 1408, the size of the baked ground that stands in for the photos.
  EXPECT_EQ(result->color.width, 1408u);
  EXPECT_FALSE(result->mesh.positions.empty());
  EXPECT_EQ(result->layer_spec.names[0], "snow_02");
  // Progress reaches its full 1000 although no layers were loaded, so a caller waiting for the end
  // isn't left hanging.
  EXPECT_EQ(progress.load(), 1000u);
  EXPECT_EQ(log.count("warning|Terrain textures for frost not found; using the baked ground"), 1u)
      << log.text();
  EXPECT_EQ(log.count("warning|"), 1u) << log.text();

  write_theme("frost");
  const auto with_photos = build_terrain(shape, theme_palette("frost"), "frost", progress, root_);
  ASSERT_TRUE(with_photos && with_photos->layers);
}

TEST(TerrainBuild, ACancelledBuildGivesNothing) {
  auto state = std::make_shared<engine::tasks::detail::TaskStateBase>();
  state->cancelled = true;
  std::atomic<std::uint32_t> progress{0};
  // No photos are needed in this root, since a cancelled build returns nothing either way. The
  // mesh step is also tried alone because it takes a token of its own.
  EXPECT_FALSE(build_terrain(shape_of(4, 4, 1.0f), theme_palette(""), "", progress, fs::temp_directory_path(),
                             engine::tasks::CancelToken(state)));
  EXPECT_FALSE(build_terrain_mesh(shape_of(4, 4, 1.0f), engine::tasks::CancelToken(state)));
}

}  // namespace
}  // namespace kestrune::visuals::terrain
