/*
 * Measures ruined columns, headstones, stone crosses and graves built from fixed seeds. Heights
 * and leans depend on the seed, so the tests repeat the builders' flora_hash formulas to know what
 * to expect; a changed constant must be changed in both places. The grave tests rely on the order
 * in which its parts are appended, with the pit first and the headstone last. The final test
 * passes the four builders through the shared determinism checks.
 */
#include "visuals/flora/flora_mesh.hpp"
#include "visuals/flora/ruins.hpp"

#include "flora_mesh_checks.hpp"

#include "engine/mesh/ops.hpp"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>

namespace {

using namespace kestrune::visuals::flora;
using engine::render::Color;
using engine::render::Mesh;
using flora_checks::top_y;

const Color stone = Color::srgb(0.46f, 0.45f, 0.43f);
const Color soil = Color::srgb(0.4f, 0.29f, 0.18f);
const Color moss = Color::srgb(0.3f, 0.4f, 0.2f);

// Needs v to be the first of three consecutive vertices that form one face, so it suits only
// meshes whose faces share no vertices.
float centroid_y(const Mesh& m, std::size_t v) {
  return (m.positions[v].y + m.positions[v + 1].y + m.positions[v + 2].y) / 3.0f;
}

TEST(RuinedColumnMesh, BreaksJaggedlyAtItsHashedHeight) {
  for (std::uint32_t seed : {0u, 1u, 2u, 3u, 50u, 77777u}) {
    const Mesh m = ruined_column_mesh(stone, std::nullopt, seed);
    // A hash of 0.5 gives h = 1.35, and the highest point must then lie between 1.51 and 1.70.
    const float h = 0.9f + 0.9f * flora_hash((seed * P1) ^ 0x528F0F8Cu);
    // The rim stays within 0.06 + 0.11 of the shaft's top.
    EXPECT_LE(top_y(m), h + 0.18f + 0.17f + 1e-5f) << seed;
    EXPECT_GE(top_y(m), h + 0.18f - 0.02f) << seed;
    // 1.98 is the shaft's top for a hash of 1: 0.9 + 0.9 + 0.18.
    EXPECT_LE(top_y(m), 1.98f + 0.17f);
    // The plinth reaches 0.02 below the ground.
    float low = 1.0f;
    for (const glm::vec3& p : m.positions) low = std::min(low, p.y);
    EXPECT_NEAR(low, -0.02f, 0.03f);
  }
}

TEST(RuinedColumnMesh, TheFallenDrumLiesTangentially) {
  for (std::uint32_t seed : {0u, 1u, 2u}) {
    const Mesh m = ruined_column_mesh(stone, std::nullopt, seed);
    // Drum vertices: those farther than the plinth's corner (0.51) from the axis.
    glm::vec3 far{0.0f};
    float farthest = 0.0f;
    for (const glm::vec3& p : m.positions) {
      // Distance is taken in the ground plane, so the height of a vertex does not affect which one
      // counts as farthest.
      const float r = glm::length(glm::vec2(p.x, p.z));
      if (r > farthest) {
        farthest = r;
        far = p;
      }
    }
    // Radius 0.19 around an axis 0.62 out, 0.5 long: the farthest point is about 0.87 out.
    EXPECT_GT(farthest, 0.62f + 0.1f);
    // 0.81 is the axis distance plus the drum's radius. Together with 0.36 sideways it gives a
    // limit of about 0.886, before the 0.01 of slack.
    EXPECT_LT(farthest, std::sqrt(0.81f * 0.81f + 0.36f * 0.36f) + 0.01f);
    EXPECT_LE(far.y, 0.18f + 0.19f + 1e-5f);
  }
}

TEST(RuinedColumnMesh, GroundColourOnlyChangesFacesBelowThreeTenths) {
  const Mesh plain = ruined_column_mesh(stone, std::nullopt, 4);
  const Mesh crept = ruined_column_mesh(stone, moss, 4);
  ASSERT_EQ(plain.positions, crept.positions);
  std::size_t changed = 0;
  // Goes face by face, because the height limit applies to the centroid and not to single corners.
  // A face with corners at 0.2, 0.2 and 0.44 averages 0.28 and may change colour.
  for (std::size_t v = 0; v < plain.vertex_count(); v += 3) {
    if (plain.colors[v] == crept.colors[v]) continue;
    ++changed;
    EXPECT_LT(centroid_y(plain, v), 0.3f);
  }
  // Without this the test would also pass if the ground colour were ignored.
  EXPECT_GT(changed, 0u);
}

TEST(HeadstoneMesh, LeansBackwardsOnItsBase) {
  for (std::uint32_t seed : {0u, 1u, 2u}) {
    const Mesh m = headstone_mesh(stone, seed);
    // 13-point outline: 13 x 4 triangles; base block 12.
    EXPECT_EQ(m.indices.size(), 3u * (13u * 4u + 12u));
    EXPECT_GT(top_y(m), 0.6f);
    EXPECT_LT(top_y(m), 0.7f);
    // The top tips towards -z.
    float z_sum = 0.0f;
    int count = 0;
    for (const glm::vec3& p : m.positions) {
      // Only the upper part is averaged, so the base does not hide the lean. A top above 0.6 means
      // that at least one vertex is counted before the division.
      if (p.y > 0.5f) {
        z_sum += p.z;
        ++count;
      }
    }
    EXPECT_LT(z_sum / count, -0.015f);
  }
}

TEST(StoneCrossMesh, LeansTowardsPlusXByItsHash) {
  for (std::uint32_t seed : {0u, 1u, 2u, 3u}) {
    const Mesh m = stone_cross_mesh(stone, seed);
    EXPECT_EQ(m.indices.size(), 3u * 36u);
    const float gamma = 0.06f + 0.1f * flora_hash((seed * P1) ^ 0x51FF6981u);
    // The upright's top centre, turned by the lean.
    const glm::quat q = glm::angleAxis(-gamma, glm::vec3(0, 0, 1)) * glm::angleAxis(0.05f, glm::vec3(1, 0, 0));
    // The right-hand rotation acts first: the point tips by 0.05 about x, then the negative turn
    // about z carries +y towards +x. With gamma = 0.1, top.x is about 0.107.
    const glm::vec3 top = q * glm::vec3(0.0f, 0.6f + 0.475f, 0.0f);
    EXPECT_GT(top.x, 0.06f);
    EXPECT_NEAR(top_y(m), top.y, 0.05f) << seed;
    float x_at_top = 0.0f;
    for (const glm::vec3& p : m.positions) {
      // Exact comparison works here because top_y returns one of these stored values unchanged.
      if (p.y == top_y(m)) x_at_top = p.x;
    }
    EXPECT_NEAR(x_at_top, top.x, 0.08f);
  }
}

TEST(GraveMesh, StartsWithItsDarkPitPatch) {
  const std::uint32_t seed = 17;
  const Mesh m = grave_mesh(stone, soil, seed);
  // 13 x 9 pit vertices and 192 triangles come first.
  for (std::size_t i = 0; i < 3 * 192; ++i) ASSERT_LT(m.indices[i], 117u);
  // Later parts must have their indices shifted past the pit's 117 vertices; an unshifted part
  // would draw its triangles with pit corners.
  EXPECT_GE(*std::min_element(m.indices.begin() + 3 * 192, m.indices.end()), 117u);
  for (std::size_t v = 0; v < 117; ++v) EXPECT_FLOAT_EQ(m.positions[v].y, 0.015f);
  EXPECT_FLOAT_EQ(m.positions[0].x, -0.33f);
  EXPECT_FLOAT_EQ(m.positions[116].z, 0.53f);
  // Centre vertex: almost black.
  const glm::vec4 centre = m.colors[6 * 9 + 4];
  // The middle of 13 rows of nine is index 58. The noise is sampled again with the same point and
  // seed + 3, so the grain is known exactly: noise of 0.5 gives a grain of 1 and leaves 6% of the
  // soil colour.
  const float grain = 0.75f + 0.5f * fractal_noise3({0.0f, 0.135f, 0.0f}, 2, seed + 3);
  EXPECT_NEAR(centre.r, soil.r * 0.06f * grain, 1e-6f);
  EXPECT_NEAR(centre.b, soil.b * 0.06f * grain, 1e-6f);
  // A corner vertex is the soil colour, up to the noise.
  EXPECT_GT(m.colors[0].r, 0.5f * soil.r);
}

TEST(GraveMesh, EndsWithItsHeadstoneMovedToTheHead) {
  const Mesh grave = grave_mesh(stone, soil, 18);
  // Rebuilds the grave's own headstone. The seed offset, the scale and the order of the two
  // rotations must equal those in grave_mesh, since the positions are compared without tolerance.
  Mesh headstone = headstone_mesh(stone, 18 + 91);
  engine::mesh::transform_mesh(headstone, {0.05f, 0.0f, -0.72f},
                               glm::angleAxis(0.08f, glm::vec3(0, 1, 0)) * glm::angleAxis(-0.22f, glm::vec3(1, 0, 0)),
                               glm::vec3(1.15f));
  // Counting back from the end finds the headstone without knowing the sizes of the parts before
  // it, which works only while it is appended last.
  const std::size_t offset = grave.vertex_count() - headstone.vertex_count();
  for (std::size_t v = 0; v < headstone.vertex_count(); ++v) {
    ASSERT_EQ(grave.positions[offset + v], headstone.positions[v]);
    ASSERT_EQ(grave.colors[offset + v], headstone.colors[v]);
  }
  const std::size_t first = grave.indices.size() - headstone.indices.size();
  EXPECT_EQ(grave.indices[first], headstone.indices[0] + offset);
  EXPECT_TRUE(grave.tangents.empty());
}

TEST(RuinsAndGraves, SameSeedSamePiece) {
  // Passing moss takes the column through its ground-colour path as well.
  flora_checks::expect_deterministic("column", [](std::uint32_t s) { return ruined_column_mesh(stone, moss, s); });
  flora_checks::expect_deterministic("headstone", [](std::uint32_t s) { return headstone_mesh(stone, s); });
  flora_checks::expect_deterministic("cross", [](std::uint32_t s) { return stone_cross_mesh(stone, s); });
  flora_checks::expect_deterministic("grave", [](std::uint32_t s) { return grave_mesh(stone, soil, s); });
}

}  // namespace
