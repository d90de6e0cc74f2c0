/*
 * Pins down the byte layout of layered, mipmapped images and the conversion between sRGB and the
 * linear values that Color holds.
 */
#include "engine/render/image.hpp"

#include <gtest/gtest.h>

using namespace engine::render;

TEST(RenderImage, ArrayLayoutIsLayerAfterLayerWithAllLevels) {
  Image img;
  img.width = 4;
  img.height = 2;
  img.layers = 3;
  img.dimension = ImageDimension::D2Array;
  img.mip_levels = 3;  // 4x2, 2x1, 1x1
  EXPECT_EQ(img.level_size(0), 32u);
  EXPECT_EQ(img.level_size(1), 8u);
  EXPECT_EQ(img.level_size(2), 4u);
  // Arguments are layer, then level. One layer takes 32 + 8 + 4 = 44 bytes, so layer 2 starts at
  // 88 and three layers need 132.
  EXPECT_EQ(img.offset(1, 0), 44u);
  EXPECT_EQ(img.offset(2, 1), 88u + 32u);
  EXPECT_EQ(img.expected_size(), 132u);
  // validate() returns an error, so true means invalid.
  EXPECT_TRUE(img.validate());  // no data yet
  img.data.resize(132);
  EXPECT_FALSE(img.validate());
  img.mip_levels = 4;  // more than 4x2 can have
  EXPECT_TRUE(img.validate());
}

TEST(RenderImage, SolidStoresSrgbBytes) {
  Image img = Image::solid(2, 2, Color::srgb(1.0f, 0.5f, 0.0f));
  ASSERT_EQ(img.data.size(), 16u);
  EXPECT_EQ(img.data[0], 255);
  // 0.5 * 255 = 127.5, rounded up.
  EXPECT_EQ(img.data[1], 128);
  EXPECT_EQ(img.data[2], 0);
  EXPECT_EQ(img.data[3], 255);
  Image target = Image::target(64, 32);
  EXPECT_FALSE(target.validate());
}

TEST(RenderColor, SrgbRoundTripsAndHalfIsAbout0214) {
  const Color c = Color::srgb(1.0f, 0.5f, 0.0f, 0.25f);
  EXPECT_NEAR(c.g, 0.214f, 1e-3f);
  // Alpha is not converted.
  EXPECT_FLOAT_EQ(c.a, 0.25f);
  const auto s = c.to_srgba();
  EXPECT_NEAR(s[1], 0.5f, 1e-5f);
}
