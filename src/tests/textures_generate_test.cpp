/*
 * Checks the finished texture images and the step that turns heights into normals. Hashes pin the
 * exact bytes of several generated images, further checks cover size, mip count and colour format,
 * and a small hand-worked height field tests normals_from_heights. The hashes only tell that
 * something changed; the other tests help to find out what.
 */
#include "visuals/textures/generate.hpp"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <cmath>
#include <cstdint>

namespace {

using namespace kestrune::visuals::textures;
using engine::render::ImageFormat;

std::uint64_t fnv1a(const std::vector<std::uint8_t>& bytes) {
  // The start value and the order of xor before multiply are part of every pinned hash below. The
  // product wraps modulo 2^64.
  std::uint64_t h = 1469598103934665603ull;
  for (std::uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
  return h;
}

TEST(GenerateTexture, PinnedBytesOfGeneratedTextures) {
  // Computed once from the generators; any change to a pattern, the noise or the mip chain shows.
  struct Case {
    const char* name;
    engine::render::Image image;
    std::uint64_t hash;
  };
  const TextureSet marble = marble_texture_set();
  const Case cases[] = {
      {"marble colour", marble.color, 0x515c3c49f64d09d6ull},
      {"marble normal", marble.normal, 0x1d97a759154f03b3ull},
      {"runes", rune_texture(), 0x958e9ad1e42cf4e8ull},
      {"banner", banner_texture({0.7f, 0.1f, 0.1f}), 0x41fdb2e4980e5fc4ull},
      {"bricks normal", generate_texture_set(Pattern::Bricks, 3.0f).normal, 0xb99966982a7b47feull},
      {"lava colour", lava_texture_set().color, 0x630ce1970d9af484ull},
  };
  for (const Case& c : cases) {
    // A failure prints the new hash in hex, ready to be pinned after an intended change.
    EXPECT_EQ(fnv1a(c.image.data), c.hash) << c.name << " 0x" << std::hex << fnv1a(c.image.data);
  }
}

TEST(GenerateTexture, SetsAreSquareChainsInSrgbAndLinear) {
  const TextureSet set = dark_stone_texture_set();
  for (const engine::render::Image* image : {&set.color, &set.normal}) {
    EXPECT_EQ(image->width, 256u);
    EXPECT_EQ(image->height, 256u);
    // Halving 256 = 2^8 down to 1 gives 9 levels; 512 gives 10 below.
    EXPECT_EQ(image->mip_levels, 9u);
    EXPECT_EQ(image->validate(), std::nullopt);
  }
  // Colours are stored as sRGB, but normals are vectors and must be read without that conversion.
  EXPECT_EQ(set.color.format, ImageFormat::Rgba8Srgb);
  EXPECT_EQ(set.normal.format, ImageFormat::Rgba8Unorm);
  EXPECT_EQ(bump_normal_map().format, ImageFormat::Rgba8Unorm);
  EXPECT_EQ(frost_texture().format, ImageFormat::Rgba8Srgb);
  // Larger sizes paint the same pattern at a finer grid.
  const engine::render::Image big = generate_texture(Pattern::Runes, glm::vec3(1.0f), 512);
  EXPECT_EQ(big.mip_levels, 10u);
  // Pixel (32, 100) of 512 and pixel (16, 50) of 256 have the same u = 1/16 and v = 0.195, so
  // their red bytes must agree.
  EXPECT_EQ(big.data[(100 * 512 + 32) * 4], rune_texture().data[(50 * 256 + 16) * 4]);
}

TEST(NormalsFromHeights, SlopesTiltAwayFromRisingGroundAndWrapAtTheEdges) {
  const std::uint32_t size = 4;
  std::vector<float> flat(16, 0.3f);
  for (const glm::vec3& n : normals_from_heights(flat, size, 2.0f)) EXPECT_EQ(n, glm::vec3(0.5f, 0.5f, 1.0f));
  // Height rising with x by 1 per pixel: central difference 2 inside, -6 + ... at the wrap.
  std::vector<float> ramp(16);
  for (std::uint32_t i = 0; i < 16; ++i) ramp[i] = static_cast<float>(i % size);
  const auto n = normals_from_heights(ramp, size, 0.5f);
  // Pixel 1 has h(2) - h(0) = 2, times strength 0.5 gives a slope of 1. The normal (-0.707, 0,
  // 0.707) is packed as (0.146, 0.5, 0.854).
  const glm::vec3 inside = glm::normalize(glm::vec3(-0.5f * 2.0f, 0.0f, 1.0f)) * 0.5f + 0.5f;
  EXPECT_NEAR(glm::distance(n[1], inside), 0.0f, 1e-6f);
  // Column 0 sees column 3 on its left: h(1) - h(3) = -2.
  const glm::vec3 wrapped = glm::normalize(glm::vec3(-0.5f * -2.0f, 0.0f, 1.0f)) * 0.5f + 0.5f;
  // Index 4 is column 0 of the second row; there the normal tilts the other way, packed as (0.854,
  // 0.5, 0.854).
  EXPECT_NEAR(glm::distance(n[4], wrapped), 0.0f, 1e-6f);
}

}  // namespace
