/*
 * Loads texture sets, single photos and terrain layers from an asset root and checks what comes
 * back when files are there, absent or unusable. Each test starts with an empty temporary folder,
 * writes the files it needs and then calls the loaders on that folder. A texture set that can't be
 * loaded turns into its generated pattern plus a logged warning, while the functions for single
 * files and layer arrays return an empty optional. The log capture has to exist before the load
 * whose messages are counted.
 */
#include "visuals/textures/photo.hpp"

#include "meshgen_log_capture.hpp"

#include <gtest/gtest.h>
#include <stb_image.h>
#include <stb_image_write.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace kestrune::visuals::textures;
namespace fs = std::filesystem;

// An asset root of its own per test, removed afterwards.
class PhotoTextures : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name is part of the path, so tests of this fixture that run side by side don't
    // delete or read each other's files.
    root_ = fs::temp_directory_path() /
            ("ov_photo_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clears what an aborted run may have left, because a leftover photo would make a test for a
    // missing file find one. A path that doesn't exist is no error here.
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(root_); }

  // A colour JPEG at assets/textures/<relative>.
  void write_jpg(const std::string& relative, int size, int channels, std::uint8_t value = 180) {
    const fs::path path = texture_root(root_) / relative;
    // The image writer opens the file but makes no folders, so the parent has to exist first.
    fs::create_directories(path.parent_path());
    std::vector<std::uint8_t> pixels(std::size_t(size) * size * channels, value);
    // A failed assertion here leaves just this helper; the calling test carries on without the
    // file.
    ASSERT_NE(stbi_write_jpg(path.c_str(), size, size, channels, pixels.data(), 95), 0);
  }

  fs::path root_;
};

TEST_F(PhotoTextures, WithoutTheFolderEverySetIsPaintedWithOneWarningEach) {
  kestrune::testing::LogCapture log("kestrune::visuals::textures");
  const PhotoSet sets[] = {roof_tiles_set, rough_wood_set, castle_wall_set, weathered_planks_set,
                           stone_brick_set};
  for (const PhotoSet& set : sets) {
    const TextureSet loaded = load_texture_set(root_, set);
    // The expected bytes come from the set's own fallback pattern and strength, so equality holds
    // as long as the generator gives the same bytes for the same arguments.
    const TextureSet painted = generate_texture_set(set.fallback, set.normal_strength);
    EXPECT_EQ(loaded.color.data, painted.color.data) << set.name;
    EXPECT_EQ(loaded.normal.data, painted.normal.data) << set.name;
    const std::string message =
        "warning|Texture set tower/" + std::string(set.name) + " not found; using the procedural one";
    EXPECT_EQ(log.count(message), 1u) << log.text();
  }
  // Five sets give five warnings in total: a set that lacks both its maps is reported once, not
  // once per file.
  EXPECT_EQ(log.count("warning|"), 5u);
}

TEST_F(PhotoTextures, ALoneColourMapIsDroppedAndTheWholeSetPainted) {
  write_jpg("tower/rough_wood_diff.jpg", 64, 3);
  kestrune::testing::LogCapture log("kestrune::visuals::textures");
  const TextureSet set = load_texture_set(root_, rough_wood_set);
  // The written photo is 64 wide and the painted set 256, so the width alone tells which of the
  // two was returned.
  EXPECT_EQ(set.color.width, 256u);
  // Pattern and strength are spelled out here, so they have to change together with the fallback
  // of rough_wood_set.
  EXPECT_EQ(set.color.data, generate_texture_set(Pattern::WoodGrain, 1.6f).color.data);
  EXPECT_EQ(log.count("Texture set tower/rough_wood not found"), 1u);
}

TEST_F(PhotoTextures, AFullSetLoadsWithItsChainsAndTransfers) {
  write_jpg("tower/rough_wood_diff.jpg", 64, 3);
  write_jpg("tower/rough_wood_nor.jpg", 64, 3, 128);
  kestrune::testing::LogCapture log("kestrune::visuals::textures");
  const TextureSet set = load_texture_set(root_, rough_wood_set);
  EXPECT_EQ(set.color.width, 64u);
  // 64, 32, 16, 8, 4, 2 and 1 make seven levels.
  EXPECT_EQ(set.color.mip_levels, 7u);
  // Colour is stored as sRGB and decoded when sampled; a normal map holds vector components, which
  // such a decode would bend, so it is linear.
  EXPECT_EQ(set.color.format, engine::render::ImageFormat::Rgba8Srgb);
  EXPECT_EQ(set.normal.format, engine::render::ImageFormat::Rgba8Unorm);
  EXPECT_EQ(set.normal.sampler.anisotropy, 8);
  EXPECT_EQ(set.color.validate(), std::nullopt);
  // A complete set loads silently, without even an informational line.
  EXPECT_EQ(log.text(), "");
}

