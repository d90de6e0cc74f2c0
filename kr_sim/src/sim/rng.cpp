/*
 * Draws repeatable pseudo-random numbers from a state the caller owns: seed derives it from the
 * level index, next advances it by xorshift, and pick scales a draw to an index.
 */
#include "kr_sim/sim/rng.hpp"

#include <algorithm>

#include "kr_sim/num.hpp"

namespace kr_sim::sim {

std::uint64_t SimRng::seed(std::size_t level_index) {
  constexpr std::uint64_t k = 0x2545F4914F6CDD1Dull;
  return (static_cast<std::uint64_t>(level_index) * k + k) ^ 0x9E3779B97F4A7C15ull;
}

float SimRng::next(std::uint64_t& state) {
  std::uint64_t x = state;
  x ^= x << 13;
  x ^= x >> 7;
  x ^= x << 17;
  state = x;
  // The top 24 bits fit a float exactly, which keeps the result below 1.
  return static_cast<float>(x >> 40) * (1.0f / 16777216.0f);
}

std::size_t SimRng::pick(std::uint64_t& state, std::size_t n) {
  const float v = next(state) * static_cast<float>(n);
  // Needs n of at least 1, as n - 1 would wrap at 0.
  return std::min<std::size_t>(f32_to_u64(v), n - 1);
}

}  // namespace kr_sim::sim
