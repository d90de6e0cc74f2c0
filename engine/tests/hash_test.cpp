#include "engine/hash.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <set>
#include <vector>

namespace {

using engine::hash_words;
using engine::Hasher;

std::uint64_t hash_of(const std::vector<std::uint64_t>& words) {
  Hasher h;
  for (std::uint64_t w : words) h.add(w);
  return h.value();
}

TEST(Hash, TheOrderOfTheWordsCounts) {
  const std::vector<std::vector<std::uint64_t>> cases = {
      {0, 1},
      {1, 2},
      {7, 7 << 8},
      {5, std::uint64_t{1} << 32},
      {0, ~std::uint64_t{0}},
      {3, 1, 2},
      {1, 0, 0},
  };
  for (const auto& words : cases) {
    std::vector<std::uint64_t> turned = words;
    for (std::size_t turn = 1; turn < words.size(); ++turn) {
      std::rotate(turned.begin(), turned.begin() + 1, turned.end());
      SCOPED_TRACE(::testing::PrintToString(words) + " against " + ::testing::PrintToString(turned));
      EXPECT_NE(hash_of(words), hash_of(turned));
    }
  }
  EXPECT_NE(hash_words(0), hash_words(0, 0)) << "a zero word still counts";
}

// Families of keys a table of ours meets: small numbers, numbers apart only in their high bits,
// pairs, handles (generation above index) and the bits of floats on a grid. Every key hashes
// apart from the others, and the low ten bits, which index a table of 1,024 slots, spread as
// random numbers would (1,024 random keys fill about 647 slots).
TEST(Hash, KeysOfOneFamilyNeitherCollideNorCrowdTheLowBits) {
  struct Family {
    const char* name;
    std::function<std::uint64_t(std::uint64_t)> hash;
  } families[] = {
      {"small numbers", [](std::uint64_t i) { return hash_words(i); }},
      {"high bits only", [](std::uint64_t i) { return hash_words(i << 40); }},
      {"pairs", [](std::uint64_t i) { return hash_words(i % 32, i / 32); }},
      {"pairs apart in the first", [](std::uint64_t i) { return hash_words(i << 20, std::uint64_t{9}); }},
      {"handles", [](std::uint64_t i) { return hash_words(((i % 4) << 32) | (i / 4), std::uint64_t{0}); }},
      {"float grid",
       [](std::uint64_t i) {
         const float x = static_cast<float>(i % 32) * 0.25f;
         const float z = static_cast<float>(i / 32) * 0.25f;
         return hash_words(std::bit_cast<std::uint32_t>(x), std::bit_cast<std::uint32_t>(0.5f),
                           std::bit_cast<std::uint32_t>(z));
       }},
  };
  constexpr std::uint64_t keys = 1024;
  for (const Family& family : families) {
    SCOPED_TRACE(family.name);
    std::set<std::uint64_t> hashes;
    std::set<std::uint64_t> slots;
    for (std::uint64_t i = 0; i < keys; ++i) {
      const std::uint64_t h = family.hash(i);
      hashes.insert(h);
      slots.insert(h & (keys - 1));
    }
    EXPECT_EQ(hashes.size(), keys);
    EXPECT_GT(slots.size(), 560u);
  }
}

}  // namespace
