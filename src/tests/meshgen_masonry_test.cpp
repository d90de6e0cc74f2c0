/*
 * Pins down how stone walls and drums are built: the hash that varies the stones, their colours,
 * and the number and place of the stones around a core. Each builder puts the core first and the
 * stones after it, at 96 vertices a stone, so the tests find stones by counting vertices. The last
 * test feeds counts of zero and near the integer limit and expects sizes that stay bounded.
 */
#include "visuals/meshgen/masonry.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include <glm/geometric.hpp>

namespace {

using namespace kestrune::visuals::meshgen;
using engine::render::Color;

const Color sandstone = Color::linear(0.5f, 0.4f, 0.3f);

// The caller passes the core's size, because it differs by shape: 96 for a block, and dependent on
// the stone count for a drum. A remainder means that a stone is incomplete.
std::size_t stone_count(const MeshBuilder& m, std::size_t core_vertices) {
  EXPECT_EQ((m.vertex_count() - core_vertices) % 96, 0u);
  return (m.vertex_count() - core_vertices) / 96;
}

TEST(StoneHash, IsAFixedFunctionOfKeyAndSalt) {
  // Pinned: a change here reshuffles every wall in the game.
  EXPECT_EQ(stone_hash(0, 0), 0.0f);
  EXPECT_FLOAT_EQ(stone_hash(stone_key(0), 0), stone_hash(0x9E3779B9u, 0));
  const MasonrySalts salts = masonry_salts(1);
  EXPECT_EQ(salts.angle, 0x85EBCA6Bu);
  EXPECT_EQ(salts.brightness, 0x85EBCA6Bu - 0x568D7713u);
  // With seed 0 the base is 0, so the unsigned subtraction wraps round, which is well defined.
  EXPECT_EQ(masonry_salts(0).tint, 0u - 0x3A86539u);
  for (std::uint32_t k = 0; k < 1000; ++k) {
    const float h = stone_hash(stone_key(k), salts.tint);
    ASSERT_GE(h, 0.0f);
    ASSERT_LE(h, 1.0f);
  }
}

TEST(MasonryColour, BottomCoursesAreDarkerAndGreenerAndTheCoreIsDarkened) {
  const MasonrySalts salts = masonry_salts(7);
  for (std::uint32_t g = 0; g < 50; ++g) {
    const std::uint32_t key = stone_key(g);
    // Both colours use the same key, so the stone's own variation cancels in the ratio and the
    // effect of the course remains.
    const glm::vec4 bottom = stone_color(sandstone, key, salts, 0, 10);
    const glm::vec4 upper = stone_color(sandstone, key, salts, 5, 10);
    EXPECT_NEAR(bottom.r / upper.r, 0.78f, 1e-5f);
    EXPECT_NEAR(bottom.b / upper.b, 0.78f, 1e-5f);
    // Divides out the darkening of 0.78 shared by all channels, which leaves the extra green: from
    // none up to a tenth.
    const float green = bottom.g / upper.g / 0.78f;
    EXPECT_GE(green, 1.0f - 1e-6f);
    EXPECT_LE(green, 1.1f + 1e-6f);
    EXPECT_EQ(bottom.a, 1.0f);
  }
  const glm::vec4 grey = core_color(Color::linear(0.5f, 0.5f, 0.5f, 0.7f));
  EXPECT_NEAR(grey.r, 0.45f, 1e-6f);
  EXPECT_EQ(grey.a, 0.7f);
  // A grey of 0.5 falls by 0.05 to 0.45, so a grey of 0.05 lands on 0, and black stays there
  // instead of going negative.
  EXPECT_EQ(core_color(Color::linear(0.05f, 0.05f, 0.05f)), glm::vec4(0, 0, 0, 1));
  EXPECT_EQ(core_color(Color::black()), glm::vec4(0, 0, 0, 1));
}

TEST(MasonryBlock, ZeroCoursesGiveOnlyTheCoreInTheCoreColour) {
  MeshBuilder m(1.0f);
  masonry_block(m, {2, 1, 1}, {0, 0, 0}, 0, 0.5f, sandstone, 3);
  EXPECT_EQ(m.vertex_count(), 96u);
  // The builder is left in the core's colour, so whatever is added next without setting a colour
  // gets it too.
  EXPECT_EQ(m.color, core_color(sandstone));
  EXPECT_EQ(m.colors[0], core_color(sandstone));
}

TEST(MasonryBlock, LaysRunningBondAndDropsTheOverhangingStones) {
  struct Case {
    glm::vec3 size;
    std::uint32_t courses;
    float length;
    std::size_t stones;
  };
  const Case cases[] = {
      // Sides of 4 and 2 stones; the shifted course drops one per side: 12 + 8.
      {{2, 1, 1}, 2, 0.5f, 20},
      // Sides shorter than half a stone: one whole-side stone on even courses, none on odd.
      {{0.2f, 1, 0.2f}, 3, 1.0f, 8},
  };
  for (const Case& c : cases) {
    MeshBuilder m(1.0f);
    masonry_block(m, c.size, {1, 2, 3}, c.courses, c.length, sandstone, 11);
    EXPECT_EQ(stone_count(m, 96), c.stones);
  }
  // The one stone of a short side spans it: 0.965 of 0.2 wide, half its depth standing out.
  MeshBuilder m(1.0f);
  masonry_block(m, {0.2f, 1, 0.2f}, {0, 0, 0}, 1, 1.0f, sandstone, 11);
  glm::vec3 lo(1e9f), hi(-1e9f);
  // The first 96 vertices are the core, so this range is the first stone.
  for (std::size_t i = 96; i < 192; ++i) {
    lo = glm::min(lo, m.positions[i]);
    hi = glm::max(hi, m.positions[i]);
  }
  EXPECT_NEAR(hi.x - lo.x, 0.965f * 0.2f, 1e-5f);
  // Half the side, 0.1, plus the 0.045 by which the stone stands out of the wall.
  EXPECT_NEAR(hi.z, 0.1f + 0.045f, 1e-5f);
  // One course over a height of 1 is 1 high, and the stone fills 0.93 of it.
  EXPECT_NEAR(hi.y - lo.y, 0.93f, 1e-5f);
}

TEST(MasonryBlock, SameSeedSameStonesAndNeighbouringSeedsDiffer) {
  auto build = [](std::uint32_t seed) {
    MeshBuilder m(0.6f);
    masonry_block(m, {3, 2, 1.5f}, {0, 1, 0}, 5, 0.45f, sandstone, seed);
    return m;
  };
  const MeshBuilder a = build(42), b = build(42), c = build(43);
  EXPECT_EQ(a.positions, b.positions);
  EXPECT_EQ(a.colors, b.colors);
  // The seed changes how stones look, not how many there are; the loop below relies on equal
  // counts.
  ASSERT_EQ(a.vertex_count(), c.vertex_count());
  std::size_t differing = 0;
  // Looks at one vertex per stone, the first. More than nine in ten must differ, which leaves room
  // for a few chance matches.
  for (std::size_t i = 96; i < a.vertex_count(); i += 96) differing += a.colors[i] != c.colors[i];
  EXPECT_GT(differing, (a.vertex_count() - 96) / 96 * 9 / 10);
}

TEST(MasonryDrum, RingsTheCoreWithJitteredStonesOnTheRadius) {
  MeshBuilder m(1.0f);
  masonry_drum(m, 1.0f, 0.5f, 2.0f, 4, 10, 0.2f, sandstone, 5);
  // The core has two segments per stone, 20 here, which gives 2 * 21 = 42 vertices.
  const std::size_t core = 2 * (2 * 10 + 1);
  ASSERT_EQ(stone_count(m, core), 40u);
  EXPECT_NEAR(glm::length(glm::vec2(m.positions[0].x, m.positions[0].z)), 1.0f - 0.09f, 1e-6f);
  for (std::size_t s = 0; s < 40; ++s) {
    glm::vec3 centre(0.0f);
    // The mean of a stone's vertices stands for its centre. The tolerances below leave room for
    // the jitter.
    for (std::size_t i = 0; i < 96; ++i) centre += m.positions[core + 96 * s + i];
    centre /= 96.0f;
    EXPECT_NEAR(glm::length(glm::vec2(centre.x, centre.z)), 1.0f, 0.01f) << s;
    // Stones are laid course by course, ten at a time. Course 0 is centred at 0.5 + 0.25 = 0.75
    // and course 3 at 2.25.
    const std::size_t course = s / 10;
    EXPECT_NEAR(centre.y, 0.5f + (course + 0.5f) * 0.5f, 0.02f) << s;
  }
  MeshBuilder none(1.0f);
  masonry_drum(none, 1.0f, 0.0f, 1.0f, 0, 10, 0.2f, sandstone, 5);
  // Without courses the core is still built in full.
  EXPECT_EQ(none.vertex_count(), core);
  EXPECT_EQ(none.color, core_color(sandstone));
}

TEST(Masonry, ZeroAndUnboundedCountsStayFinite) {
  constexpr std::uint32_t huge = std::numeric_limits<std::uint32_t>::max();
  constexpr std::size_t bound = max_masonry_count;
  struct Case {
    const char* name;
    std::function<void(MeshBuilder&)> build;
    std::size_t vertices;
  };
  // Doubling 2^31 in 32 bits would give 0, so the count has to be cut to the bound before the
  // core's segments are worked out. For the drum of one stone the core is 2 * (2 * 1 + 1) = 6
  // vertices.
  const Case cases[] = {
      // Zero stones: the colour changes, and a core of no segments adds nothing.
      {"drum without stones", [](MeshBuilder& m) { masonry_drum(m, 1.0f, 0.0f, 1.0f, 3, 0, 0.2f, sandstone, 1); }, 0},
      {"drum without stones or courses",
       [](MeshBuilder& m) { masonry_drum(m, 1.0f, 0.0f, 1.0f, 0, 0, 0.2f, sandstone, 1); }, 0},
      // Counts beyond the bound are built at the bound (and 2 x stones never wraps).
      {"drum of 2^31 stones", [](MeshBuilder& m) { masonry_drum(m, 1.0f, 0.0f, 1.0f, 1, 1u << 31, 0.2f, sandstone, 1); },
       2 * (2 * bound + 1) + 96 * bound},
      {"drum of endless courses", [](MeshBuilder& m) { masonry_drum(m, 1.0f, 0.0f, 1.0f, huge, 1, 0.2f, sandstone, 1); },
       2 * 3 + 96 * bound},
      // A stone length of 0 asks for endless stones per side; one long stone per side stays one.
      {"block of stones of length 0",
       [](MeshBuilder& m) { masonry_block(m, {1.0f, 1.0f, 1.0f}, {}, 1, 0.0f, sandstone, 1); }, 96 + 96 * 4 * bound},
      {"block of endless courses",
       [](MeshBuilder& m) { masonry_block(m, {1.0f, 1.0f, 1.0f}, {}, huge, 10.0f, sandstone, 1); },
       96 + 96 * 4 * (bound / 2)},  // odd courses drop their one shifted stone per side
  };
  for (const Case& c : cases) {
    MeshBuilder m(1.0f);
    c.build(m);
    EXPECT_EQ(m.vertex_count(), c.vertices) << c.name;
    // Holds for the empty drums too: the colour is set even when no vertex is added.
    EXPECT_EQ(m.color, core_color(sandstone)) << c.name;
  }
}

}  // namespace
