#include "visuals/flora/flora_mesh.hpp"
#include "visuals/flora/trees.hpp"

#include "flora_mesh_checks.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace kestrune::visuals::flora;
using engine::render::Color;
using engine::render::Mesh;
using flora_checks::top_y;

const Color pine = Color::srgb(0.16f, 0.32f, 0.18f);
const Color pale = Color::srgb(0.5f, 0.7f, 0.4f);
const Color bark = Color::srgb(0.3f, 0.24f, 0.2f);

TEST(ConiferMesh, SevenTiersUpToItsHashedHeight) {
  for (std::uint32_t seed : {0u, 1u, 2u, 3u, 17u, 999u}) {
    const Mesh m = conifer_mesh(pine, pale, seed);
    const float h = 2.5f + 0.5f * flora_hash((seed * P1) ^ 0xE5664512u);
    // The top tier's apex is the highest point: its base at h - 0.45, its apex 0.4 above.
    EXPECT_NEAR(top_y(m), h - 0.05f, 1e-5f) << seed;
    EXPECT_GE(top_y(m), 2.45f);
    EXPECT_LE(top_y(m), 2.95f);
    // Trunk: three rings of eight and a tip; seven tiers of twenty vertices and 36 triangles.
    EXPECT_EQ(m.vertex_count(), 3u * 8u + 1u + 7u * 20u);
    EXPECT_EQ(m.indices.size(), 3u * (2u * 2u * 7u + 7u + 7u * 36u));
    EXPECT_NEAR(m.positions[24].y, 0.8f * h + 0.018f, 1e-5f);
  }
}

TEST(ConiferMesh, TipColourBrightensTheUpperTiers) {
  const Mesh m = conifer_mesh(pine, Color::white(), 5);
  // First vertex of each tier is its apex.
  const glm::vec4 low = m.colors[25];
  const glm::vec4 high = m.colors[25 + 6 * 20];
  EXPECT_GT(high.g, low.g);
  // The underside of a tier is 0.28 of the foliage colour.
  EXPECT_NEAR(m.colors[26].g, 0.28f * pine.g, 1e-6f);
}

// Vertices of a thin branch tube: five rings and a tip.
constexpr std::uint32_t thin_branch = 5 * 6 + 1;

TEST(BareTreeMesh, BranchesThreeLevelsDeepWithTwoOrThreeChildren) {
  // A branch of depth d starts with a ring of bark x (0.7 + 0.1 d): with a red channel of 1 the
  // rings' colours count the branches of each depth.
  const Color red_bark = Color::linear(1.0f, 0.5f, 0.25f);
  for (std::uint32_t seed = 0; seed < 12; ++seed) {
    const Mesh m = bare_tree_mesh(red_bark, seed);
    std::uint32_t branches[4] = {0, 0, 0, 0};
    for (int d = 0; d < 4; ++d) {
      const float base = 0.7f + 0.1f * static_cast<float>(d);
      std::uint32_t ring_vertices = 0;
      for (const glm::vec4& c : m.colors) {
        if (std::abs(c.r - base) < 1e-6f) ++ring_vertices;
      }
      const std::uint32_t ring = d >= 2 ? 8 : 6;
      EXPECT_EQ(ring_vertices % ring, 0u) << seed << " depth " << d;
      branches[d] = ring_vertices / ring;
    }
    EXPECT_EQ(branches[3], 1u) << seed;
    EXPECT_GE(branches[2], 2u);
    EXPECT_LE(branches[2], 3u);
    EXPECT_GE(branches[1], 2 * branches[2]);
    EXPECT_LE(branches[1], 3 * branches[2]);
    EXPECT_GE(branches[0], 2 * branches[1]);
    EXPECT_LE(branches[0], 3 * branches[1]);
    EXPECT_GT(top_y(m), 1.3f);
  }
}

TEST(BranchingTreeMesh, ALeafBranchDrawsTwelveNumbersAndTapersToThreeTenths) {
  kestrune::visuals::Wyrand rng{42};
  FloraMesh m;
  branching_tree_mesh(m, rng, {0, 0, 0}, {0, 1, 0}, 1.0f, 0.2f, 0, {0.5f, 0.4f, 0.3f});
  EXPECT_EQ(m.vertex_count(), thin_branch);
  kestrune::visuals::Wyrand expected{42};
  for (int i = 0; i < 12; ++i) expected.next_u64();
  EXPECT_EQ(rng.state, expected.state);
  // The last ring has radius 0.3 r around the last point; the tip sits 0.6 of that beyond.
  const glm::vec3 last_point = m.positions.back() - 0.6f * 0.06f * glm::normalize(m.normals.back());
  EXPECT_NEAR(glm::length(m.positions[4 * 6] - last_point), 0.06f, 1e-5f);
  // Depth 0: 0.7 at the base to 0.85 at the tip of the bark colour.
  EXPECT_NEAR(m.colors[0].x, 0.35f, 1e-6f);
  EXPECT_NEAR(m.colors.back().x, 0.425f, 1e-6f);
}

TEST(Trees, SameSeedSameTree) {
  flora_checks::expect_deterministic("conifer", [](std::uint32_t s) { return conifer_mesh(pine, pale, s); });
  flora_checks::expect_deterministic("bare", [](std::uint32_t s) { return bare_tree_mesh(bark, s); });
}

}  // namespace
