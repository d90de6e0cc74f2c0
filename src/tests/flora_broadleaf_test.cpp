#include "visuals/flora/broadleaf.hpp"
#include "visuals/flora/flora_mesh.hpp"

#include "flora_mesh_checks.hpp"

#include <gtest/gtest.h>

namespace {

using namespace kestrune::visuals::flora;
using engine::render::Color;
using engine::render::Mesh;
using flora_checks::top_y;

const Color leaf = Color::srgb(0.25f, 0.45f, 0.2f);
const Color cactus = Color::srgb(0.3f, 0.5f, 0.3f);

TEST(CactusMesh, HasOneArmWhenItsArmHashIsAtMostFourTenths) {
  // Column: nine rings of 17 and a tip; an arm: six rings of 13 and a tip.
  constexpr std::uint32_t column = 9 * 17 + 1;
  constexpr std::uint32_t arm = 6 * 13 + 1;
  int seen[3] = {0, 0, 0};
  for (std::uint32_t seed = 0; seed < 16; ++seed) {
    const Mesh m = cactus_mesh(cactus, seed);
    const int arms = flora_hash((seed * P1) ^ 0xA327444Au) > 0.4f ? 2 : 1;
    EXPECT_EQ(m.vertex_count(), column + arms * arm) << seed;
    ++seen[arms];
    const float h = 1.5f + 0.4f * flora_hash((seed * P1) ^ 0xFF8E52EBu);
    // The crown's tip cone: 0.6 of the last radius above the top point.
    EXPECT_NEAR(m.positions[column - 1].y, h - 0.05f + 0.6f * 0.17f * std::sqrt(0.15f), 1e-5f);
    EXPECT_NEAR(m.positions[0].y, -0.05f, 1e-6f);
  }
  EXPECT_GT(seen[1], 0);
  EXPECT_GT(seen[2], 0);
}

TEST(BroadleafTreeMesh, CrownOfTwelveLumpsAboveALeaningTrunk) {
  for (std::uint32_t seed : {0u, 1u, 2u}) {
    const Mesh m = broadleaf_tree_mesh(leaf, seed);
    // Trunk 4 x 10 + 1, three branches of 3 x 7 + 1, a main lump of 92, eleven of 42 or 92.
    const std::uint32_t lumps = m.vertex_count() - 41 - 3 * 22 - 92;
    EXPECT_EQ((lumps - 11 * 42) % 50, 0u) << seed;
    EXPECT_LE(lumps, 11u * 92u);
    EXPECT_GT(top_y(m), 2.2f);
    EXPECT_LT(top_y(m), 3.2f);
  }
}

TEST(ShrubMesh, SixLowLumpsAroundTheCentre) {
  for (std::uint32_t seed : {0u, 1u, 2u}) {
    const Mesh m = shrub_mesh(leaf, seed);
    EXPECT_EQ(m.vertex_count(), 6u * 42u);
    EXPECT_LT(top_y(m), 0.8f);
  }
}

TEST(BroadleafShrubCactus, SameSeedSamePlant) {
  flora_checks::expect_deterministic("broadleaf", [](std::uint32_t s) { return broadleaf_tree_mesh(leaf, s); });
  flora_checks::expect_deterministic("shrub", [](std::uint32_t s) { return shrub_mesh(leaf, s); });
  flora_checks::expect_deterministic("cactus", [](std::uint32_t s) { return cactus_mesh(cactus, s); });
}

}  // namespace
