#include "engine/mesh/tangents.hpp"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <cmath>

namespace {

using engine::render::Mesh;

// One flat quad in the xz plane facing up, wound counter-clockwise seen from above, with the
// given uv at each corner.
Mesh quad(glm::vec2 uv0, glm::vec2 uv1, glm::vec2 uv2, glm::vec2 uv3) {
  Mesh m;
  m.positions = {{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}};
  m.normals.assign(4, glm::vec3(0, 1, 0));
  m.uv0 = {uv0, uv1, uv2, uv3};
  m.indices = {0, 1, 2, 0, 2, 3};
  return m;
}

TEST(MeshTangents, FollowTheUvGradientWithTheBitangentSign) {
  struct Case {
    const char* name;
    Mesh mesh;
    glm::vec3 tangent;
    float sign;
  };
  const Case cases[] = {
      // u along +x, v along +z: seen from above that mapping is mirrored.
      {"u=x v=z", quad({0, 0}, {0, 1}, {1, 1}, {1, 0}), {1, 0, 0}, -1.0f},
      // u along +x, v along -z keeps the orientation.
      {"u=x v=-z", quad({0, 1}, {0, 0}, {1, 0}, {1, 1}), {1, 0, 0}, 1.0f},
      // u along +z, v along +x.
      {"u=z v=x", quad({0, 0}, {1, 0}, {1, 1}, {0, 1}), {0, 0, 1}, 1.0f},
  };
  for (Case c : cases) {
    ASSERT_EQ(engine::mesh::generate_tangents(c.mesh), std::nullopt) << c.name;
    ASSERT_EQ(c.mesh.tangents.size(), 4u);
    for (const glm::vec4& t : c.mesh.tangents) {
      EXPECT_NEAR(glm::distance(glm::vec3(t), c.tangent), 0.0f, 1e-6f) << c.name;
      EXPECT_EQ(t.w, c.sign) << c.name;
    }
  }
}

TEST(MeshTangents, SmoothSurfaceGetsUnitTangentsInItsTangentPlanesAlongU) {
  // A cylinder band of 16 columns with u around and v up, normals radial.
  Mesh m;
  const int columns = 16;
  for (int k = 0; k <= columns; ++k) {
    const float a = 6.2831853f * k / columns;
    for (float y : {0.0f, 1.0f}) {
      m.positions.push_back({std::cos(a), y, std::sin(a)});
      m.normals.push_back({std::cos(a), 0.0f, std::sin(a)});
      m.uv0.push_back({float(k) / columns, y});
    }
  }
  for (std::uint32_t k = 0; k < columns; ++k) {
    const std::uint32_t d = 2 * k;
    m.indices.insert(m.indices.end(), {d, d + 1, d + 3, d, d + 3, d + 2});
  }
  ASSERT_EQ(engine::mesh::generate_tangents(m), std::nullopt);
  for (std::size_t i = 0; i < m.positions.size(); ++i) {
    const glm::vec3 t(m.tangents[i]);
    EXPECT_NEAR(glm::length(t), 1.0f, 1e-5f);
    EXPECT_NEAR(glm::dot(t, m.normals[i]), 0.0f, 1e-5f);
    // u grows with the angle: the tangent is the circle's direction of travel.
    const glm::vec3 travel{-m.normals[i].z, 0.0f, m.normals[i].x};
    EXPECT_GT(glm::dot(t, travel), 0.99f) << i;
  }
}

TEST(MeshTangents, DuplicatedVerticesAreWeldedAndGetOneTangent) {
  Mesh m = quad({0, 0}, {0, 1}, {1, 1}, {1, 0});
  // The second triangle names copies of vertices 0 and 2.
  m.positions.push_back(m.positions[0]);
  m.positions.push_back(m.positions[2]);
  m.normals.resize(6, glm::vec3(0, 1, 0));
  m.uv0.push_back(m.uv0[0]);
  m.uv0.push_back(m.uv0[2]);
  m.indices = {0, 1, 2, 4, 5, 3};
  ASSERT_EQ(engine::mesh::generate_tangents(m), std::nullopt);
  EXPECT_EQ(m.tangents[0], m.tangents[4]);
  EXPECT_EQ(m.tangents[2], m.tangents[5]);
}

TEST(MeshTangents, DegenerateUvsStillGiveUnitPerpendicularTangents) {
  Mesh m = quad({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f});
  ASSERT_EQ(engine::mesh::generate_tangents(m), std::nullopt);
  for (const glm::vec4& t : m.tangents) {
    EXPECT_NEAR(glm::length(glm::vec3(t)), 1.0f, 1e-6f);
    EXPECT_NEAR(t.y, 0.0f, 1e-6f);
  }
}

TEST(MeshTangents, RefusesIncompleteMeshesAndLeavesThemUntouched) {
  struct Case {
    const char* name;
    void (*breakit)(Mesh&);
    const char* says;
  };
  const Case cases[] = {
      {"no normals", [](Mesh& m) { m.normals.clear(); }, "normals"},
      {"no uvs", [](Mesh& m) { m.uv0.pop_back(); }, "texture coordinates"},
      {"ragged indices", [](Mesh& m) { m.indices.pop_back(); }, "multiple of three"},
      {"index out of range", [](Mesh& m) { m.indices[4] = 9; }, "does not exist"},
  };
  for (const Case& c : cases) {
    Mesh m = quad({0, 0}, {0, 1}, {1, 1}, {1, 0});
    c.breakit(m);
    const auto error = engine::mesh::generate_tangents(m);
    ASSERT_TRUE(error.has_value()) << c.name;
    EXPECT_NE(error->find(c.says), std::string::npos) << *error;
    EXPECT_TRUE(m.tangents.empty());
  }
}

TEST(MeshTangents, UnindexedMeshesUseEveryThreePositions) {
  Mesh m = quad({0, 0}, {0, 1}, {1, 1}, {1, 0});
  m.indices.clear();
  m.positions.resize(3);
  m.normals.resize(3);
  m.uv0.resize(3);
  ASSERT_EQ(engine::mesh::generate_tangents(m), std::nullopt);
  EXPECT_EQ(m.tangents.size(), 3u);
}

}  // namespace
