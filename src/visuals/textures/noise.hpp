#pragma once
// Tileable lattice value noise on 32-bit wrapping integer hashes: the one noise every procedural
// surface draws on. Deterministic on every machine.
#include <cstdint>

namespace kestrune::visuals::textures {

// The random value in 0..1 of lattice point (ix, iy) for a seed. Inline: the noise's hot path.
inline float lattice_value(std::int32_t ix, std::int32_t iy, std::uint32_t seed) {
  std::uint32_t h = (static_cast<std::uint32_t>(ix) * 374761393u) ^
                    (static_cast<std::uint32_t>(iy) * 668265263u) ^ (seed * 0x85EBCA77u);
  h ^= h >> 13;
  h *= 1274126177u;
  return static_cast<float>((h & 0xFFFFFFu) ^ (h >> 16)) / 16777215.0f;
}

// Smooth value noise in 0..1 that repeats every `period` units in x and y. A period of 0 is a
// programming error and stops the program.
float value_noise(float x, float y, std::uint32_t period, std::uint32_t seed);

}  // namespace kestrune::visuals::textures
