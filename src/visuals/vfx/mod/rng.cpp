/*
 * Supplies the random numbers of the effects. Each draw advances the caller's state, so the order
 * of draws decides the values.
 */
#include "visuals/vfx/mod/rng.hpp"

#include <cmath>

namespace kestrune::visuals::vfx {

std::uint64_t wyrand(std::uint64_t& state) {
  state += 0x2d358dccaa6c78a5ull;
  __extension__ using u128 = unsigned __int128;
  const u128 product = static_cast<u128>(state) * static_cast<u128>(state ^ 0x8bb84b93962eacc9ull);
  // Folding the high half of the 128-bit product into the low half lets both shape the output.
  return static_cast<std::uint64_t>(product >> 64) ^ static_cast<std::uint64_t>(product);
}

float next_random(std::uint64_t& state) {
  for (;;) {
    // 63 bits rounded to f32 can reach 1.0; such draws are retried.
    const float value = static_cast<float>(wyrand(state) >> 1) * 0x1p-63f;
    if (value < 1.0f) return value;
  }
}

glm::vec3 random_direction(std::uint64_t& state) {
  for (;;) {
    const float x = 2.0f * next_random(state) - 1.0f;
    const float y = 2.0f * next_random(state) - 1.0f;
    const float z = 2.0f * next_random(state) - 1.0f;
    const float length_sq = x * x + y * y + z * z;
    // Keeping only points inside the ball avoids favouring the cube's corners; the lower bound
    // keeps the division away from zero.
    if (length_sq > 1e-4f && length_sq <= 1.0f) {
      const float length = std::sqrt(length_sq);
      return {x / length, y / length, z / length};
    }
  }
}

}  // namespace kestrune::visuals::vfx
