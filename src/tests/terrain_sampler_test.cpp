/*
 * Checks how sample_terrain combines ground, road, blocked cells and flowers into colour, relief
 * and glow. The tests build a shape from a small fixed grid and a theme's blocked relief, then
 * sample it with that theme's palette and style. Most of them sample twice with one thing changed,
 * such as a missing road or a cleared flag, so the difference shows what that thing contributes.
 * Others rebuild the expected value from road_surface, mask_distance or scatter_discs, whose
 * arguments must therefore match the sampler's own.
 */
#include "visuals/terrain/sampler.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "map/map_grid.hpp"
#include "visuals/terrain/road_surface.hpp"
#include "visuals/terrain/surface_noise.hpp"

namespace kestrune::visuals::terrain {
namespace {

// 12 x 10 cells of 2 units: a road three rows wide (rows 3 to 5) and a 3 x 3 blocked block
// (columns 7 to 9, rows 7 to 9). Cell coordinate (cx, cz) is world (2 cx - 12, 2 cz - 10).
map::MapGrid fixture_grid(bool with_road = true, bool with_blocked = true) {
  map::MapGrid grid;
  grid.width = 12;
  grid.depth = 10;
  grid.cell_size = 2.0f;
  // The outer index is the column (x) and the inner one the row (z), so there are 12 vectors of 10
  // cells.
  grid.cells.assign(12, std::vector<std::uint8_t>(10, 0));
  // Rows 3 to 5 cover world z from 2 x 3 - 10 = -4 to 2 x 6 - 10 = 2, over the whole width.
  if (with_road)
    for (auto& column : grid.cells) column[3] = column[4] = column[5] = 1;
  // The block covers world x from 2 to 8 and z from 4 to 10, so it touches the map's far edge in
  // z.
  if (with_blocked)
    for (std::size_t x = 7; x <= 9; ++x)
      for (std::size_t z = 7; z <= 9; ++z) grid.cells[x][z] = 4;
  // The path runs along z = -1, the middle of the road. It stays when with_road is false, so the
  // two variants differ in their cells alone.
  grid.paths = {{{-11.0f, 0.3f, -1.0f}, {11.0f, 0.3f, -1.0f}}};
  return grid;
}

TerrainShape shape_of(std::string_view theme, bool with_road = true, bool with_blocked = true) {
  return build_terrain_shape(fixture_grid(with_road, with_blocked), theme_palette(theme).blocked_relief);
}

// Open play ground: cell rows 0 to 2 of columns 0 to 6.
template <class F>
void each_open_point(F&& f) {
  // The limits stay 0.1 inside the area, since the road begins at z = -4 and the uneven steps must
  // not reach it.
  for (float x = -11.9f; x < 1.9f; x += 0.173f)
    for (float z = -9.9f; z < -4.1f; z += 0.191f) f(x, z);
}

bool same(const TerrainSample& a, const TerrainSample& b) {
  // Exact comparison is intended: a tiny influence leaking in from a road or a blocked cell should
  // count as a difference.
  return a.color == b.color && a.relief == b.relief && a.glow == b.glow;
}

TEST(SurfaceStyle, FlagsAndRoadStylePerTheme) {
  struct Case {
    const char* theme;
    std::uint8_t ground_style;
    bool grassy, sunken, lava;
  } cases[] = {
      {"sky", 2, true, false, false},      {"hell", 2, false, false, true},
      {"void", 2, false, false, false},    {"swamp", 4, false, false, false},
      {"ruins", 5, false, false, false},   {"sunken", 2, false, true, false},
      {"verdant", 0, true, false, false},  {"graveyard", 5, false, false, false},
      {"frost", 3, false, false, false},   {"storm", 2, false, false, false},
      {"volcano", 2, false, false, false}, {"crystal", 2, false, false, false},
      {"desert", 1, false, false, false},  {"canyon", 6, false, false, false},
      {"Verdant", 0, false, false, false}, {"", 0, false, false, false},
  };
  // The flags cannot be derived from the ground style: sky, hell and sunken all have style 2 but
  // different flags. Names are case-sensitive, so "Verdant" gets style 0 without grass, just like
  // the empty name.
  for (const Case& c : cases) {
    const SurfaceStyle s = surface_style(c.theme, theme_palette(c.theme));
    EXPECT_EQ(s.ground_style, c.ground_style) << c.theme;
    EXPECT_EQ(s.grassy, c.grassy) << c.theme;
    EXPECT_EQ(s.sunken, c.sunken) << c.theme;
    EXPECT_EQ(s.lava, c.lava) << c.theme;
  }
}

TEST(SampleTerrain, OpenGroundIgnoresRoadsAndBlockedCellsAndNeverGlows) {
  for (const char* theme : {"desert", "hell", "canyon", "sunken"}) {
    const ThemePalette palette = theme_palette(theme);
    SurfaceStyle style = surface_style(theme, palette);
    style.grassy = false;
    // The bare shape has neither road nor blocked cells, so equal samples prove that these do not
    // reach into the open ground.
    const TerrainShape full = shape_of(theme), bare = shape_of(theme, false, false);
    each_open_point([&](float x, float z) {
      const TerrainSample a = sample_terrain(full, x, z, palette, style);
      ASSERT_TRUE(same(a, sample_terrain(bare, x, z, palette, style))) << theme << " " << x << "," << z;
      ASSERT_EQ(a.glow, 0.0f);
    });
  }
}

TEST(SampleTerrain, DeepInsideTheRoadTheRoadSurfaceReplacesTheGround) {
  for (const char* theme : {"verdant", "hell", "frost", "ruins"}) {
    const ThemePalette palette = theme_palette(theme);
    const SurfaceStyle style = surface_style(theme, palette);
    const TerrainShape shape = shape_of(theme);
    // Row 4 is 0.5 to 1.5 cells inside the road: md >= 0.3 everywhere on it.
    for (float x = -11.0f; x < 11.0f; x += 0.31f) {
      for (float z = -1.9f; z < -0.1f; z += 0.29f) {
        const TerrainSample s = sample_terrain(shape, x, z, palette, style);
        // mask_distance takes cell coordinates: world (-11, -1) becomes ((-11 + 12) / 2, (-1 + 10)
        // / 2) = (0.5, 4.5).
        const float md = mask_distance(shape, (x + 12.0f) / 2.0f, (z + 10.0f) / 2.0f);
        // The third argument must be the one the sampler derives from the mask: a distance of 0.3
        // gives 0.6, and from 0.5 on it stays at 1.
        const TerrainSample road = road_surface(x, z, sat(2.0f * md), palette, style.ground_style);
        ASSERT_NEAR(s.color.r, road.color.r, 1e-5f) << theme;
        ASSERT_NEAR(s.relief, road.relief, 1e-5f) << theme;
        ASSERT_NEAR(s.glow, road.glow, 1e-6f) << theme;
      }
    }
  }
}

TEST(SampleTerrain, GlowStaysWithinItsRangeAndOnRoadsAndBlockedCells) {
  for (const char* theme : {"hell", "void", "sunken", "canyon"}) {
    const ThemePalette palette = theme_palette(theme);
    const SurfaceStyle style = surface_style(theme, palette);
    const TerrainShape shape = shape_of(theme);
    // The map ends at x = 12 and z = 10 on either side, so the loops also sample 8 units beyond
    // each edge.
    for (float x = -20.0f; x < 20.0f; x += 0.21f) {
      for (float z = -18.0f; z < 18.0f; z += 0.23f) {
        const float glow = sample_terrain(shape, x, z, palette, style).glow;
        ASSERT_GE(glow, 0.0f);
        ASSERT_LE(glow, 1.0f);
        if (glow > 0.0f) {
          const bool on_road = mask_distance(shape, (x + 12.0f) / 2.0f, (z + 10.0f) / 2.0f) > 0.0f;
          // The chasm's surface reaches 0.35 beyond the blocked cells.
          bool near_blocked = false;
          // Nine probes around the point look for a blocked cell within that reach. Unlike
          // mask_distance, blocked_depth takes world coordinates, so the offsets are in world
          // units.
          for (float d : {0.0f, 0.35f, -0.35f})
            for (float e : {0.0f, 0.35f, -0.35f}) near_blocked |= blocked_depth(shape, x + d, z + e) > 0.0f;
          ASSERT_TRUE(on_road || near_blocked) << theme << " " << x << "," << z;
        }
      }
    }
  }
}

TEST(SampleTerrain, AFlowerRaisesTheReliefOverItsWholeDisc) {
  const ThemePalette palette = theme_palette("verdant");
  SurfaceStyle grassy = surface_style("verdant", palette);
  SurfaceStyle plain = grassy;
  // Only the flag differs between the two styles, so subtracting their reliefs leaves what the
  // flowers add.
  plain.grassy = false;
  const TerrainShape shape = shape_of("verdant");
  int flowers = 0;
  each_open_point([&](float x, float z) {
    const TerrainSample with = sample_terrain(shape, x, z, palette, grassy);
    const TerrainSample without = sample_terrain(shape, x, z, palette, plain);
    // These are the sampler's own flower arguments: cell 0.55, density 0.05, radii 0.035 to 0.06
    // and seed 7. If they change there, they must change here and in the strip below.
    const bool disc = scatter_discs(x, z, 0.55f, 0.05f, 0.035f, 0.06f, 7).hit;
    ASSERT_NEAR(with.relief - without.relief, disc ? 0.3f : 0.0f, 1e-5f);
    flowers += disc;
  });
  // Fine steps over a strip of flowers, so some points fall into discs.
  for (float x = -11.0f; x < -5.0f; x += 0.005f) {
    // The smallest flower is 0.07 across and the coarse grid can step over it; steps of 0.005
    // cannot miss one that the line crosses near its middle.
    const float z = -8.0f;
    const bool disc = scatter_discs(x, z, 0.55f, 0.05f, 0.035f, 0.06f, 7).hit;
    const float rise = sample_terrain(shape, x, z, palette, grassy).relief -
                       sample_terrain(shape, x, z, palette, plain).relief;
    ASSERT_NEAR(rise, disc ? 0.3f : 0.0f, 1e-5f);
    flowers += disc;
  }
  EXPECT_GT(flowers, 0);
}

TEST(SampleTerrain, FlatThemesLeaveBlockedCellsAlone) {
  const ThemePalette palette = theme_palette("desert");
  const SurfaceStyle style = surface_style("desert", palette);
  // Both shapes keep the road, so the blocked cells are the only difference. The sampled area also
  // includes a margin around the block.
  const TerrainShape with = shape_of("desert"), without = shape_of("desert", true, false);
  for (float x = 1.0f; x < 10.0f; x += 0.17f)
    for (float z = 2.0f; z < 10.0f; z += 0.19f)
      ASSERT_TRUE(
          same(sample_terrain(with, x, z, palette, style), sample_terrain(without, x, z, palette, style)));
}

TEST(SampleTerrain, FlagstonesOnlyOnSunkenEarthPatchesOnlyElsewhere) {
  // The dirt colour reaches open ground only through the earth patches.
  auto dirt_matters = [](const char* theme) {
    ThemePalette a = theme_palette(theme);
    ThemePalette b = a;
    // Magenta stands apart from the original colour, so each point where dirt contributes changes
    // and is counted.
    b.dirt_color = engine::render::Color::linear(1.0f, 0.0f, 1.0f);
    SurfaceStyle style = surface_style(theme, a);
    style.grassy = false;
    const TerrainShape shape = shape_of(theme);
    int differ = 0;
    each_open_point([&](float x, float z) {
      differ += sample_terrain(shape, x, z, a, style).color != sample_terrain(shape, x, z, b, style).color;
    });
    return differ;
  };
  EXPECT_EQ(dirt_matters("sunken"), 0);
  EXPECT_GT(dirt_matters("ruins"), 0);
  // Slabs: the sunken ground differs from the same palette without flagstones.
  const ThemePalette sunken = theme_palette("sunken");
  SurfaceStyle slabs = surface_style("sunken", sunken);
  SurfaceStyle earth = slabs;
  earth.sunken = false;
  const TerrainShape shape = shape_of("sunken");
  int differ = 0;
  each_open_point([&](float x, float z) {
    differ += sample_terrain(shape, x, z, sunken, slabs).relief !=
              sample_terrain(shape, x, z, sunken, earth).relief;
  });
  // The grid has about 80 x 31 = 2480 points, so roughly 4 % of them must differ.
  EXPECT_GT(differ, 100);
}

TEST(SampleTerrain, ChasmsAndLavaCrustPaintTheBlockedCells) {
  // Centre of the blocked block: fully sunk.
  const float x = 2.0f * 8.5f - 12.0f, z = 2.0f * 8.5f - 10.0f;
  const ThemePalette hell = theme_palette("hell");
  // The point is world (5, 7), 3 units from each side of the block, so its edges do not blur the
  // result.
  const TerrainSample crust = sample_terrain(shape_of("hell"), x, z, hell, surface_style("hell", hell));
  EXPECT_LT(crust.color.r, 0.1f) << "dark crust";
  EXPECT_GT(crust.glow, 0.4f);
  const ThemePalette canyon = theme_palette("canyon");
  const TerrainSample wall =
      sample_terrain(shape_of("canyon"), x, z, canyon, surface_style("canyon", canyon));
  EXPECT_EQ(wall.glow, 0.0f) << "chasms glow only with lava";
  EXPECT_GT(wall.color.r, wall.color.b) << "rock-coloured";
}

}  // namespace
}  // namespace kestrune::visuals::terrain
