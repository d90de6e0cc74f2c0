/*
 * Runs the blocked-cell decoration pass on the small fixture level and checks the pieces it leaves
 * behind. Each test calls dress(), which builds the shape and palette for a theme and returns a
 * finished Run. Positions are judged by their distance to the nearest blocked-cell centre, with
 * limits written as a fraction of a cell times the cell size of 2. The themes fall into groups
 * with different rules: solid ground, pools, sky, and themes that get nothing.
 */
#include "visuals/decor/blocked_cells.hpp"

#include "decor_fixture.hpp"

#include "visuals/terrain/height.hpp"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <cmath>

namespace {

using namespace decor_fixture;
using kestrune::visuals::decor::spawn_blocked_cell_decor;

// The lambda captures locals by reference, which works because Run calls the pass inside its
// constructor. Keep the returned Run alive while using its pieces, as they point into its material
// store.
std::unique_ptr<Run> dress(const std::string& theme, std::uint64_t level = 1,
                           const kestrune::map::MapGrid& grid = small_grid()) {
  const auto shape = shape_for(theme, grid);
  const auto palette = kestrune::visuals::theme_palette(theme);
  return std::make_unique<Run>([&](auto& commands, auto& meshes, auto& materials) {
    spawn_blocked_cell_decor(commands, meshes, materials, shape, palette, theme, level);
  });
}

// The nearest blocked-cell centre of the small grid.
glm::vec2 nearest_centre(glm::vec3 at) {
  const auto shape = shape_for("");
  // Starts far outside the map, so the first centre replaces it. On a tie the earlier centre
  // stays.
  glm::vec2 best{1e9f};
  for (const glm::vec3& c : kestrune::visuals::terrain::mask_cell_points(shape)) {
    if (glm::length(glm::vec2(c.x, c.z) - glm::vec2(at.x, at.z)) < glm::length(best - glm::vec2(at.x, at.z))) {
      best = {c.x, c.z};
    }
  }
  return best;
}

TEST(BlockedCellDecor, PiecesAlwaysCastShadowsAndNeverSway) {
  for (const std::string theme : {"verdant", "graveyard", "ruins", "hell", "swamp", "frost"}) {
    const auto run = dress(theme);
    ASSERT_GT(run->pieces.size(), 6u) << theme;
    // The small grid has six blocked cells, so this allows three pieces per cell on average, 18 in
    // all.
    EXPECT_LE(run->pieces.size(), 3u * 6u);
    for (const Piece& p : run->pieces) {
      EXPECT_TRUE(p.casts_shadow);
      EXPECT_FALSE(p.nature);
      EXPECT_FALSE(p.wind.has_value());
      EXPECT_TRUE(p.map_tile);
      EXPECT_TRUE(p.prop_surface.has_value());
      EXPECT_FLOAT_EQ(p.material->perceptual_roughness, 0.9f);
      EXPECT_GE(p.scale.x, 0.8f);
      EXPECT_LT(p.scale.x, 1.2f);
    }
  }
}

TEST(BlockedCellDecor, OpenCellsOfStormAndCanyonStayEmpty) {
  for (const std::string theme : {"storm", "canyon"}) {
    const auto run = dress(theme);
    EXPECT_TRUE(run->pieces.empty()) << theme;
    // No mesh was stored either, so the pass does not build shapes it will not place.
    EXPECT_EQ(run->meshes_added, 0u) << theme;
  }
}

TEST(BlockedCellDecor, AMapWithoutBlockedCellsBuildsNothing) {
  auto grid = small_grid();
  for (auto& column : grid.cells) {
    for (auto& cell : column) {
      // The fixture marks blocked cells with 4 and open ones with 0. The grid is this test's own
      // copy, so other tests keep their blocked cells.
      if (cell == 4) cell = 0;
    }
  }
  for (const std::string theme : {"verdant", "sky", "swamp"}) {
    const auto run = dress(theme, 1, grid);
    EXPECT_TRUE(run->pieces.empty());
    EXPECT_EQ(run->meshes_added, 0u);
    EXPECT_EQ(run->materials.size(), 0u);
  }
}

TEST(BlockedCellDecor, PoolsFloatLilyPadsInTheMiddleAndStandTheRestOnTheRim) {
  for (const std::string theme : {"swamp", "sunken"}) {
    const auto run = dress(theme, 3);
    const auto shape = shape_for(theme);
    // The distances below belong to pools, so the test stops if the palette no longer gives these
    // themes that relief.
    ASSERT_EQ(shape.blocked_relief, 1u);
    std::size_t pads = 0, rim = 0;
    for (const Piece& p : run->pieces) {
      const float from_centre = glm::length(glm::vec2(p.at.x, p.at.z) - nearest_centre(p.at));
      // Prop surface 1 tells the lily pads from the pieces on the rim.
      if (p.prop_surface == std::optional<std::uint8_t>(1)) {
        ++pads;
        // Pads sit at one fixed height, whereas rim pieces follow the terrain and are sunk 0.04
        // into it.
        EXPECT_EQ(p.at.y, 0.09f);
        EXPECT_LE(from_centre, 0.32f * 2.0f + 1e-5f);
      } else {
        ++rim;
        // Rim pieces lie 0.672 to 0.84 units from the centre. Pads end at 0.64, so the two rings
        // do not overlap, and both stay within the cell's half width of 1.
        EXPECT_GE(from_centre, 0.336f * 2.0f - 1e-5f) << theme;
        EXPECT_LE(from_centre, 0.42f * 2.0f + 1e-5f) << theme;
        EXPECT_NEAR(p.at.y, kestrune::visuals::terrain::terrain_height(shape, p.at.x, p.at.z) - 0.04f, 1e-5f);
      }
    }
    EXPECT_GT(pads, 0u) << theme;
    EXPECT_GT(rim, 0u) << theme;
  }
}

TEST(BlockedCellDecor, SolidGroundKeepsPiecesNearTheCentre) {
  const auto run = dress("verdant", 2);
  for (const Piece& p : run->pieces) {
    EXPECT_LE(glm::length(glm::vec2(p.at.x, p.at.z) - nearest_centre(p.at)), 0.32f * 2.0f + 1e-5f);
    EXPECT_EQ(p.prop_surface, std::optional<std::uint8_t>(0));
  }
}

TEST(BlockedCellDecor, SkyHangsBobbingCloudsBelowItsHoles) {
  const auto run = dress("sky", 4);
  ASSERT_GT(run->pieces.size(), 0u);
  EXPECT_LE(run->pieces.size(), 6u);
  // The three meshes are shared by the clouds, so this number holds however many of the cells get
  // one.
  EXPECT_EQ(run->meshes_added, 3u);
  for (const Piece& p : run->pieces) {
    EXPECT_FALSE(p.casts_shadow);
    EXPECT_FALSE(p.prop_surface.has_value());
    EXPECT_GE(p.at.y, -2.8f - 1e-5f);
    EXPECT_LE(p.at.y, -1.6f + 1e-5f);
    const glm::vec2 centre = nearest_centre(p.at);
    // The offset is limited on each axis separately, a square and not a circle. At 0.6 it stays
    // below half a cell, so the nearest centre is still the cloud's own.
    EXPECT_LE(std::fabs(p.at.x - centre.x), 0.6f + 1e-5f);
    // The centre's second component holds the world z, as nearest_centre() packs x and z into a
    // vec2.
    EXPECT_LE(std::fabs(p.at.z - centre.y), 0.6f + 1e-5f);
    ASSERT_TRUE(p.bob.has_value());
    EXPECT_EQ(p.bob->base, p.at);
    EXPECT_EQ(p.bob->amplitude, 0.2f);
    EXPECT_GE(p.bob->frequency, 0.1f);
    EXPECT_LT(p.bob->frequency, 0.2f);
    EXPECT_EQ(p.material->alpha_mode, engine::render::AlphaMode::Blend);
    EXPECT_FLOAT_EQ(p.material->base_color.a, 0.9f);
  }
}

TEST(BlockedCellDecor, TheSameLevelAndMapGiveTheSamePieces) {
  for (const std::string theme : {"graveyard", "swamp", "sky"}) {
    const auto a = dress(theme, 7);
    const auto b = dress(theme, 7);
    // Sizes must agree before the pieces are compared by index, or the loop could read past the
    // end of the shorter list. The comparison also covers the order of the pieces.
    ASSERT_EQ(a->pieces.size(), b->pieces.size());
    for (std::size_t i = 0; i < a->pieces.size(); ++i) EXPECT_TRUE(same_placement(a->pieces[i], b->pieces[i]));
  }
}

}  // namespace
