#pragma once
// Hashing a short sequence of words, for the keys of our own tables and of std::unordered_map.
#include <bit>
#include <concepts>
#include <cstdint>

namespace engine {

// Every bit of the result depends on every bit of `x`, and distinct inputs give distinct
// results (the finaliser of SplitMix64), so the low bits alone can index a table.
constexpr std::uint64_t hash_mix(std::uint64_t x) {
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
  return x ^ (x >> 31);
}

// Folds words into a hash one at a time; the order of the words counts. Each word costs one
// multiply, and the mix that spreads them over every bit is paid once, in value().
class Hasher {
 public:
  constexpr Hasher& add(std::uint64_t word) {
    state_ = (std::rotl(state_, 23) ^ word) * 0x9e3779b97f4a7c15ull;
    return *this;
  }
  constexpr std::uint64_t value() const { return hash_mix(state_); }

 private:
  std::uint64_t state_ = 0x6a09e667f3bcc909ull;
};

// The hash of the words in the order given.
template <std::integral... Words>
constexpr std::uint64_t hash_words(Words... words) {
  Hasher h;
  (h.add(static_cast<std::uint64_t>(words)), ...);
  return h.value();
}

}  // namespace engine
