#include "visuals/mod/wyrand.hpp"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using kestrune::visuals::Wyrand;

TEST(Wyrand, DrawsMatchTheReferenceArithmetic) {
  // Computed independently with arbitrary-precision integers.
  struct Case {
    std::uint64_t seed;
    std::uint64_t draws[3];
  };
  const Case cases[] = {
      {42, {0xca71d87c76983989ull, 0x7e5ba61552085fc6ull, 0xcdf101e3bab88b9full}},
      {0, {0x9a45cd888d59f0d6ull, 0, 0}},
  };
  for (const Case& c : cases) {
    Wyrand rng{c.seed};
    EXPECT_EQ(rng.next_u64(), c.draws[0]) << c.seed;
    if (c.draws[1] == 0) continue;
    EXPECT_EQ(rng.next_u64(), c.draws[1]) << c.seed;
    EXPECT_EQ(rng.next_u64(), c.draws[2]) << c.seed;
  }
}

TEST(Wyrand, UnitFloatDrawsAgainWhenItRoundsUpToOne) {
  // From this state the first draw is 0xffffffd9ae490e57, whose top 63 bits round to 2^63.
  Wyrand rng{2912851};
  EXPECT_NEAR(rng.next_f32(), 0.717353165f, 1e-7f);
  EXPECT_EQ(rng.state, 2912851ull + 2 * 0x2d358dccaa6c78a5ull);
}

TEST(Wyrand, UnitFloatIsTheTopBitsScaled) {
  Wyrand a{42};
  Wyrand b{42};
  const float f = a.next_f32();
  EXPECT_EQ(f, static_cast<float>(b.next_u64() >> 1) * 0x1p-63f);
  EXPECT_LT(f, 1.0f);
  EXPECT_GE(f, 0.0f);
}

TEST(Wyrand, UniformIndexRejectsTheBiasedLowProducts) {
  // n = 2^63 + 1 rejects about half of all draws; from state 1 the first three are rejected.
  Wyrand rng{1};
  EXPECT_EQ(rng.below((1ull << 63) + 1), 0x63b1ef3b26b7f0d8ull);
  Wyrand small{42};
  const std::uint64_t expected[] = {7, 4, 8, 0, 5};
  for (std::uint64_t e : expected) EXPECT_EQ(small.below(10), e);
}

TEST(Wyrand, UniformIndexBelowOneIsAlwaysZero) {
  Wyrand rng{7};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(rng.below(1), 0u);
}

}  // namespace
