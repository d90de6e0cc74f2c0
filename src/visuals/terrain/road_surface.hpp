#pragma once
// The theme's road surface at one point of the enemies' road.
#include <cstdint>

#include "visuals/mod/palette.hpp"
#include "visuals/terrain/scatter.hpp"

namespace kestrune::visuals::terrain {

// Road surfaces: 0 dirt track, 1 sand, 2 paving, 3 snow, 4 mud, 5 flagstones, 6 cracked clay.
// `road_depth` is 0 at the road's edge and 1 from half a cell inside. Only paving glows.
TerrainSample road_surface(float x, float z, float road_depth, const ThemePalette& palette,
                           std::uint8_t ground_style);

// The RGB of a palette colour (stored linear).
inline glm::vec3 rgb(const engine::render::Color& c) { return {c.r, c.g, c.b}; }

}  // namespace kestrune::visuals::terrain
