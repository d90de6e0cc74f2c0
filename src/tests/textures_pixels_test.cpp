/*
 * Pins the exact bytes of the pixel path: float colours become RGBA8, RGBA8 becomes a chain of mip
 * levels, and chains become single images or layered arrays. Expected values are worked out by
 * hand or with a plain scalar formula, so a change in rounding shows up as a wrong byte. A chain
 * stores its levels one after another, largest first, at four bytes per pixel, and the tests reach
 * a level by skipping the bytes before it.
 */
#include "visuals/textures/pixels.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numeric>

namespace {

using namespace kestrune::visuals::textures;
using engine::render::ImageDimension;
using engine::render::ImageFormat;

std::vector<std::uint8_t> rgba(std::initializer_list<std::uint8_t> bytes) { return bytes; }

TEST(PixelsToRgba8, ClampsRoundsHalfAwayAndAddsOpaqueAlpha) {
  const glm::vec3 pixels[] = {
      {0.5f, 0.0f, 1.0f}, {-0.2f, 1.7f, std::nanf("")}, {1.0f / 255.0f * 2.5f, 0.999f, 0.0019f}};
  // 0.5 x 255 = 127.5 goes up to 128, and 2.5 goes up to 3. 0.999 gives 254.7 and so 255, while
  // 0.0019 gives 0.48 and so 0. Values outside 0 to 1 are clamped, NaN becomes 0, and each pixel
  // gains an alpha of 255.
  EXPECT_EQ(pixels_to_rgba8(pixels), rgba({128, 0, 255, 255, 0, 255, 0, 255, 3, 255, 0, 255}));
}

TEST(PixelsToRgba8, EveryChannelOfALongRunIsTheRoundedClampedValue) {
  // Long enough for the wide loops and their tails, with the edge values spread over all
  // three channels.
  const float specials[] = {std::nanf(""),
                            -0.0f,
                            -1e-30f,
                            1.0f,
                            1.0000001f,
                            INFINITY,
                            -INFINITY,
                            0.5f / 255.0f,
                            127.5f / 255.0f,
                            std::nextafter(127.5f / 255.0f, 0.0f),
                            std::nextafter(0.5f / 255.0f, 1.0f),
                            254.5f / 255.0f};
  std::vector<glm::vec3> pixels(1000);
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    for (int c = 0; c < 3; ++c) {
      const std::size_t k = i * 3 + c;
      // Every fifth float is an edge value, and the twelve of them repeat after 60 floats. The
      // others step through k / 996, which covers 0 to 1 with both ends included.
      pixels[i][c] = k % 5 == 0 ? specials[k / 5 % std::size(specials)] : float(k % 997) / 996.0f;
    }
  }
  const std::vector<std::uint8_t> bytes = pixels_to_rgba8(pixels);
  ASSERT_EQ(bytes.size(), pixels.size() * 4);
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    for (int c = 0; c < 3; ++c) {
      // NaN has to be picked out before the clamp: std::clamp passes it through, and converting it
      // to int is undefined.
      const float v = pixels[i][c];
      // round() is half away from zero; an undefined value is 0.
      const auto expected =
          std::isnan(v) ? 0 : static_cast<int>(std::round(std::clamp(v, 0.0f, 1.0f) * 255.0f));
      // Stops at the first wrong byte, so a broken loop doesn't print thousands of failures.
      ASSERT_EQ(bytes[i * 4 + c], expected) << "pixel " << i << " channel " << c << " value " << v;
    }
    ASSERT_EQ(bytes[i * 4 + 3], 255);
  }
}

TEST(EncodePixels, LevelCountsAndSizesOfTheChain) {
  struct Case {
    std::uint32_t w, h, levels;
    std::size_t bytes;
  };
  // Each side is halved rounding down, but not below 1, until the level is 1 x 1. For 4 x 2 that
  // gives 4 x 2, 2 x 1 and 1 x 1, or 32 + 8 + 4 bytes; 3 x 1 goes straight to 1 x 1, or 12 + 4.
  const Case cases[] = {
      {1, 1, 1, 4},
      {3, 1, 2, 16},
      {4, 2, 3, 32 + 8 + 4},
      {256, 256, 9, 4 * (65536 + 16384 + 4096 + 1024 + 256 + 64 + 16 + 4 + 1)},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> level0(std::size_t{c.w} * c.h * 4, 7);
    const MipChain chain = encode_pixels(c.w, c.h, level0, false);
    EXPECT_EQ(chain.levels, c.levels) << c.w << "x" << c.h;
    EXPECT_EQ(chain.bytes.size(), c.bytes) << c.w << "x" << c.h;
    // The chain begins with the input itself, unchanged.
    EXPECT_TRUE(std::equal(level0.begin(), level0.end(), chain.bytes.begin()));
  }
}

TEST(EncodePixels, OddEdgesAreCountedTwiceAndTheLastColumnDropped) {
  // 3 x 1: the 1 x 1 level averages columns 0 and 1, each twice; column 2 is not used.
  const auto level0 = rgba({10, 20, 30, 40, 21, 41, 61, 81, 255, 255, 255, 255});
  const MipChain chain = encode_pixels(3, 1, level0, false);
  // The first 12 bytes are the 3 x 1 level. The two middle channels round up as well: (20 + 41) /
  // 2 = 30.5 to 31 and (30 + 61) / 2 = 45.5 to 46.
  ASSERT_EQ(chain.levels, 2u);
  // (10 + 21) / 2 = 15.5 rounds up; (40 + 81) / 2 = 60.5 rounds up.
  EXPECT_EQ(std::vector<std::uint8_t>(chain.bytes.begin() + 12, chain.bytes.end()), rgba({16, 31, 46, 61}));
}

