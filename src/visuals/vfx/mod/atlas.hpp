#pragma once
// The procedural sprite atlas: 5 x 5 cells of 256 x 256 pixels that every particle, sprite, beam
// and trail samples. Cells 0 to 19 hold shapes (soft dot, flare, streak, ring, smoke, flame,
// crystal, snowflake, rune, dust, pool, mote, splat, strip, tile frame, ground ring, target,
// leaf); 20 to 24 stay transparent. Deterministic: the same bytes on every run.
#include "engine/render/image.hpp"

#include <cstdint>
#include <vector>

namespace kestrune::visuals::vfx {

inline constexpr std::uint32_t atlas_size = 1280;
inline constexpr std::uint32_t atlas_cell_size = 256;
inline constexpr std::uint32_t atlas_drawn_cells = 20;

// Grey level and alpha of one pixel of a cell, each in 0..1 before clamping.
struct AtlasSample {
  float grey;
  float alpha;
};
// Column `px` and row `py` (0 to 255, row 0 at the top) of cell `cell`; cells from 20 on are
// transparent black.
AtlasSample atlas_sample(std::uint32_t cell, std::uint32_t px, std::uint32_t py);

// The whole atlas as RGBA8 rows from the top: every pixel (grey, grey, grey, alpha).
std::vector<std::uint8_t> sprite_atlas_pixels();

// The atlas image: sRGB colour, linear alpha, one level, linear filtering clamped at the edges,
// no copy kept in main memory once uploaded.
engine::render::Image sprite_atlas();

}  // namespace kestrune::visuals::vfx
