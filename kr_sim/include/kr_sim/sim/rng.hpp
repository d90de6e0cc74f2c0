#pragma once
// The battle's only source of randomness: a 64-bit xorshift generator seeded by the level.
#include <cstddef>
#include <cstdint>

namespace kr_sim::sim {

struct SimRng {
  static std::uint64_t seed(std::size_t level_index);
  // Advances the state and returns a float in [0, 1) from its top 24 bits.
  static float next(std::uint64_t& state);
  // One of n items (n > 0) by the next value.
  static std::size_t pick(std::uint64_t& state, std::size_t n);
};

}  // namespace kr_sim::sim
