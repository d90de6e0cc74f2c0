#pragma once
// The per-pixel patterns of the painted textures: noise and simple shapes over the unit square,
// each a colour authored in sRGB terms and, for relief, a height.
#include "visuals/textures/row_noise.hpp"

#include <glm/vec3.hpp>

#include <cstdint>
#include <span>

namespace kestrune::visuals::textures {

enum class Pattern : std::uint8_t {
  Marble,
  SoftBumps,
  DarkStone,
  Lava,
  Banded,
  Banner,
  RidgedVeins,
  Vortex,
  Runes,
  Frost,
  // Stand-ins of the photo texture sets.
  RoofTiles,
  WoodGrain,
  CrackedWall,
  WeatheredPlanks,
  Bricks,
};

struct PatternSample {
  glm::vec3 color{0.0f};
  float height = 0.0f;
};

// The fractal sum of `octaves` tileable noise layers from `scale` up, each doubling scale and
// period, halving its weight and adding 101 to the seed; in 0..1.
float texture_fbm(float u, float v, std::uint32_t scale, std::uint32_t octaves, std::uint32_t seed);

// The pattern at (u, v) in 0..1 (u = column / size, v = row / size, row 0 at the top).
// `cloth` is the sRGB colour of the banner and ignored by the other patterns.
PatternSample sample_pattern(Pattern pattern, float u, float v, glm::vec3 cloth = glm::vec3(1.0f));
// Row y of the texture `noise` was made for, bit for bit as sample_pattern at each pixel's u and
// v; `colors` and `heights` hold one row.
void sample_pattern_row(Pattern pattern, glm::vec3 cloth, std::uint32_t y, RowNoise& noise,
                        std::span<glm::vec3> colors, std::span<float> heights);

}  // namespace kestrune::visuals::textures