// A minimal baseline greyscale JPEG of 8 x 8 mid-grey pixels (one component, one block of zero
// coefficients); the image writer at hand only writes colour JPEGs.
const std::uint8_t
    grey_jpeg[] =
        {
            0xFF, 0xD8,                    // start of image
            0xFF, 0xDB, 0x00, 0x43, 0x00,  // quantisation table 0: all ones
            1,    1,    1,    1,    1,    1,    1,    1,    1,  1, 1, 1, 1, 1, 1, 1,    1, 1, 1, 1,
            1,    1,    1,    1,    1,    1,    1,    1,    1,  1, 1, 1, 1, 1, 1, 1,    1, 1, 1, 1,
            1,    1,    1,    1,    1,    1,    1,    1,    1,  1, 1, 1, 1, 1, 1, 1,    1, 1, 1, 1,
            1,    1,    1,    1,    0xFF, 0xC0, 0x00, 0x0B, 8,  0, 8, 0, 8, 1, 1, 0x11, 0,  // frame: 8 x 8,
                                                                                            // one component
            0xFF, 0xC4, 0x00, 0x14, 0x00, 1,    0,    0,    0,  0, 0, 0, 0, 0, 0, 0,    0, 0, 0, 0,
            0,    0x00,  // DC: '0' = 0
            0xFF, 0xC4, 0x00, 0x14, 0x10, 1,    0,    0,    0,  0, 0, 0, 0, 0, 0, 0,    0, 0, 0, 0,
            0,    0x00,                                             // AC: '0' = EOB
            0xFF, 0xDA, 0x00, 0x08, 1,    1,    0x00, 0,    63, 0,  // scan
            0x3F,                                                   // DC 0, end of block, padding
            0xFF, 0xD9,                                             // end of image
};

TEST_F(PhotoTextures, GreyscaleAndBrokenFilesCountAsMissing) {
  {
    fs::create_directories(texture_root(root_) / "tower");
    // The stream closes at the end of this block, which flushes the bytes to disk before load_jpg
    // reads them.
    std::ofstream out(texture_root(root_) / "tower/grey.jpg", std::ios::binary);
    out.write(reinterpret_cast<const char*>(grey_jpeg), sizeof grey_jpeg);
  }
  int w = 0, h = 0, channels = 0;
  // Shows that the header is readable and names one channel, so the refusal further down comes
  // from the channel count and not from a damaged file.
  ASSERT_TRUE(stbi_info_from_memory(grey_jpeg, sizeof grey_jpeg, &w, &h, &channels));
  ASSERT_EQ(channels, 1);
  // It is a sound file: it decodes, just not as a colour image.
  stbi_uc* decoded = stbi_load_from_memory(grey_jpeg, sizeof grey_jpeg, &w, &h, &channels, 1);
  ASSERT_NE(decoded, nullptr);
  // With all coefficients zero, the decoder's level shift of 128 is what remains.
  EXPECT_NEAR(decoded[0], 128, 1);
  stbi_image_free(decoded);
  EXPECT_FALSE(load_jpg(root_, "tower/grey.jpg", true).has_value());
  { std::ofstream(texture_root(root_) / "tower/broken.jpg") << "not a jpeg"; }
  EXPECT_FALSE(load_jpg(root_, "tower/broken.jpg", true).has_value());
  EXPECT_FALSE(texture_path(root_, "tower/none.jpg", true).has_value());
  write_jpg("tower/colour.jpg", 16, 3);
  const auto layer = texture_path(root_, "tower/colour.jpg", true);
  ASSERT_TRUE(layer.has_value());
  // The file has three channels but the layer has four bytes per pixel: 16 x 16 x 4 = 1024, which
  // is the full-size level without smaller ones.
  EXPECT_EQ(layer->bytes.size(), 16u * 16u * 4u);
}

TEST_F(PhotoTextures, AFolderOrFifoInPlaceOfAPhotoCountsAsMissing) {
  // This also creates the tower folder, which mkfifo on the next line needs.
  fs::create_directories(texture_root(root_) / "tower/folder.jpg");
  ASSERT_EQ(::mkfifo((texture_root(root_) / "tower/fifo.jpg").c_str(), 0644), 0);
  EXPECT_FALSE(texture_path(root_, "tower/folder.jpg", true).has_value());
  // Opening a FIFO for reading normally blocks until someone writes, so a loader that opened it
  // that way would hang the test instead of failing it.
  EXPECT_FALSE(texture_path(root_, "tower/fifo.jpg", true).has_value());  // returns, no writer needed
}

TEST_F(PhotoTextures, TerrainLayersNeedEveryFileAtOneSize) {
  write_jpg("terrain/a.jpg", 32, 3);
  write_jpg("terrain/b.jpg", 32, 3);
  write_jpg("terrain/c.jpg", 64, 3);
  // A file may be named twice; it then fills two layers, which gives three layers from two files.
  const std::vector<std::string> same{"terrain/a.jpg", "terrain/b.jpg", "terrain/a.jpg"};
  const auto array = collect_terrain_layers(root_, same, true);
  ASSERT_TRUE(array.has_value());
  EXPECT_EQ(array->layers, 3u);
  EXPECT_EQ(array->mip_levels, 6u);
  const std::vector<std::string> one_missing{"terrain/a.jpg", "terrain/x.jpg", "terrain/b.jpg"};
  // One absent file refuses the whole array. Dropping just that layer would shift the ones after
  // it to other indices.
  EXPECT_FALSE(collect_terrain_layers(root_, one_missing, true).has_value());
  const std::vector<std::string> mixed{"terrain/a.jpg", "terrain/b.jpg", "terrain/c.jpg"};
  // The files a and b are 32 wide and c is 64; layers of one array share a size, so nothing is
  // returned.
  EXPECT_FALSE(collect_terrain_layers(root_, mixed, false).has_value());
}

}  // namespace
