/*
 * Checks the terrain bake from its size arithmetic up to finished images. Small made-up grids
 * become terrain shapes, which the tests pass with a theme palette to the bake; they then compare
 * sizes, bytes, formats and the progress counter the bake advances while it runs. Comparing the
 * output of one thread and eight byte for byte catches a texel that depends on how the rows were
 * split. The last test is a tool more than a check: it bakes real campaign levels and writes them
 * as pictures when an environment variable names a folder.
 */
#include "visuals/terrain/bake/bake.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/render/renderer.hpp"
#include "kr_sim/config/load.hpp"
#include "map/map_grid.hpp"
#include "visuals/terrain/bake/srgb_bytes.hpp"

namespace kestrune::visuals::terrain::bake {
namespace {

// A grid of width x depth cells of `cell` units with a road along its middle row.
TerrainShape shape_of(std::size_t width, std::size_t depth, float cell, std::uint8_t relief = 0) {
  map::MapGrid grid;
  grid.width = width;
  grid.depth = depth;
  grid.cell_size = cell;
  grid.cells.assign(width, std::vector<std::uint8_t>(depth, 0));
  for (auto& column : grid.cells)
    if (depth > 0) column[depth / 2] = 1;
  // Set after the road so that the blocked kind wins where they meet: on a 3 x 3 grid the road is
  // row 3 / 2 = 1, and its middle cell becomes 4. The size test also keeps index 1 inside the
  // grid.
  if (width > 2 && depth > 2) grid.cells[1][1] = 4;
  return build_terrain_shape(grid, relief);
}

// The flag is set before the token exists, so a bake given this token is cancelled from the start
// and the outcome doesn't hang on timing.
engine::tasks::CancelToken cancelled_token() {
  auto state = std::make_shared<engine::tasks::detail::TaskStateBase>();
  state->cancelled = true;
  return engine::tasks::CancelToken(state);
}

TEST(TerrainBake, TheRectangleAndItsResolution) {
  // The cells cover 32 x 20 units and gain 9 on every side, which gives 50 x 38. At 64 texels per
  // unit that is 3200 x 2432.
  const BakeGrid g = bake_grid(shape_of(16, 10, 2.0f));
  EXPECT_EQ(g.width, 3200u);
  EXPECT_EQ(g.height, 2432u);
  EXPECT_EQ(g.ox, -25.0f);
  EXPECT_EQ(g.oz, -19.0f);
  EXPECT_EQ(g.ex, 50.0f);
  EXPECT_EQ(g.ez, 38.0f);
  // The first texel's centre.
  EXPECT_EQ(g.ox + 0.5f / static_cast<float>(g.width) * g.ex, -24.9921875f);
  EXPECT_EQ(g.oz + 0.5f / static_cast<float>(g.height) * g.ez, -18.9921875f);
  // More than 64 units across is capped.
  const BakeGrid wide = bake_grid(shape_of(40, 10, 2.0f));
  // 80 + 18 = 98 units would need 6272 texels. The cap works on one axis alone, so the height
  // keeps its 64 texels per unit.
  EXPECT_EQ(wide.width, 4096u);
  EXPECT_EQ(wide.height, 2432u);
  // The margins alone make 18 units.
  const BakeGrid empty = bake_grid(shape_of(0, 0, 2.0f));
  EXPECT_EQ(empty.width, 1152u);
  EXPECT_EQ(empty.height, 1152u);
}

TEST(TerrainBake, RowsPerChunk) {
  struct Case {
    std::uint32_t height;
    std::size_t threads;
    std::uint32_t rows, last;
  } cases[] = {{2432, 8, 304, 304}, {2433, 8, 305, 298}, {2432, 1, 2432, 2432}, {1152, 7, 165, 162}};
  for (const Case& c : cases) {
    // The height is divided by the threads and rounded up, and the last chunk takes the remainder:
    // 2433 rows on 8 threads give 305 each, then 2433 - 7 * 305 = 298.
    const std::uint32_t r = rows_per_chunk(c.height, c.threads);
    EXPECT_EQ(r, c.rows) << c.height << " on " << c.threads;
    const std::uint32_t chunks = (c.height + r - 1) / r;
    EXPECT_LE(chunks, c.threads);
    EXPECT_EQ(c.height - (chunks - 1) * r, c.last);
  }
}

TEST(TerrainBake, SrgbBytesMatchTheDirectTransfer) {
  const SrgbBytes& table = srgb_bytes();
  // Across [0, 1] and beyond it, and around every place where the byte changes.
  for (float v = -0.1f; v < 1.1f; v += 1.0f / 65536.0f) ASSERT_EQ(table(v), srgb_byte_direct(v)) << v;
  // Stepping the bit pattern walks positive floats in rising order, with about as many samples for
  // each power of two. This reaches the tiny values that the even steps above jump over.
  for (std::uint32_t bits = std::bit_cast<std::uint32_t>(1e-6f); bits < std::bit_cast<std::uint32_t>(1.0f);
       bits += 4099)
    ASSERT_EQ(table(std::bit_cast<float>(bits)), srgb_byte_direct(std::bit_cast<float>(bits)));
  EXPECT_EQ(table(0.0f), 0);
  EXPECT_EQ(table(1.0f), 255);
  EXPECT_EQ(table(std::numeric_limits<float>::quiet_NaN()), 0);
}

TEST(TerrainBake, OneThreadCountsEveryRowToExactly850) {
  const TerrainShape shape = shape_of(2, 2, 1.0f);
  const BakeGrid g = bake_grid(shape);
  const ThemePalette palette = theme_palette("verdant");
  const std::size_t texels = std::size_t{g.width} * g.height;
  std::vector<float> relief(texels);
  std::vector<std::uint8_t> color(texels * 4), glow;
  std::atomic<std::uint32_t> rows{0}, progress{0};
  // Calls the row pass directly over the whole height, so the caller must size the buffers first:
  // one float of relief and four colour bytes per texel.
  bake_terrain_rows(0, g.height, g, shape, palette, surface_style("verdant", palette), rows, progress, relief,
                    color, glow, {});
  EXPECT_EQ(rows.load(), g.height);
  EXPECT_EQ(progress.load(), 850u);
  EXPECT_EQ(color[3], 255);
}

TEST(TerrainBake, TheSameBytesOnOneThreadAndOnEight) {
  const TerrainShape shape = shape_of(3, 3, 1.0f, 1);
  const ThemePalette palette = theme_palette("hell");
  std::atomic<std::uint32_t> p1{0}, p8{0};
  // Relief 1 lets the blocked middle cell sink, so that ground is compared as well. Each run has
  // its own counter because both are checked below.
  const auto one = bake_terrain_textures(shape, palette, "hell", p1, {}, 1);
  const auto eight = bake_terrain_textures(shape, palette, "hell", p8, {}, 8);
  ASSERT_TRUE(one && eight);
  EXPECT_EQ(one->color.data, eight->color.data);
  EXPECT_EQ(one->normal.data, eight->normal.data);
  ASSERT_TRUE(one->glow && eight->glow);
  EXPECT_EQ(one->glow->data, eight->glow->data);
  // The normal pass ends below 980.
  for (auto* p : {&p1, &p8}) {
    EXPECT_GE(p->load(), 850u);
    EXPECT_LT(p->load(), 980u);
  }
}

TEST(TerrainBake, ImagesTheirFormatsAndTheGlowOnlyWithAGlowColour) {
  const TerrainShape shape = shape_of(2, 2, 1.0f);
  std::atomic<std::uint32_t> progress{0};
  const auto plain = bake_terrain_textures(shape, theme_palette("ruins"), "ruins", progress);
  ASSERT_TRUE(plain);
  EXPECT_FALSE(plain->glow);
  EXPECT_EQ(plain->color.width, 1280u);
  EXPECT_EQ(plain->color.format, engine::render::ImageFormat::Rgba8Srgb);
  EXPECT_EQ(plain->normal.format, engine::render::ImageFormat::Rgba8Unorm);
  // A full chain from 1280 down to 1 halves ten times and so has 11 levels.
  EXPECT_GT(plain->color.mip_levels, 10u);
  EXPECT_FALSE(plain->color.keep_cpu_copy);
  EXPECT_EQ(plain->color.sampler.address_u, engine::render::AddressMode::ClampToEdge);
  EXPECT_EQ(plain->color.sampler.address_v, engine::render::AddressMode::ClampToEdge);
  EXPECT_EQ(plain->normal.sampler.anisotropy, 16);
  EXPECT_EQ(plain->origin, glm::vec2(-10.0f, -10.0f));
  EXPECT_EQ(plain->extent, glm::vec2(20.0f, 20.0f));
  // "void" glows, but this shape has no paving deep enough everywhere: the image exists anyway.
  const auto glowing = bake_terrain_textures(shape_of(2, 2, 1.0f), theme_palette("void"), "void", progress);
  ASSERT_TRUE(glowing && glowing->glow);
  EXPECT_EQ(glowing->glow->format, engine::render::ImageFormat::Rgba8Srgb);
}

TEST(TerrainBake, ACancelledBakeGivesNothing) {
  std::atomic<std::uint32_t> progress{0};
  EXPECT_FALSE(
      bake_terrain_textures(shape_of(4, 4, 1.0f), theme_palette(""), "", progress, cancelled_token()));
  // Progress still at 0 shows that the cancel was noticed before the work, not after a finished
  // bake was thrown away.
  EXPECT_EQ(progress.load(), 0u) << "no row was sampled";
}

}  // namespace
}  // namespace kestrune::visuals::terrain::bake

