#pragma once

#include <cstdint>
#include <string_view>

namespace audiogen {

// SplitMix64: small and ours, so every build on every machine draws the same numbers.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : state_(seed) {}

  std::uint64_t next_u64() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform in [0, 1), 24 bits.
  float uniform() { return static_cast<float>(next_u64() >> 40) * (1.0f / 16777216.0f); }
  float range(float lo, float hi) { return lo + (hi - lo) * uniform(); }
  float bipolar() { return 2.0f * uniform() - 1.0f; }
  // Uniform integer in [0, n); n must be positive.
  int below(int n) { return static_cast<int>((next_u64() >> 33) % static_cast<std::uint64_t>(n)); }

 private:
  std::uint64_t state_;
};

// FNV-1a of a name mixed with a number: one stable seed per sound and variant.
constexpr std::uint64_t seed_of(std::string_view name, int number) {
  std::uint64_t h = 0xCBF29CE484222325ull;
  for (char c : name) {
    h ^= static_cast<unsigned char>(c);
    h *= 0x100000001B3ull;
  }
  h ^= static_cast<std::uint64_t>(number) + 0x9E37u;
  h *= 0x100000001B3ull;
  return h;
}

}  // namespace audiogen
