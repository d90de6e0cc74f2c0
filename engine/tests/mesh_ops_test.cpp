#include "engine/mesh/ops.hpp"
#include "engine/mesh/shapes.hpp"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

namespace {

using engine::render::Mesh;

TEST(MeshOps, MergeOffsetsIndicesAndRefusesOtherAttributes) {
  Mesh a = engine::mesh::box({1, 1, 1});
  const Mesh b = engine::mesh::box({2, 2, 2});
  ASSERT_EQ(engine::mesh::merge(a, b), std::nullopt);
  EXPECT_EQ(a.positions.size(), 48u);
  EXPECT_EQ(a.indices.size(), 72u);
  EXPECT_EQ(a.indices[36], 24u);
  EXPECT_EQ(a.validate(), std::nullopt);

  Mesh coloured = engine::mesh::box({1, 1, 1});
  coloured.colors.assign(24, glm::vec4(1.0f));
  Mesh plain = engine::mesh::box({1, 1, 1});
  const auto error = engine::mesh::merge(plain, coloured);
  ASSERT_TRUE(error.has_value());
  EXPECT_NE(error->find("different attributes"), std::string::npos);
  EXPECT_EQ(plain.positions.size(), 24u);  // unchanged
}

TEST(MeshOps, UnsharedVerticesTakeFlatNormals) {
  Mesh m = *engine::mesh::icosphere(1.0f, 1);
  EXPECT_TRUE(engine::mesh::compute_flat_normals(m).has_value());  // still shared
  engine::mesh::duplicate_vertices(m);
  EXPECT_EQ(m.positions.size(), 80u * 3u);
  EXPECT_EQ(m.uv0.size(), 240u);
  ASSERT_EQ(engine::mesh::compute_flat_normals(m), std::nullopt);
  for (std::size_t t = 0; t < m.positions.size(); t += 3) {
    const glm::vec3 face =
        glm::normalize(glm::cross(m.positions[t + 1] - m.positions[t], m.positions[t + 2] - m.positions[t]));
    EXPECT_EQ(m.normals[t], m.normals[t + 2]);
    EXPECT_NEAR(glm::distance(m.normals[t], face), 0.0f, 1e-6f);
  }
}

TEST(MeshOps, SmoothNormalsAverageTheFacesAroundAVertex) {
  // A corner where three equal right triangles meet: the normal points along (1, 1, 1).
  Mesh m;
  m.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  m.indices = {0, 2, 1, 0, 3, 2, 0, 1, 3};
  engine::mesh::compute_smooth_normals(m);
  EXPECT_NEAR(glm::distance(m.normals[0], -glm::normalize(glm::vec3(1, 1, 1))), 0.0f, 1e-6f);
  Mesh lone;
  lone.positions = {{0, 0, 0}};
  engine::mesh::compute_smooth_normals(lone);
  EXPECT_EQ(lone.normals[0], glm::vec3(0, 1, 0));
}

TEST(MeshOps, AngleWeightedNormalsDoNotDependOnHowAFaceIsCut) {
  // Three square faces meet at right angles in the corner at the origin: the x = 0 face cut into
  // four slivers that all touch the corner, the y = 0 face twice as wide as the others. Each face
  // spans 90 degrees there, so the normal points along (1, 1, 1) however the faces are cut and
  // sized; area weighting leans it towards the large face.
  Mesh m;
  m.positions = {{0, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 1, 1}, {0, 0.1f, 1}, {0, 0.2f, 1},
                 {1, 0, 0}, {1, 1, 0}, {2, 0, 0}, {2, 0, 2}, {0, 0, 2}};
  m.indices = {
      0, 2, 4, 0, 4, 5, 0, 5, 3, 0, 3, 1,  // x = 0
      0, 8, 9, 0, 9, 10,                   // y = 0
      0, 1, 7, 0, 7, 6,                    // z = 0
  };
  engine::mesh::compute_angle_weighted_normals(m);
  EXPECT_NEAR(glm::distance(m.normals[0], -glm::normalize(glm::vec3(1, 1, 1))), 0.0f, 1e-5f);
  Mesh area = m;
  engine::mesh::compute_smooth_normals(area);
  EXPECT_GT(glm::distance(area.normals[0], m.normals[0]), 0.01f) << "the case tells the weightings apart";

  // A vertex that no face uses, and one of a degenerate face only, get the zero vector.
  Mesh loose;
  loose.positions = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {5, 5, 5}};
  loose.indices = {0, 1, 2};
  engine::mesh::compute_angle_weighted_normals(loose);
  for (const glm::vec3& n : loose.normals) EXPECT_EQ(n, glm::vec3(0.0f));
}

TEST(MeshOps, TransformKeepsNormalsPerpendicularUnderUnevenScale) {
  // Flat normals first, so each vertex normal is its face's and must stay so.
  Mesh m = *engine::mesh::icosphere(1.0f, 2);
  engine::mesh::duplicate_vertices(m);
  ASSERT_EQ(engine::mesh::compute_flat_normals(m), std::nullopt);
  const glm::quat turn = glm::angleAxis(0.7f, glm::normalize(glm::vec3(1, 2, 3)));
  engine::mesh::transform_mesh(m, {5, 0, 0}, turn, {3, 1, 0.5f});
  for (std::size_t t = 0; t < m.indices.size(); t += 3) {
    const glm::vec3 a = m.positions[m.indices[t]], b = m.positions[m.indices[t + 1]],
                    c = m.positions[m.indices[t + 2]];
    const glm::vec3 face = glm::normalize(glm::cross(b - a, c - a));
    EXPECT_NEAR(glm::distance(face, m.normals[m.indices[t]]), 0.0f, 1e-4f);
    EXPECT_NEAR(glm::length(m.normals[m.indices[t]]), 1.0f, 1e-5f);
  }
}

}  // namespace
