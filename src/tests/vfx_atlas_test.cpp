/*
 * Checks the generated sprite atlas byte by byte on the CPU, then the settings of the image made
 * for the renderer. atlas() builds the pixels on first use and keeps them, pixel() turns a cell
 * number and a position inside the cell into four channel values, and for_each_pixel() walks one
 * cell. The tests combine these to check the shape, colour and opacity of single cells.
 */
#include "visuals/vfx/mod/atlas.hpp"

#include "engine/render/renderer.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace {

using namespace kestrune::visuals::vfx;

// The atlas is made once for all tests of this file.
const std::vector<std::uint8_t>& atlas() {
  static const std::vector<std::uint8_t> bytes = sprite_atlas_pixels();
  return bytes;
}

// Cells are numbered row by row, five to a row. Cell 7 is column 2 of row 1, so its pixel (100,
// 128) lies at (612, 384) in the atlas. Positions must stay below the cell size, or a neighbouring
// cell is read.
std::array<int, 4> pixel(std::uint32_t cell, std::uint32_t px, std::uint32_t py) {
  const std::size_t x = (cell % 5) * atlas_cell_size + px;
  const std::size_t y = (cell / 5) * atlas_cell_size + py;
  const std::uint8_t* p = atlas().data() + (y * atlas_size + x) * 4;
  return {p[0], p[1], p[2], p[3]};
}

// Distance of the pixel's centre from the middle of the cell, where 1 is the middle of an edge and
// the corners come to about 1.41.
float radius_of(std::uint32_t px, std::uint32_t py) {
  const float x = (static_cast<float>(px) + 0.5f) / 256.0f * 2.0f - 1.0f;
  const float y = (static_cast<float>(py) + 0.5f) / 256.0f * 2.0f - 1.0f;
  return std::sqrt(x * x + y * y);
}

template <typename F>
void for_each_pixel(F&& f) {
  for (std::uint32_t py = 0; py < atlas_cell_size; ++py) {
    for (std::uint32_t px = 0; px < atlas_cell_size; ++px) f(px, py);
  }
}

TEST(VfxAtlas, IsAGreyImageOfTheAtlasSize) {
  ASSERT_EQ(atlas().size(), std::size_t{1280} * 1280 * 4);
  if (const char* dir = std::getenv("OV_RENDER_TEST_PNG")) {
    std::filesystem::create_directories(dir);
    engine::render::write_png(std::string(dir) + "/vfx_atlas.png", atlas_size, atlas_size, atlas());
  }
  for (std::uint32_t cell = 0; cell < 25; ++cell) {
    for_each_pixel([&](std::uint32_t px, std::uint32_t py) {
      const auto p = pixel(cell, px, py);
      // A failed ASSERT leaves only the lambda, so the walk goes on with the next pixel.
      ASSERT_TRUE(p[0] == p[1] && p[1] == p[2]) << cell;
    });
  }
}

TEST(VfxAtlas, SoftDotPeaksJustBelowOpaqueAndUnusedCellsAreEmpty) {
  // The middle of a cell falls between pixels 127 and 128, so four pixels share the peak and none
  // lies exactly on it.
  for (std::uint32_t px : {127u, 128u}) {
    for (std::uint32_t py : {127u, 128u}) EXPECT_EQ(pixel(0, px, py)[3], 254);
  }
  int brightest = 0;
  for_each_pixel(
      [&](std::uint32_t px, std::uint32_t py) { brightest = std::max(brightest, pixel(0, px, py)[3]); });
  EXPECT_EQ(brightest, 254);
  for (std::uint32_t cell = 20; cell < 25; ++cell) {
    for_each_pixel([&](std::uint32_t px, std::uint32_t py) {
      ASSERT_EQ(pixel(cell, px, py), (std::array<int, 4>{0, 0, 0, 0})) << cell;
    });
  }
}

TEST(VfxAtlas, CrystalHasADarkLeftAndABrightRightFacet) {
  EXPECT_EQ(pixel(7, 100, 128)[0], 183);
  EXPECT_EQ(pixel(7, 156, 128)[0], 255);
  EXPECT_GT(pixel(7, 100, 128)[3], 200);
}

