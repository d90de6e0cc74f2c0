/*
 * Checks generated shapes against sizes and counts that can be worked out by hand. Each test
 * builds meshes from the shape functions and passes them to two shared helpers, one for winding
 * and normals and one for the bounding box. Exact vertex and index counts are added where they
 * show how a shape is cut or where vertices are doubled.
 */
#include "engine/mesh/shapes.hpp"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <set>
#include <tuple>

namespace {

using engine::render::Mesh;

// Every triangle of some area turns counter-clockwise about its vertices' normals, and those
// normals are of unit length.
void expect_wound_with_normals(const Mesh& m, const char* name) {
  // Validity comes first because the loops below use the indices without checking them. A failed
  // ASSERT leaves only this helper, and the calling test goes on.
  ASSERT_EQ(m.validate(), std::nullopt) << name;
  ASSERT_EQ(m.normals.size(), m.positions.size()) << name;
  ASSERT_EQ(m.uv0.size(), m.positions.size()) << name;
  ASSERT_EQ(m.indices.size() % 3, 0u) << name;
  for (const glm::vec3& n : m.normals) ASSERT_NEAR(glm::length(n), 1.0f, 1e-5f) << name;
  for (std::size_t t = 0; t < m.indices.size(); t += 3) {
    const glm::vec3 a = m.positions[m.indices[t]], b = m.positions[m.indices[t + 1]],
                    c = m.positions[m.indices[t + 2]];
    const glm::vec3 cross = glm::cross(b - a, c - a);
    // A triangle without area fails the check instead of being passed over, so the shapes may not
    // emit any at a pole or tip.
    ASSERT_GT(glm::length(cross), 1e-9f) << name << " triangle " << t / 3 << " is degenerate";
    // The sum stands in for the average normal; only the sign of the dot product matters, so it is
    // not normalized.
    const glm::vec3 n = m.normals[m.indices[t]] + m.normals[m.indices[t + 1]] + m.normals[m.indices[t + 2]];
    ASSERT_GT(glm::dot(cross, n), 0.0f) << name << " triangle " << t / 3;
  }
}

std::pair<glm::vec3, glm::vec3> extent(const Mesh& m) {
  const engine::render::Aabb b = m.bounds();
  return {b.min, b.max};
}

void expect_extent(const Mesh& m, glm::vec3 lo, glm::vec3 hi, const char* name) {
  const auto [min, max] = extent(m);
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(min[k], lo[k], 1e-5f) << name << " axis " << k;
    EXPECT_NEAR(max[k], hi[k], 1e-5f) << name << " axis " << k;
  }
}

TEST(MeshShapes, IcosphereSplitsEveryEdgeIntoSubdivisionsPlusOneParts) {
  for (std::uint32_t s : {0u, 1u, 2u, 3u, 5u}) {
    const auto m = engine::mesh::icosphere(0.5f, s);
    ASSERT_TRUE(m.has_value());
    // For s = 1 there are 2 parts an edge, which gives 10 * 4 + 2 = 42 vertices and 20 * 4 = 80
    // triangles. The count leaves no room for doubled vertices along a seam.
    const std::size_t parts = s + 1;
    EXPECT_EQ(m->positions.size(), 10 * parts * parts + 2) << s;
    EXPECT_EQ(m->indices.size(), 3 * 20 * parts * parts) << s;
    for (std::size_t i = 0; i < m->positions.size(); ++i) {
      ASSERT_NEAR(glm::length(m->positions[i]), 0.5f, 1e-6f);
      ASSERT_NEAR(glm::distance(m->normals[i], m->positions[i] / 0.5f), 0.0f, 1e-6f);
    }
    expect_wound_with_normals(*m, "icosphere");
  }
  // This would need about 250 million vertices, and the function returns nothing instead of a
  // mesh.
  EXPECT_FALSE(engine::mesh::icosphere(1.0f, 5000).has_value());
}

