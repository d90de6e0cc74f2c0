/*
 * Checks road_surface on its own, without a map: which styles glow, where grass shows on a dirt
 * track, that colours may exceed 1, and that equal arguments give equal results. The tests share
 * one grid of points and mostly compare two calls that differ in a single input. This traces an
 * effect to its cause without repeating the surface formula here.
 */
#include "visuals/terrain/road_surface.hpp"
#include "visuals/terrain/surface_noise.hpp"

#include <gtest/gtest.h>

namespace kestrune::visuals::terrain {
namespace {

template <class F>
void each_point(F&& f) {
  // The uneven steps land at changing offsets within the pattern's cells, on both sides of zero.
  // They give about 163 x 98, or 16,000, points.
  for (float x = -3.0f; x < 3.0f; x += 0.037f)
    for (float z = -2.0f; z < 2.0f; z += 0.041f) f(x, z);
}

TEST(RoadSurface, OnlyPavingGlows) {
  const ThemePalette palette = theme_palette("hell");
  for (std::uint8_t style = 0; style <= 6; ++style) {
    float brightest = 0.0f;
    each_point([&](float x, float z) {
      for (float c : {0.0f, 0.5f, 1.0f}) {
        const float glow = road_surface(x, z, c, palette, style).glow;
        ASSERT_GE(glow, 0.0f);
        ASSERT_LE(glow, 1.0f);
        brightest = std::max(brightest, glow);
      }
    });
    // Style 2 must glow visibly somewhere on the grid; the other six styles must give exactly
    // zero, not just a faint rest.
    if (style == 2) {
      EXPECT_GT(brightest, 0.2f);
    } else {
      EXPECT_EQ(brightest, 0.0f) << int(style);
    }
  }
}

TEST(RoadSurface, TheDirtTrackGrowsGrassOnlyDeepInsideTheRoad) {
  // Grass is the only use of the dark ground colour on a dirt track.
  ThemePalette green = theme_palette("verdant");
  ThemePalette red = green;
  // The two palettes differ in this one colour, so any difference in the result comes from it.
  red.ground_dark_color = engine::render::Color::linear(1.0f, 0.0f, 0.0f);
  int grassy = 0;
  each_point([&](float x, float z) {
    for (float c : {0.0f, 0.4f, 0.8f}) {
      ASSERT_EQ(road_surface(x, z, c, green, 0).color, road_surface(x, z, c, red, 0).color) << c;
    }
    grassy += road_surface(x, z, 1.0f, green, 0).color != road_surface(x, z, 1.0f, red, 0).color;
  });
  EXPECT_GT(grassy, 0);
}

TEST(RoadSurface, ColoursAreNotClamped) {
  // Bright palette colours times the styles' factors up to 1.55 go past 1.
  ThemePalette bright = theme_palette("frost");
  // White makes each channel 1, so a style factor above 1 shows directly in the result.
  bright.dirt_color = bright.ground_patch_color = bright.rock_color = engine::render::Color::white();
  float brightest = 0.0f;
  each_point([&](float x, float z) {
    for (std::uint8_t style : {2, 3, 6}) {
      const glm::vec3 c = road_surface(x, z, 1.0f, bright, style).color;
      brightest = std::max({brightest, c.r, c.g, c.b});
    }
  });
  EXPECT_GT(brightest, 1.0f);
}

TEST(RoadSurface, IsAPureFunctionOfItsArguments) {
  const ThemePalette palette = theme_palette("swamp");
  each_point([&](float x, float z) {
    const TerrainSample a = road_surface(x, z, 0.7f, palette, 4);
    const TerrainSample b = road_surface(x, z, 0.7f, palette, 4);
    ASSERT_EQ(a.color, b.color);
    ASSERT_EQ(a.relief, b.relief);
  });
}

}  // namespace
}  // namespace kestrune::visuals::terrain
