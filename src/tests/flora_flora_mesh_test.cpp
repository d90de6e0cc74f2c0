/*
 * Tests the building blocks of the plant meshes: the FloraMesh builder, the hash and noise that
 * vary the plants, and the unit icosphere. The builder collects positions, normals, colours and
 * indices in parallel lists, can be flat shaded or appended to another, and ends in build, which
 * turns it into an engine Mesh. Expected values are small enough to work out by hand, and many
 * cases sit on edges such as zero, NaN or reversed ranges.
 */
#include "visuals/flora/flora_mesh.hpp"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <cmath>
#include <limits>

namespace {

using namespace kestrune::visuals::flora;

constexpr float inf = std::numeric_limits<float>::infinity();
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

// A normal without a usable length is stored as straight up. That covers zero, infinity and NaN,
// and also 1e-30, whose square underflows to zero in a float.
TEST(FloraMesh, VertexNormalisesAndFallsBackToUp) {
  struct Case {
    glm::vec3 normal;
    glm::vec3 stored;
  };
  const Case cases[] = {
      {{0, 0, 0}, {0, 1, 0}},   {{0, 0, 5}, {0, 0, 1}},     {{3, 0, 4}, {0.6f, 0, 0.8f}},
      {{inf, 0, 0}, {0, 1, 0}}, {{nan, 1, 0}, {0, 1, 0}},  {{1e-30f, 0, 0}, {0, 1, 0}},
  };
  for (const Case& c : cases) {
    FloraMesh m;
    // The return value is the new vertex's index, which callers use to build triangles.
    EXPECT_EQ(m.vertex({1, 2, 3}, c.normal, {0.5f, 0.5f, 0.5f}), 0u);
    EXPECT_NEAR(m.normals[0].x, c.stored.x, 1e-6f) << c.normal.x;
    EXPECT_NEAR(m.normals[0].y, c.stored.y, 1e-6f) << c.normal.x;
    EXPECT_NEAR(m.normals[0].z, c.stored.z, 1e-6f) << c.normal.x;
  }
  FloraMesh m;
  m.vertex({}, {}, {});
  EXPECT_EQ(m.vertex({}, {}, {}), 1u);
}

// The last two corners swap unless the face normal's dot product with the hint is at least zero. A
// perpendicular hint gives 0 and keeps the order, as does a triangle without area, whose normal is
// zero. NaN fails the comparison and so swaps.
TEST(FloraMesh, TriangleFacingFlipsAgainstTheHint) {
  struct Case {
    glm::vec3 c;
    glm::vec3 hint;
    // The index expected in second place; the third is then 3 minus it, so 2 here means the order
    // 0, 2, 1.
    std::uint32_t second;
  };
  // Counter-clockwise seen from +z: the face normal is +z.
  const Case cases[] = {
      {{0, 1, 0}, {0, 0, 1}, 1},   {{0, 1, 0}, {0, 0, -1}, 2}, {{0, 1, 0}, {1, 0, 0}, 1},
      {{0, 1, 0}, {nan, 0, 0}, 2}, {{2, 0, 0}, {0, 0, -1}, 1},  // zero area keeps the order
  };
  for (const Case& c : cases) {
    FloraMesh m;
    m.vertex({0, 0, 0}, {}, {});
    m.vertex({1, 0, 0}, {}, {});
    m.vertex(c.c, {}, {});
    m.triangle_facing(0, 1, 2, c.hint);
    ASSERT_EQ(m.indices.size(), 3u);
    EXPECT_EQ(m.indices[0], 0u);
    EXPECT_EQ(m.indices[1], c.second) << c.hint.z;
    EXPECT_EQ(m.indices[2], 3u - c.second) << c.hint.z;
  }
}

// The stored normals all point along x, so the expected upward ones can only come from the
// corners. The first triangle's colour is the mean of its three: (0.3, 0.6, 0.9) / 3 = (0.1, 0.2,
// 0.3).
TEST(FloraMesh, FlatShadedGivesThreeVerticesPerTriangleWithFaceNormalAndMeanColour) {
  FloraMesh m;
  m.vertex({0, 0, 0}, {1, 0, 0}, {0.3f, 0, 0});
  m.vertex({1, 0, 0}, {1, 0, 0}, {0, 0.6f, 0});
  m.vertex({0, 0, 1}, {1, 0, 0}, {0, 0, 0.9f});
  m.vertex({1, 0, 1}, {1, 0, 0}, {0, 0, 0});
  m.vertex({9, 9, 9}, {1, 0, 0}, {1, 1, 1});  // unused: disappears
  m.indices = {0, 2, 1, 1, 2, 3, 0, 0, 1};     // the last one has no area
  const FloraMesh flat = std::move(m).flat_shaded();
  ASSERT_EQ(flat.vertex_count(), 9u);
  EXPECT_EQ(flat.indices, (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
  for (int v = 0; v < 6; ++v) EXPECT_EQ(flat.normals[v], glm::vec3(0, 1, 0)) << v;
  // The triangle without area is kept, and its normal falls back to up.
  EXPECT_EQ(flat.normals[6], glm::vec3(0, 1, 0));
  EXPECT_NEAR(flat.colors[0].x, 0.1f, 1e-6f);
  EXPECT_NEAR(flat.colors[2].y, 0.2f, 1e-6f);
  EXPECT_NEAR(flat.colors[2].z, 0.3f, 1e-6f);
  // Output vertices 3 to 5 are the second triangle's corners 1, 2, 3 in index order.
  EXPECT_EQ(flat.positions[3], glm::vec3(1, 0, 0));
  EXPECT_EQ(flat.positions[5], glm::vec3(1, 0, 1));
  for (const glm::vec3& p : flat.positions) EXPECT_NE(p, glm::vec3(9, 9, 9));
}

TEST(FloraMesh, AppendOffsetsTheOtherMeshsIndices) {
  FloraMesh a;
  for (int i = 0; i < 5; ++i) a.vertex({float(i), 0, 0}, {}, {});
  // Only three of the five vertices are used, so the offset has to be the vertex count 5, not the
  // index count 3: b's 0, 1, 2 become 5, 6, 7.
  a.indices = {0, 1, 2};
  FloraMesh b;
  for (int i = 0; i < 3; ++i) b.vertex({0, float(i), 0}, {}, {0.5f, 0, 0});
  b.indices = {0, 1, 2};
  a.append(std::move(b));
  EXPECT_EQ(a.vertex_count(), 8u);
  EXPECT_EQ(a.indices, (std::vector<std::uint32_t>{0, 1, 2, 5, 6, 7}));
  EXPECT_EQ(a.colors[6], glm::vec3(0.5f, 0, 0));
}

// The green of 1.5 must come through unclamped, and alpha is added as 1. The two extra vertices
// are there so that the triangle's indices are valid.
TEST(FloraMesh, BuildProjectsUvsAndMakesColoursOpaqueWithoutTangents) {
  FloraMesh m;
  m.vertex({2, 1, 3}, {0, 0, 1}, {0.2f, 1.5f, 0.1f});
  m.vertex({0, 0, 0}, {}, {});
  m.vertex({1, 0, 0}, {}, {});
  m.indices = {0, 1, 2};
  const engine::render::Mesh mesh = std::move(m).build();
  EXPECT_EQ(mesh.uv0[0], glm::vec2(1, 2));
  EXPECT_EQ(mesh.colors[0], glm::vec4(0.2f, 1.5f, 0.1f, 1.0f));
  EXPECT_EQ(mesh.normals[0], glm::vec3(0, 0, 1));
  EXPECT_EQ(mesh.indices, (std::vector<std::uint32_t>{0, 1, 2}));
  EXPECT_TRUE(mesh.tangents.empty());
  EXPECT_FALSE(mesh.validate().has_value());
}

// The upper end is included, so code that scales a hash into an index must handle exactly 1.
TEST(FloraHash, SpansZeroToOneInclusive) {
  EXPECT_EQ(flora_hash(0), 0.0f);
  // The key whose hash is 0xFFFFFFFF, which rounds to 2^32.
  EXPECT_EQ(flora_hash(0xBB5ADAD6u), 1.0f);
  float lowest = 1.0f, highest = 0.0f;
  for (std::uint32_t k = 1; k < 20000; ++k) {
    // The product wraps modulo 2^32, which spreads the small counters over the whole key range.
    const float h = flora_hash(k * 2654435761u);
    lowest = std::min(lowest, h);
    highest = std::max(highest, h);
  }
  EXPECT_LT(lowest, 0.001f);
  EXPECT_GT(highest, 0.999f);
  EXPECT_LE(highest, 1.0f);
}

TEST(FloraHash, SmoothstepRisesAndFalls) {
  EXPECT_EQ(ss(0.0f, 1.0f, -1.0f), 0.0f);
  EXPECT_EQ(ss(0.0f, 1.0f, 0.5f), 0.5f);
  EXPECT_EQ(ss(0.0f, 1.0f, 2.0f), 1.0f);
  EXPECT_NEAR(ss(0.0f, 1.0f, 0.25f), 0.15625f, 1e-6f);
  EXPECT_EQ(ss(0.35f, 0.0f, 0.0f), 1.0f);
  EXPECT_EQ(ss(0.35f, 0.0f, 0.5f), 0.0f);
}

TEST(FractalNoise3, OneOctaveAtALatticePointIsItsCornerValue) {
  struct Case {
    glm::ivec3 p;
    std::uint32_t seed;
  };
  const Case cases[] = {{{0, 0, 0}, 0}, {{3, -2, 7}, 5}, {{-1, -1, -1}, 123456}, {{100, 0, -40}, 0xFFFFFFFFu}};
  for (const Case& c : cases) {
    // At a whole-number point one corner has all the weight, so the result equals that corner's
    // hash exactly. Negative coordinates wrap to unsigned before the multiplication.
    const std::uint32_t key = (static_cast<std::uint32_t>(c.p.x) * P1) ^ (static_cast<std::uint32_t>(c.p.y) * P2) ^
                              (static_cast<std::uint32_t>(c.p.z) * P3) ^ (c.seed * 0xC2B2AE3Du);
    EXPECT_EQ(fractal_noise3(glm::vec3(c.p), 1, c.seed), flora_hash(key)) << c.p.x;
  }
}

TEST(FractalNoise3, InterpolatesSmoothlyAndStaysInRange) {
  // Half way along x between two corners the weight is one half.
  const float a = fractal_noise3({0, 0, 0}, 1, 9);
  const float b = fractal_noise3({1, 0, 0}, 1, 9);
  EXPECT_NEAR(fractal_noise3({0.5f, 0, 0}, 1, 9), 0.5f * (a + b), 1e-6f);
  // The walk crosses x = 0 and has negative z throughout after the first point, so cells on both
  // sides of the origin are covered.
  for (int i = 0; i < 200; ++i) {
    const glm::vec3 p{0.37f * i - 20.0f, 0.11f * i, -0.23f * i};
    for (std::uint32_t octaves : {1u, 2u, 3u}) {
      const float v = fractal_noise3(p, octaves, 77);
      EXPECT_GE(v, 0.0f);
      EXPECT_LE(v, 1.0f);
    }
  }
  // Higher octaves change the value; the seed changes it too.
  EXPECT_NE(fractal_noise3({0.3f, 0.4f, 0.5f}, 3, 1), fractal_noise3({0.3f, 0.4f, 0.5f}, 1, 1));
  EXPECT_NE(fractal_noise3({0.3f, 0.4f, 0.5f}, 2, 1), fractal_noise3({0.3f, 0.4f, 0.5f}, 2, 2));
}

// With n subdivisions each edge of the icosahedron is split into n + 1 parts, giving 20(n + 1)^2
// triangles and 10(n + 1)^2 + 2 points: 80 and 42 for n = 1, 180 and 92 for n = 2.
TEST(UnitIcosphere, HasTheSubdivisionsPointsOnTheUnitSphereWoundOutwards) {
  struct Case {
    std::uint32_t subdivisions;
    std::size_t points;
    std::size_t triangles;
  };
  for (const Case& c : {Case{1, 42, 80}, Case{2, 92, 180}}) {
    const IcoSphere& s = unit_icosphere(c.subdivisions);
    EXPECT_EQ(s.positions.size(), c.points);
    EXPECT_EQ(s.indices.size(), 3 * c.triangles);
    for (const glm::vec3& p : s.positions) EXPECT_NEAR(glm::length(p), 1.0f, 1e-5f);
    for (std::size_t t = 0; t < s.indices.size(); t += 3) {
      const glm::vec3 a = s.positions[s.indices[t]], b = s.positions[s.indices[t + 1]], d = s.positions[s.indices[t + 2]];
      // a + b + d points from the centre towards the middle of the face, so a positive product
      // means the winding faces outwards. Being strict, it also rejects triangles without area.
      EXPECT_GT(glm::dot(glm::cross(b - a, d - a), a + b + d), 0.0f);
    }
  }
}

}  // namespace
