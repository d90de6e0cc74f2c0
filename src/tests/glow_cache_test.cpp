/*
 * Checks that glow_material shares one material per colour and intensity, and that the material is
 * unlit with an emissive of linear colour times intensity.
 */
#include "visuals/mod/glow_cache.hpp"

#include <gtest/gtest.h>

namespace {

using engine::render::Color;
using engine::render::StandardMaterial;
using kestrune::visuals::glow_material;
using kestrune::visuals::GlowCache;

TEST(GlowMaterial, SharesOneMaterialPerSrgbByteColourAndIntensityBits) {
  GlowCache cache;
  engine::assets::Assets<StandardMaterial> materials;
  const auto a = glow_material(cache, materials, Color::srgb(1.0f, 0.5f, 0.0f), 4.0f);
  // On the 0 to 255 scale, green 0.5 and 0.501 are 127.5 and 127.8 and share a byte, while the
  // 0.52 used for d is 132.6 and does not.
  const auto b = glow_material(cache, materials, Color::srgb(1.0f, 0.501f, 0.0f), 4.0f);
  EXPECT_EQ(a, b);
  // This is two float steps above 4, so even the smallest differences in intensity get a material
  // of their own.
  const auto c = glow_material(cache, materials, Color::srgb(1.0f, 0.5f, 0.0f), 4.000001f);
  EXPECT_NE(a, c);
  const auto d = glow_material(cache, materials, Color::srgb(1.0f, 0.52f, 0.0f), 4.0f);
  EXPECT_NE(a, d);
  EXPECT_EQ(materials.size(), 3u);
  EXPECT_EQ(cache.materials.size(), 3u);
  // Out-of-range channels clamp into the same key as their bounds.
  EXPECT_EQ(
      glow_material(cache, materials, Color::linear(3.0f, Color::srgb(1.0f, 0.5f, 0.0f).g, -1.0f), 4.0f), a);
}

TEST(GlowMaterial, IsUnlitEmissiveAtTheIntensity) {
  GlowCache cache;
  engine::assets::Assets<StandardMaterial> materials;
  const Color orange = Color::srgb(1.0f, 0.5f, 0.0f, 1.0f);
  const StandardMaterial& m = *materials.get(glow_material(cache, materials, orange, 4.0f));
  EXPECT_EQ(m.base_color, orange);
  EXPECT_FLOAT_EQ(m.emissive.r, 4.0f);
  // sRGB 0.5 is about 0.214 in linear light, which gives roughly 0.856 at intensity 4. The alpha
  // of 1 is scaled in the same way.
  EXPECT_NEAR(m.emissive.g, 4.0f * 0.214f, 0.002f);
  EXPECT_EQ(m.emissive.b, 0.0f);
  EXPECT_FLOAT_EQ(m.emissive.a, 4.0f);
  EXPECT_FLOAT_EQ(m.perceptual_roughness, 0.1f);
  EXPECT_TRUE(m.unlit);
  EXPECT_TRUE(m.fog_enabled);
  StandardMaterial defaults;
  EXPECT_EQ(m.alpha_mode, defaults.alpha_mode);
  EXPECT_EQ(m.metallic, defaults.metallic);
}

}  // namespace
