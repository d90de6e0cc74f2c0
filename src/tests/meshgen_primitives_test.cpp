#include "visuals/meshgen/primitives.hpp"

#include <gtest/gtest.h>

#include <limits>

#include <glm/geometric.hpp>

#include <algorithm>
#include <vector>

namespace {

using namespace kestrune::visuals::meshgen;

struct Bounds {
  glm::vec3 min{1e30f}, max{-1e30f};
};

Bounds bounds(const MeshBuilder& m, std::size_t first = 0, std::size_t count = SIZE_MAX) {
  Bounds b;
  for (std::size_t i = first; i < std::min(m.vertex_count(), first + count); ++i) {
    b.min = glm::min(b.min, m.positions[i]);
    b.max = glm::max(b.max, m.positions[i]);
  }
  return b;
}

void expect_near(glm::vec3 a, glm::vec3 b, float eps = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// Every non-degenerate triangle is wound counter-clockwise about its stored normal, and that
// normal points away from `centre` (the shape is convex).
void expect_outward_ccw(const MeshBuilder& m, glm::vec3 centre) {
  for (std::size_t t = 0; t < m.indices.size(); t += 3) {
    const glm::vec3 a = m.positions[m.indices[t]], b = m.positions[m.indices[t + 1]],
                    c = m.positions[m.indices[t + 2]];
    const glm::vec3 cross = glm::cross(b - a, c - a);
    if (glm::length(cross) < 1e-7f) continue;
    const glm::vec3 n = m.normals[m.indices[t]];
    EXPECT_GT(glm::dot(cross, n), 0.0f) << "triangle " << t / 3;
    EXPECT_GT(glm::dot((a + b + c) / 3.0f - centre, n), 0.0f) << "triangle " << t / 3;
  }
}

TEST(BevelBox, UnitBoxHasItsCountsExtentsFacesAndOutwardWinding) {
  MeshBuilder m(1.0f);
  bevel_box(m, {1, 1, 1}, 0.1f);
  EXPECT_EQ(m.vertex_count(), 96u);
  EXPECT_EQ(m.indices.size(), 132u);
  const Bounds b = bounds(m);
  expect_near(b.min, glm::vec3(-0.5f));
  expect_near(b.max, glm::vec3(0.5f));
  // The first 24 vertices are the six face quads, each 0.8 x 0.8, in order -x, +x, -y, +y, -z, +z.
  const glm::vec3 face_normals[] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};
  for (int f = 0; f < 6; ++f) {
    const Bounds fb = bounds(m, 4 * f, 4);
    const glm::vec3 extent = fb.max - fb.min;
    EXPECT_NEAR(extent.x + extent.y + extent.z, 1.6f, 1e-5f) << f;
    expect_near(m.normals[4 * f], face_normals[f]);
  }
  expect_outward_ccw(m, glm::vec3(0.0f));
  // A chamfer leans at 45 degrees between its two axes.
  const glm::vec3 chamfer = m.normals[24];
  EXPECT_NEAR(std::abs(chamfer.x) + std::abs(chamfer.y) + std::abs(chamfer.z), std::sqrt(2.0f), 1e-5f);
}

TEST(BevelBox, BevelIsLimitedByTheThinnestAxis) {
  MeshBuilder m(1.0f);
  bevel_box(m, {2, 0.2f, 2}, 0.5f);
  // The +y face (vertices 12..15) is inset by the used bevel 0.09.
  const Bounds top = bounds(m, 12, 4);
  EXPECT_NEAR(top.max.x, 1.0f - 0.09f, 1e-6f);
  EXPECT_NEAR(top.min.z, -1.0f + 0.09f, 1e-6f);
  EXPECT_FLOAT_EQ(top.max.y, 0.1f);
  expect_outward_ccw(m, glm::vec3(0.0f));
}

TEST(BevelBox, ZeroBevelKeepsDegeneratePiecesFacingUp) {
  MeshBuilder m(1.0f);
  m.color = {0.5f, 0.5f, 0.5f, 1.0f};
  bevel_box(m, {1, 2, 3}, 0.0f);
  ASSERT_EQ(m.vertex_count(), 96u);
  for (std::size_t i = 24; i < 96; ++i) EXPECT_EQ(m.normals[i], glm::vec3(0, 1, 0)) << i;
  EXPECT_EQ(m.colors[95], glm::vec4(0.5f, 0.5f, 0.5f, 1.0f));
}

TEST(Strut, TooShortAddsNothing) {
  MeshBuilder m(1.0f);
  strut(m, {0, 0, 0}, {0, 0.00005f, 0}, 0.1f, 0.1f, 0.01f);
  EXPECT_EQ(m.vertex_count(), 0u);
}

TEST(Strut, OrientsWidthAndDepthByDirection) {
  struct Case {
    glm::vec3 from, to;
    glm::vec3 min, max;
  };
  // width 0.2, depth 0.4.
  const Case cases[] = {
      // Vertical: centred at (0, 1, 0), width along z, depth along x.
      {{0, 0, 0}, {0, 2, 0}, {-0.2f, 0.0f, -0.1f}, {0.2f, 2.0f, 0.1f}},
      // Horizontal along +x: width along z, depth vertical.
      {{1, 0, 0}, {4, 0, 0}, {1.0f, -0.2f, -0.1f}, {4.0f, 0.2f, 0.1f}},
  };
  for (const Case& c : cases) {
    MeshBuilder m(1.0f);
    strut(m, c.from, c.to, 0.2f, 0.4f, 0.02f);
    ASSERT_EQ(m.vertex_count(), 96u);
    const Bounds b = bounds(m);
    expect_near(b.min, c.min);
    expect_near(b.max, c.max);
    expect_outward_ccw(m, (c.from + c.to) / 2.0f);
  }
}

TEST(StrutChain, TapersPerBarFromTheFullSection) {
  MeshBuilder m(1.0f);
  const glm::vec3 points[] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  strut_chain(m, points, 0.2f, 0.2f, 0.0f);
  ASSERT_EQ(m.vertex_count(), 192u);
  const Bounds first = bounds(m, 0, 96), second = bounds(m, 96, 96);
  EXPECT_NEAR(first.max.z - first.min.z, 0.2f, 1e-5f);
  EXPECT_NEAR(second.max.z - second.min.z, 0.1f, 1e-5f);
  // Each bar overlaps its neighbours by 0.01.
  EXPECT_NEAR(first.min.x, -0.01f, 1e-5f);
  EXPECT_NEAR(second.min.x, 0.99f, 1e-5f);
  EXPECT_NEAR(second.max.x, 2.01f, 1e-5f);

  MeshBuilder single(1.0f);
  strut_chain(single, std::span(points, 1), 0.2f, 0.2f, 0.5f);
  EXPECT_EQ(single.vertex_count(), 0u);
}

TEST(Lathe, CylinderWithBothCapsHasItsCountsUvsAndFacing) {
  MeshBuilder m(0.5f);
  const glm::vec2 profile[] = {{0.5f, 0.0f}, {0.5f, 1.0f}};
  lathe(m, profile, 8, true, true);
  EXPECT_EQ(m.vertex_count(), 18u + 10u + 10u);
  EXPECT_EQ(m.indices.size(), 48u + 24u + 24u);
  float u_max = 0.0f, v_max = 0.0f;
  for (std::size_t i = 0; i < 18; ++i) {
    u_max = std::max(u_max, m.uvs[i].x);
    v_max = std::max(v_max, m.uvs[i].y);
    EXPECT_NEAR(m.normals[i].y, 0.0f, 1e-6f);
  }
  EXPECT_EQ(m.uvs[0], glm::vec2(0.0f, 0.0f));
  EXPECT_FLOAT_EQ(u_max, 6.2831855f * 0.5f / 0.5f);
  EXPECT_FLOAT_EQ(v_max, 1.0f / 0.5f);
  // The seam column repeats the first one's position.
  expect_near(m.positions[16], m.positions[0]);
  // The first-point cap comes first and faces down, then the last-point cap facing up.
  EXPECT_EQ(m.positions[18], glm::vec3(0, 0, 0));
  EXPECT_EQ(m.normals[18], glm::vec3(0, -1, 0));
  EXPECT_EQ(m.positions[28], glm::vec3(0, 1, 0));
  EXPECT_EQ(m.normals[28], glm::vec3(0, 1, 0));
  expect_outward_ccw(m, {0.0f, 0.5f, 0.0f});
}

TEST(Lathe, CapsAtZeroRadiusAndOnePointProfiles) {
  {
    MeshBuilder m(1.0f);
    const glm::vec2 cone[] = {{0.5f, 0.0f}, {0.0f, 1.0f}};
    lathe(m, cone, 6, true, false);
    EXPECT_EQ(m.vertex_count(), 14u);  // side only: the tip needs no cap
    expect_outward_ccw(m, {0.0f, 0.3f, 0.0f});
  }
  {
    MeshBuilder m(1.0f);
    const glm::vec2 disc[] = {{0.3f, 0.2f}};
    lathe(m, disc, 4, true, true);
    ASSERT_EQ(m.vertex_count(), 12u);
    EXPECT_EQ(m.indices.size(), 24u);
    EXPECT_EQ(m.normals[0], glm::vec3(0, -1, 0));
    EXPECT_EQ(m.normals[6], glm::vec3(0, 1, 0));
  }
  {
    MeshBuilder m(1.0f);
    lathe(m, {}, 4, false, false);
    EXPECT_EQ(m.vertex_count(), 0u);
  }
}

TEST(Lathe, FlatProfileSegmentPointsItsNormalAlongTheSurface) {
  MeshBuilder m(1.0f);
  // A flat ring stepping outward at constant height faces down (outward of a rising profile).
  const glm::vec2 profile[] = {{0.2f, 0.5f}, {0.6f, 0.5f}, {0.6f, 0.5f}};
  lathe(m, profile, 4, false, false);
  EXPECT_NEAR(glm::distance(m.normals[0], glm::vec3(0, -1, 0)), 0.0f, 1e-6f);
  // A zero-length segment takes the radial normal.
  EXPECT_NEAR(glm::distance(m.normals[10], glm::vec3(1, 0, 0)), 0.0f, 1e-6f);
}

TEST(Lathe, TheLargestSegmentCountIsBuiltAtTheBound) {
  MeshBuilder m(1.0f);
  const glm::vec2 profile[] = {{1.0f, 0.0f}, {1.0f, 1.0f}};
  lathe(m, profile, std::numeric_limits<std::uint32_t>::max(), true, false);
  const std::size_t ring = max_lathe_segments + 1;
  EXPECT_EQ(m.vertex_count(), 2 * ring + (1 + ring));  // the side, then the cap's centre and ring
  EXPECT_EQ(m.indices.size(), 6u * max_lathe_segments + 3u * max_lathe_segments);
}

TEST(LatheDeath, CapOfAnEmptyProfileStops) {
  MeshBuilder m(1.0f);
  EXPECT_DEATH(lathe(m, {}, 4, true, false), "profile");
}

}  // namespace