TEST(VfxAtlas, SplatIsMidGreyWhereverItShows) {
  int shown = 0;
  for_each_pixel([&](std::uint32_t px, std::uint32_t py) {
    const auto p = pixel(14, px, py);
    if (p[3] == 0) return;
    ++shown;
    ASSERT_EQ(p[0], 127);
  });
  EXPECT_GT(shown, 5000);
}

TEST(VfxAtlas, RingIsOpaqueAcrossItsBand) {
  int band = 0;
  for_each_pixel([&](std::uint32_t px, std::uint32_t py) {
    const float r = radius_of(px, py);
    if (r < 0.78f || r > 0.85f) return;
    ++band;
    ASSERT_EQ(pixel(3, px, py)[3], 255) << px << "," << py;
  });
  // Shows that the loop really compared something; by area, about 5870 pixels lie in the band.
  EXPECT_GT(band, 1000);
  EXPECT_EQ(pixel(3, 128, 128)[3], 0);
}

TEST(VfxAtlas, StripIsAGaussianAcrossItsCentreColumns) {
  for (std::uint32_t px : {127u, 128u}) {
    EXPECT_EQ(pixel(15, px, 127)[3], 254);
    EXPECT_EQ(pixel(15, px, 128)[3], 254);
    for (std::uint32_t row = 0; row < 13; ++row) {
      // The curve gives 0.91 in row 12, cut to 0, and 1.10 in row 14, cut to 1. Row 13 comes so
      // close to 1 that rounding decides it, so only the looser check below covers it.
      EXPECT_EQ(pixel(15, px, row)[3], 0) << row;
      EXPECT_EQ(pixel(15, px, 255 - row)[3], 0) << row;
    }
    EXPECT_GT(pixel(15, px, 14)[3], 0);
    for (std::uint32_t py = 0; py < 256; ++py) {
      const float y = (static_cast<float>(py) + 0.5f) / 256.0f * 2.0f - 1.0f;
      // In row 127, y is -0.0039 and the curve gives 254.97, which is cut to 254.
      const int expected = static_cast<int>(255.0f * std::exp(-(y / 0.38f) * (y / 0.38f)));
      EXPECT_NEAR(pixel(15, px, py)[3], expected, 1) << py;
    }
  }
}

TEST(VfxAtlas, EveryDrawnCellShowsSomethingInsideItsBorder) {
  for (std::uint32_t cell = 0; cell < atlas_drawn_cells; ++cell) {
    int visible = 0;
    for_each_pixel([&](std::uint32_t px, std::uint32_t py) { visible += pixel(cell, px, py)[3] > 8; });
    EXPECT_GT(visible, 300) << cell;
    // The cell's outermost ring of pixels stays transparent, so neighbours never bleed in.
    for (std::uint32_t i = 0; i < 256; ++i) {
      EXPECT_LT(pixel(cell, i, 0)[3] + pixel(cell, 0, i)[3], 40) << cell << " at " << i;
    }
  }
}

TEST(VfxAtlas, ImageIsClampedLinearWithoutMipsOrCpuCopy) {
  const engine::render::Image image = sprite_atlas();
  EXPECT_EQ(image.width, 1280u);
  EXPECT_EQ(image.height, 1280u);
  EXPECT_EQ(image.mip_levels, 1u);
  EXPECT_EQ(image.format, engine::render::ImageFormat::Rgba8Srgb);
  EXPECT_EQ(image.sampler.address_u, engine::render::AddressMode::ClampToEdge);
  EXPECT_EQ(image.sampler.address_v, engine::render::AddressMode::ClampToEdge);
  EXPECT_EQ(image.sampler.mip_filter, engine::render::FilterMode::Nearest);
  EXPECT_FALSE(image.keep_cpu_copy);
  // validate() returns a value only when it has something to report.
  EXPECT_FALSE(image.validate().has_value());
}

}  // namespace
