/*
 * Checks the ring of hills around a level in three stages: its radii, its style per theme and the
 * mesh built from both. The radii and style are tested first because the mesh tests take them as
 * given. Expected values hold for a shape with half sizes 20 and 12.
 */
#include "visuals/environment/hills.hpp"

#include <gtest/gtest.h>

namespace kestrune::visuals::environment {
namespace {

terrain::TerrainShape shape_of(float half_width, float half_depth) {
  terrain::TerrainShape shape;
  shape.half_width = half_width;
  shape.half_depth = half_depth;
  return shape;
}

TEST(DistantHills, RadiiWithAndWithoutALiquid) {
  // With a liquid the slope starts 32 beyond the far edge (29 + 32 = 61), without one only 10
  // (39).
  const HillRadii wet = hill_radii(shape_of(20, 12), true);
  EXPECT_EQ(wet.far_edge, 29.0f);
  EXPECT_EQ(wet.rise, 61.0f);
  EXPECT_EQ(wet.outer, 151.0f);
  EXPECT_EQ(wet.inner, 20.0f);
  EXPECT_EQ(hill_radii(shape_of(20, 12), false).rise, 39.0f);
}

TEST(DistantHills, StylesPerTheme) {
  EXPECT_FALSE(hill_style("sky"));
  EXPECT_EQ(hill_style("frost")->snow_line, 0.4f);
  EXPECT_EQ(hill_style("canyon")->height, 9.0f);
  EXPECT_EQ(hill_style("Sky")->height, 13.0f) << "ids compared exactly";
  EXPECT_EQ(hill_style("storm")->ridge_weight, 0.95f);
}

TEST(DistantHills, TheRingMeshSkirtAndOuterFade) {
  const terrain::TerrainShape shape = shape_of(20, 12);
  const ThemePalette palette = theme_palette("swamp");
  const auto mesh = distant_hills_mesh(shape, palette, *hill_style("swamp"));
  // 9061 is 41 rings of 221 vertices; 40 × 220 quads of 6 indices make 52800.
  EXPECT_EQ(mesh.positions.size(), 9061u);
  EXPECT_EQ(mesh.indices.size(), 52800u);
  EXPECT_EQ(mesh.colors.size(), 9061u);
  EXPECT_EQ(mesh.normals.size(), 9061u);
  EXPECT_EQ(mesh.validate(), std::nullopt);
  const HillRadii radii = hill_radii(shape, true);
  for (std::size_t v = 0; v < mesh.positions.size(); ++v) {
    const glm::vec3 p = mesh.positions[v];
    // Inside the rise radius the ring must stay a low skirt, within 0.3 of -2.5.
    if (std::hypot(p.x, p.z) < radii.rise - 1e-3f) {
      ASSERT_GE(p.y, -2.8f - 1e-4f);
      ASSERT_LE(p.y, -2.2f + 1e-4f);
    }
  }
  EXPECT_NEAR(std::hypot(mesh.positions[0].x, mesh.positions[0].z), 20.0f, 1e-3f);
  // Index 40 * 221 is the first vertex of the last ring, so it lies on the outer radius.
  EXPECT_NEAR(std::hypot(mesh.positions[40 * 221].x, mesh.positions[40 * 221].z), 151.0f, 1e-2f);
}

TEST(DistantHills, SnowOnlyWhereTheSnowLineIsReached) {
  const glm::vec4 snow{0.86f, 0.9f, 0.95f, 1.0f};
  auto whitest = [&](const char* theme) {
    const auto mesh = distant_hills_mesh(shape_of(20, 12), theme_palette(theme), *hill_style(theme));
    // Starts above any real colour distance, so the first vertex replaces it.
    float best = 1e9f;
    for (const glm::vec4& c : mesh.colors) {
      // Haze mixes in the sky: compare before it only by how close to the snow colour it is.
      best = std::min(best, glm::length(glm::vec3(c) - glm::vec3(snow)));
    }
    return best;
  };
  EXPECT_LT(whitest("frost"), 0.12f);
  // A snow line of 2 is never reached: no vertex is near snow white on a dark theme.
  EXPECT_GT(whitest("hell"), 0.3f);
}

}  // namespace
}  // namespace kestrune::visuals::environment