TEST(EncodePixels, NormalMapLevelsAreRenormalisedAndAlphaAveraged) {
  struct Case {
    std::vector<std::uint8_t> level0;
    std::vector<std::uint8_t> next;
  };
  // A byte b stands for b / 127.5 - 1. The vector (1, 1, 0) has length 1.414, so x and y become
  // 0.707, and (0.707 + 1) x 127.5 = 217.7 is stored as 218. The zero vector can't be divided by
  // its length and needs a fixed answer, z = 1. Alpha is no part of the vector: 255, 255, 0, 0
  // averages to 127.5, stored as 128.
  const Case cases[] = {
      // Average (255, 255, 127.5) is the vector (1, 1, 0).
      {rgba({255, 255, 255, 255, 255, 255, 0, 255, 255, 255, 255, 0, 255, 255, 0, 0}),
       rgba({218, 218, 128, 128})},
      // Average (127.5, 127.5, 127.5) is the zero vector: straight up.
      {rgba({255, 255, 255, 255, 0, 0, 0, 255, 255, 255, 255, 255, 0, 0, 0, 255}),
       rgba({128, 128, 255, 255})},
  };
  for (const Case& c : cases) {
    const MipChain chain = encode_pixels(2, 2, c.level0, true);
    ASSERT_EQ(chain.levels, 2u);
    // Skips the 2 x 2 level, 16 bytes, and leaves the single pixel below it.
    EXPECT_EQ(std::vector<std::uint8_t>(chain.bytes.begin() + 16, chain.bytes.end()), c.next);
  }
  // The same data as colour is a plain average.
  const MipChain colour = encode_pixels(2, 2, cases[0].level0, false);
  EXPECT_EQ(std::vector<std::uint8_t>(colour.bytes.begin() + 16, colour.bytes.end()),
            rgba({255, 255, 128, 128}));
}

TEST(ImageFromPixels, MakesTheChainWithTheRepeatingSampler) {
  std::vector<std::uint8_t> level0(64 * 32 * 4, 200);
  for (bool srgb : {true, false}) {
    const engine::render::Image image = image_from_pixels(64, 32, level0, srgb);
    EXPECT_EQ(image.validate(), std::nullopt);
    // The longer side sets the count: 64 x 32 reaches 2 x 1 after five halvings and 1 x 1 after
    // the sixth.
    EXPECT_EQ(image.mip_levels, 7u);
    EXPECT_EQ(image.format, srgb ? ImageFormat::Rgba8Srgb : ImageFormat::Rgba8Unorm);
    EXPECT_EQ(image.dimension, ImageDimension::D2);
    EXPECT_EQ(image.sampler.address_u, engine::render::AddressMode::Repeat);
    EXPECT_EQ(image.sampler.address_w, engine::render::AddressMode::ClampToEdge);
    EXPECT_EQ(image.sampler.lod_max, 32.0f);
    EXPECT_EQ(image.sampler.anisotropy, 8);
    EXPECT_FALSE(image.keep_cpu_copy);
    // The levels are already in the data, so they must not be generated again; for a normal map
    // that would also lose the renormalising.
    EXPECT_FALSE(image.generate_mips);
  }
  // A linear image is a normal map: the grey 200 renormalises to a unit vector.
  const engine::render::Image normals = image_from_pixels(64, 32, level0, false);
  // Layer 0, level 6, the 1 x 1 end of the chain. Three equal components of a unit vector are
  // 0.577 each, and (0.577 + 1) x 127.5 = 201.1.
  const std::uint8_t* last = normals.data.data() + normals.offset(0, 6);
  EXPECT_EQ(last[0], 201);  // (200/127.5 - 1) / sqrt(3) mapped back
}

TEST(StackTextureLayers, ConcatenatesEqualLayersAndRefusesOthers) {
  auto layer = [](std::uint32_t size, std::uint8_t value) {
    return TextureLayer{std::vector<std::uint8_t>(std::size_t{size} * size * 4, value), size, size};
  };
  const TextureLayer two[] = {layer(256, 10), layer(256, 250)};
  const auto array = stack_texture_layers(two, true);
  ASSERT_TRUE(array.has_value());
  EXPECT_EQ(array->validate(), std::nullopt);
  EXPECT_EQ(array->layers, 2u);
  EXPECT_EQ(array->mip_levels, 9u);
  EXPECT_EQ(array->dimension, ImageDimension::D2Array);
  EXPECT_EQ(array->sampler.anisotropy, 16);
  // The offset takes the layer first and the level second. Reading 250 at layer 1 shows that the
  // input order is kept.
  EXPECT_EQ(array->data[array->offset(1, 0)], 250);
  // The smallest level of layer 0 is still 10, so levels are averaged within a layer and don't mix
  // with the neighbour's 250.
  EXPECT_EQ(array->data[array->offset(0, 8)], 10);

  const TextureLayer mixed[] = {layer(256, 1), layer(512, 1)};
  EXPECT_FALSE(stack_texture_layers(mixed, true).has_value());
  EXPECT_FALSE(stack_texture_layers({}, false).has_value());
  TextureLayer short_data = layer(4, 1);
  // 4 x 4 x 4 = 64 bytes are needed and 63 are left. The byte count has to agree with the stated
  // size, since the levels are computed from that size.
  short_data.bytes.pop_back();
  EXPECT_FALSE(stack_texture_layers(std::span(&short_data, 1), false).has_value());
}

}  // namespace
