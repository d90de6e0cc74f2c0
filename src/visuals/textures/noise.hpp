#pragma once
// Tileable lattice value noise on 32-bit wrapping integer hashes: the one noise every procedural
// surface draws on. Deterministic on every machine.
#include <cstdint>

namespace kestrune::visuals::textures {

// The random value in 0..1 of lattice point (ix, iy) for a seed.
float lattice_value(std::int32_t ix, std::int32_t iy, std::uint32_t seed);

// Smooth value noise in 0..1 that repeats every `period` units in x and y. A period of 0 is a
// programming error and stops the program.
float value_noise(float x, float y, std::uint32_t period, std::uint32_t seed);

}  // namespace kestrune::visuals::textures
