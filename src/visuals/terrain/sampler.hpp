#pragma once
// The whole look of the ground at one world point, as the terrain bake paints it.
#include <cstdint>
#include <string_view>

#include "visuals/mod/palette.hpp"
#include "visuals/terrain/scatter.hpp"
#include "visuals/terrain/shape.hpp"

namespace kestrune::visuals::terrain {

// Per level: which stages of the sampler act and the road's style.
struct SurfaceStyle {
  bool grassy = false;  // flowers
  bool lava = false;    // lava crust and glowing blocked cells
  bool sunken = false;  // flooded flagstones instead of earth patches
  std::uint8_t ground_style = 0;
};

// The style of a theme id (compared exactly) and its palette.
SurfaceStyle surface_style(std::string_view theme, const ThemePalette& palette);

// Ground, earth patches or flagstones, flowers, road, hill rock and blocked-cell surfaces in that
// order, each blended over the earlier. Pure; allocates nothing.
TerrainSample sample_terrain(const TerrainShape& shape, float x, float z, const ThemePalette& palette,
                             const SurfaceStyle& style);

}  // namespace kestrune::visuals::terrain