TEST(MeshShapes, UvSphereHasItsPolesOnZ) {
  // Four sectors and two stacks leave only the poles and four points on the equator. The set folds
  // repeated vertices together, and rounding removes the small errors of sine and cosine.
  const Mesh octahedron = engine::mesh::uv_sphere(2.0f, 4, 2);
  std::set<std::tuple<int, int, int>> corners;
  for (const glm::vec3& p : octahedron.positions) {
    corners.insert({int(std::lround(p.x)), int(std::lround(p.y)), int(std::lround(p.z))});
    EXPECT_NEAR(glm::length(p), 2.0f, 1e-5f);
  }
  const std::set<std::tuple<int, int, int>> expected{{2, 0, 0},  {-2, 0, 0}, {0, 2, 0},
                                                     {0, -2, 0}, {0, 0, 2},  {0, 0, -2}};
  EXPECT_EQ(corners, expected);
  EXPECT_EQ(octahedron.indices.size(), 8u * 3u);
  expect_wound_with_normals(octahedron, "octahedron");
  const Mesh fine = engine::mesh::uv_sphere(300.0f, 48, 24);
  // The first vertex is the pole at +z.
  EXPECT_NEAR(glm::distance(fine.positions.front(), glm::vec3(0, 0, 300)), 0.0f, 1e-4f);
  expect_wound_with_normals(fine, "uv sphere");
}

TEST(MeshShapes, SolidsSpanTheirParameters) {
  expect_wound_with_normals(engine::mesh::cone(0.5f, 2.0f, 32), "cone");
  expect_extent(engine::mesh::cone(0.5f, 2.0f, 32), {-0.5f, -1.0f, -0.5f}, {0.5f, 1.0f, 0.5f}, "cone");
  const Mesh cylinder = engine::mesh::cylinder(0.3f, 0.22f, 5, 1, true);
  expect_wound_with_normals(cylinder, "cylinder");
  const float c72 = std::cos(glm::radians(144.0f)) * 0.3f;  // the pentagon's leftmost corners
  // The pentagon's corners lie at 0, 72, 144, 216 and 288 degrees, so x reaches its full radius
  // only on the positive side, and z peaks at 72 degrees with about 0.285.
  expect_extent(cylinder, {c72, -0.11f, -0.3f * std::sin(glm::radians(72.0f))},
                {0.3f, 0.11f, 0.3f * std::sin(glm::radians(72.0f))}, "cylinder");
  // Three height segments need four rings, and each ring of 8 sides has 9 vertices because the
  // seam is stored twice. The last argument leaves out the caps.
  EXPECT_EQ(engine::mesh::cylinder(1, 1, 8, 3, false).positions.size(), 4u * 9u);
  // The arguments are half sizes, as the extent below shows. Each of the six faces has its own
  // four corners, hence 24 vertices.
  const Mesh box = engine::mesh::box({1, 2, 3});
  EXPECT_EQ(box.positions.size(), 24u);
  expect_wound_with_normals(box, "box");
  expect_extent(box, {-1, -2, -3}, {1, 2, 3}, "box");
  // Tube radius first, then ring radius: 0.95 + 0.05 gives the outer reach of 1.
  const Mesh torus = engine::mesh::torus(0.05f, 0.95f, 24, 32);
  expect_wound_with_normals(torus, "torus");
  expect_extent(torus, {-1.0f, -0.05f, -1.0f}, {1.0f, 0.05f, 1.0f}, "torus");
  const Mesh capsule = engine::mesh::capsule(0.045f, 0.09f, 1, 6, 4);
  expect_wound_with_normals(capsule, "capsule");
  const auto [lo, hi] = extent(capsule);
  // 0.09 is half the length of the straight part, so the whole height is 2 * (0.09 + 0.045) =
  // 0.27.
  EXPECT_NEAR(hi.y - lo.y, 2.0f * (0.09f + 0.045f), 1e-6f);
  EXPECT_NEAR(hi.y, 0.135f, 1e-6f);
}

TEST(MeshShapes, FlatShapesFaceTheirWay) {
  const Mesh plane = engine::mesh::plane(0.51f, 0.51f);
  expect_wound_with_normals(plane, "plane");
  ASSERT_EQ(plane.tangents.size(), 4u);
  // Only the axis of the tangent is fixed here, not its direction.
  EXPECT_NEAR(std::abs(plane.tangents[0].x), 1.0f, 1e-6f);
  expect_extent(plane, {-0.51f, 0, -0.51f}, {0.51f, 0, 0.51f}, "plane");
  const Mesh disc = engine::mesh::circle(0.82f, 32);
  expect_wound_with_normals(disc, "circle");
  EXPECT_EQ(disc.normals[5], glm::vec3(0, 0, 1));
  // One triangle for each of the 32 segments; a fan from a corner on the rim would have only 30.
  EXPECT_EQ(disc.indices.size(), 32u * 3u);
}

}  // namespace
