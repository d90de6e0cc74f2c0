/*
 * Builds rocks, crystals, blob clusters and grass tufts from a few fixed seeds and measures the
 * finished meshes: extents, counts, colours and the order of vertices. Nothing is compared with
 * stored data; limits are written out or, for the rock, worked out again from the seed with
 * flora_hash. The blade checks also depend on the vertex and index layout, so reordering a
 * builder's output breaks them even if the shape stays the same.
 */
#include "visuals/flora/flora_mesh.hpp"
#include "visuals/flora/rocks.hpp"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace {

using namespace kestrune::visuals::flora;
using engine::render::Color;
using engine::render::Mesh;

const Color stone = Color::srgb(0.55f, 0.52f, 0.48f);

// An empty mesh returns the start value 1e9, which fails the callers' upper limits instead of
// passing unnoticed.
float lowest_y(const Mesh& m) {
  float y = 1e9f;
  for (const glm::vec3& p : m.positions) y = std::min(y, p.y);
  return y;
}

TEST(RockMesh, UndersideIsClampedJustBelowTheGround) {
  for (std::uint32_t seed : {0u, 1u, 2u, 3u, 99u, 123456u}) {
    const Mesh rock = rock_mesh(stone, std::nullopt, seed);
    // A hash of 0.4 gives sy = 0.8, so the lowest point may reach 0.08 - 0.14 = -0.06.
    const float sy = 0.7f + 0.25f * flora_hash((seed * P1) ^ 0x212520EDu);
    EXPECT_GE(lowest_y(rock), 0.08f - 0.175f * sy - 1e-6f) << seed;
    EXPECT_LE(lowest_y(rock), 0.0f) << seed;
    EXPECT_EQ(rock.indices.size(), 3u * 180u);
    EXPECT_EQ(rock.vertex_count(), 3u * 180u);
  }
}

TEST(RockMesh, ACapChangesColoursOfUpwardFacesOnly) {
  const Color snow = Color::srgb(0.95f, 0.97f, 1.0f);
  for (std::uint32_t seed : {4u, 5u, 6u}) {
    const Mesh bare = rock_mesh(stone, std::nullopt, seed);
    const Mesh capped = rock_mesh(stone, snow, seed);
    // Equal positions let the loop below compare colours by index, as v is the same corner in both
    // meshes.
    EXPECT_EQ(bare.positions, capped.positions);
    EXPECT_EQ(bare.normals, capped.normals);
    std::size_t changed = 0;
    for (std::size_t v = 0; v < bare.vertex_count(); ++v) {
      if (bare.colors[v] == capped.colors[v]) continue;
      ++changed;
      // The rule runs one way: a changed vertex must face upwards, but an upward one may keep its
      // colour.
      EXPECT_GT(bare.normals[v].y, 0.55f);
    }
    EXPECT_GT(changed, 0u) << seed;
  }
}

TEST(CrystalClusterMesh, HasThreeShardsOfSixRingsOfSixFaces) {
  const Mesh m = crystal_cluster_mesh(Color::srgb(0.5f, 0.8f, 1.0f), 3);
  EXPECT_EQ(m.indices.size(), 3u * 216u);
  EXPECT_EQ(m.vertex_count(), 3u * 216u);
  // Shard feet are 0.1 below the ground; the tallest tip rises about 1.4.
  EXPECT_NEAR(lowest_y(m), -0.1f, 1e-5f);
  float top = 0.0f;
  for (const glm::vec3& p : m.positions) top = std::max(top, p.y);
  EXPECT_NEAR(top, 1.4f, 1e-5f);
}

TEST(BlobClusterMesh, ColoursNeverExceedNinetyTwoHundredths) {
  for (std::uint32_t seed : {0u, 1u, 2u}) {
    const Mesh m = blob_cluster_mesh(seed);
    float brightest = 0.0f;
    // Alpha is left out, since an opaque vertex has 1 there and would break the 0.92 limit.
    for (const glm::vec4& c : m.colors) brightest = std::max({brightest, c.r, c.g, c.b});
    EXPECT_LE(brightest, 0.92f);
    EXPECT_GT(brightest, 0.5f);
    // Nine lobes of 42 or 92 points.
    EXPECT_GE(m.vertex_count(), 9u * 42u);
    EXPECT_LE(m.vertex_count(), 9u * 92u);
  }
}

TEST(BladeTuftMesh, ElevenDoubleSidedBladesNarrowingToATenth) {
  const Color root = Color::srgb(0.2f, 0.35f, 0.1f);
  const Color tip = Color::srgb(0.6f, 0.8f, 0.3f);
  for (std::uint32_t seed : {0u, 7u, 31u}) {
    const Mesh m = blade_tuft_mesh(root, tip, seed);
    // Fatal on failure, because the loop below indexes up to vertex 65.
    ASSERT_EQ(m.vertex_count(), 66u);
    EXPECT_EQ(m.indices.size(), 3u * 88u);
    for (int b = 0; b < 11; ++b) {
      // Each blade owns six vertices in a row, in pairs from root to tip: blade 2 has its root at
      // 12 and 13 and its tip at 16 and 17.
      const float root_width = glm::length(m.positions[6 * b] - m.positions[6 * b + 1]);
      const float tip_width = glm::length(m.positions[6 * b + 4] - m.positions[6 * b + 5]);
      EXPECT_GE(root_width, 0.036f - 1e-6f);
      EXPECT_LE(root_width, 0.056f + 1e-6f);
      EXPECT_NEAR(tip_width, 0.1f * root_width, 1e-6f);
      EXPECT_EQ(m.positions[6 * b].y, 0.0f);
      EXPECT_GE(m.positions[6 * b + 4].y, 0.18f - 1e-6f);
      EXPECT_LE(m.positions[6 * b + 4].y, 0.34f + 1e-6f);
    }
    // Every strip triangle is there in both windings.
    for (std::size_t t = 0; t < m.indices.size(); t += 6) {
      // Swapping the second and third corners reverses a triangle, so a, b, c is followed by a, c,
      // b.
      EXPECT_EQ(m.indices[t + 1], m.indices[t + 5]);
      EXPECT_EQ(m.indices[t + 2], m.indices[t + 4]);
    }
  }
}

}  // namespace