namespace kestrune::visuals::terrain::bake {
namespace {

// The bytes of mip level `level` of a baked image.
std::vector<std::uint8_t> mip_level(const engine::render::Image& image, std::uint32_t level, std::uint32_t& w,
                                    std::uint32_t& h) {
  std::size_t offset = 0;
  w = image.width;
  h = image.height;
  for (std::uint32_t l = 0; l < level; ++l) {
    // Levels lie back to back, largest first, at four bytes per texel. For a 1280 x 1280 image
    // level 1 starts at byte 6553600 and is 640 x 640. The level must exist in the image, or the
    // range below runs past its data.
    offset += std::size_t{w} * h * 4;
    w = std::max(w / 2, 1u);
    h = std::max(h / 2, 1u);
  }
  return {image.data.begin() + static_cast<std::ptrdiff_t>(offset),
          image.data.begin() + static_cast<std::ptrdiff_t>(offset + std::size_t{w} * h * 4)};
}

// Writes the bakes of the first campaign level of four themes for looking at, when asked to.
TEST(TerrainBake, CampaignBakesAsPictures) {
  const char* dir = std::getenv("OV_RENDER_TEST_PNG");
  if (!dir) GTEST_SKIP() << "set OV_RENDER_TEST_PNG to a folder to write the pictures";
  auto loaded = kr_sim::config::load_game_config(OV_SOURCE_DIR "/config.json");
  ASSERT_TRUE(loaded.ok());
  const auto config = std::make_shared<const kr_sim::config::GameConfig>(std::move(loaded).value());
  std::filesystem::create_directories(dir);
  for (const char* theme : {"verdant", "sunken", "canyon", "hell"}) {
    std::size_t level = 0;
    while (level < config->levels.size() && config->levels[level].map.theme != theme) ++level;
    // A level equal to the count means that no level uses this theme; going on would index past
    // the end.
    ASSERT_LT(level, config->levels.size()) << theme;
    const auto sim = kr_sim::sim::Sim::create(config, level, 1);
    engine::ecs::World world;
    engine::ecs::CommandQueue queue;
    engine::ecs::Commands commands(world, queue);
    map::MapGrid grid;
    map::build_map_grid(commands, level, sim.grid, grid);
    const ThemePalette palette = theme_palette(theme);
    const TerrainShape shape = build_terrain_shape(grid, palette.blocked_relief);
    std::atomic<std::uint32_t> progress{0};
    auto baked = bake_terrain_textures(shape, palette, theme, progress);
    ASSERT_TRUE(baked);
    // These pointers reach into the bake result, which therefore has to outlive the list.
    std::vector<std::pair<std::string, engine::render::Image*>> images = {{"color", &baked->color},
                                                                          {"normal", &baked->normal}};
    if (baked->glow) images.emplace_back("glow", &*baked->glow);
    for (auto& [name, image] : images) {
      std::uint32_t w = 0, h = 0;
      // Level 1 gives a picture of half the width and height, and shows the mip chain instead of
      // the base image.
      const auto bytes = mip_level(*image, 1, w, h);
      engine::render::write_png(std::string(dir) + "/bake_" + theme + "_" + name + ".png", w, h, bytes);
    }
  }
}

}  // namespace
}  // namespace kestrune::visuals::terrain::bake
