/*
 * Checks tube_mesh, which lays rings of vertices along a centre line, one radius per point, and
 * appends them to a FloraMesh. Neighbouring rings are joined by two triangles per segment, and an
 * end that is wide enough closes in a single tip vertex. One form takes a groove depth and a
 * colour rule, the other a plain colour with built-in shading. Many checks index vertices directly
 * and so depend on the ring size of segments + 1.
 */
#include "visuals/flora/tube.hpp"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <cmath>
#include <numbers>

namespace {

using namespace kestrune::visuals::flora;

// Colour rule for the tests that look only at geometry.
glm::vec3 white(float, float) { return glm::vec3(1.0f); }

bool finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A single point has no direction to set a ring across, so the mesh must stay untouched, just as
// for an empty line.
TEST(TubeMesh, FewerThanTwoPointsAddNothing) {
  FloraMesh m;
  const glm::vec3 one[] = {{0, 0, 0}};
  const float radius[] = {0.5f};
  tube_mesh(m, one, radius, 6, 0, 0.0f, white);
  tube_mesh(m, std::span<const glm::vec3>{}, std::span<const float>{}, 6, 0, 0.0f, white);
  EXPECT_EQ(m.vertex_count(), 0u);
  EXPECT_TRUE(m.indices.empty());
}

TEST(TubeMesh, RingsHaveASeamVertexAndTheEndClosesOnlyAboveAThousandth) {
  struct Case {
    float last;
    bool tip;
  };
  for (const Case& c : {Case{0.001f, false}, Case{0.0011f, true}, Case{0.3f, true}, Case{0.0f, false}}) {
    FloraMesh m;
    const glm::vec3 points[] = {{0, 0, 0}, {0, 1, 0}, {0, 2, 0}};
    const float radii[] = {0.5f, 0.4f, c.last};
    tube_mesh(m, points, radii, 6, 0, 0.0f, white);
    // Three rings of 6 + 1 vertices make 21, or 22 with a tip.
    EXPECT_EQ(m.vertex_count(), 3u * 7u + (c.tip ? 1u : 0u)) << c.last;
    // Two bands of six quads are 24 triangles; the tip adds a fan of six, which makes 90 indices.
    EXPECT_EQ(m.indices.size(), 3u * (2u * 2u * 6u + (c.tip ? 6u : 0u))) << c.last;
    // The seam: the first and last vertex of a ring share a position, not an index.
    EXPECT_NEAR(glm::length(m.positions[0] - m.positions[6]), 0.0f, 1e-6f);
    if (c.tip) {
      EXPECT_NEAR(m.positions.back().y, 2.0f + 0.6f * c.last, 1e-6f);
    }
  }
}

TEST(TubeMesh, RingsStartFromTheBranchlessPerpendicularOfTheFirstSegment) {
  struct Case {
    glm::vec3 along;
    glm::vec3 first;   // direction of ring vertex 0
    glm::vec3 second;  // a quarter turn on (4 segments)
  };
  // Fixes the starting frame for four directions. A different perpendicular or turning sense would
  // move the seam and the ribs around the tube.
  const Case cases[] = {
      {{0, 1, 0}, {0, 0, -1}, {-1, 0, 0}},
      {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
      {{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}},
      {{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}},
  };
  for (const Case& c : cases) {
    FloraMesh m;
    const glm::vec3 points[] = {{1, 0, 1}, glm::vec3(1, 0, 1) + 2.0f * c.along};
    const float radii[] = {0.5f, 0.5f};
    tube_mesh(m, points, radii, 4, 0, 0.0f, white);
    // For +Y the first vertex is {1, 0, 1} + 0.5 * {0, 0, -1} = {1, 0, 0.5}.
    EXPECT_NEAR(glm::length(m.positions[0] - (points[0] + 0.5f * c.first)), 0.0f, 1e-6f) << c.along.z;
    EXPECT_NEAR(glm::length(m.normals[1] - c.second), 0.0f, 1e-6f) << c.along.z;
  }
}

TEST(TubeMesh, SidesFaceOutwards) {
  FloraMesh m;
  const glm::vec3 points[] = {{0, 0, 0}, {0.3f, 1, 0}, {0.2f, 2, 0.5f}, {-0.4f, 2.5f, 1.0f}};
  const float radii[] = {0.3f, 0.25f, 0.2f, 0.1f};
  tube_mesh(m, points, radii, 7, 0, 0.0f, white);
  for (std::size_t t = 0; t < m.indices.size(); t += 3) {
    const glm::vec3 a = m.positions[m.indices[t]], b = m.positions[m.indices[t + 1]], c = m.positions[m.indices[t + 2]];
    // The winding is compared with the shading normal at the triangle's first corner. Zero passes,
    // so a triangle without area does not fail.
    EXPECT_GE(glm::dot(glm::cross(b - a, c - a), m.normals[m.indices[t]]), 0.0f) << t;
  }
}

TEST(TubeMesh, DegenerateCentreLinesStayFinite) {
  const std::vector<std::vector<glm::vec3>> lines = {
      {{0, 0, 0}, {0, 0, 0}},                        // coincident: tangent falls back to +Y
      {{0, 0, 0}, {0, 1, 0}, {0, 0.5f, 0}},          // turns straight back
      {{0, 0, 0}, {0, 0, -1}, {0, 0, 0}, {0, 0, -1}},  // back and forth along -z
  };
  for (const auto& line : lines) {
    FloraMesh m;
    const std::vector<float> radii(line.size(), 0.2f);
    tube_mesh(m, line, radii, 5, 0, 0.0f, white);
    // Repeated points are not merged: two coincident ones still give two rings of six and a tip,
    // 13 vertices.
    EXPECT_EQ(m.vertex_count(), line.size() * 6 + 1);
    for (std::uint32_t v = 0; v < m.vertex_count(); ++v) {
      EXPECT_TRUE(finite(m.positions[v]) && finite(m.normals[v])) << line.size();
    }
    // Each ring keeps its radius: the frame did not collapse.
    for (std::size_t i = 0; i < line.size(); ++i) {
      // One vertex stands for its ring. A frame of zero length would put it on the centre line, at
      // distance 0.
      EXPECT_NEAR(glm::length(m.positions[i * 6 + 2] - line[i]), 0.2f, 1e-5f) << i;
    }
  }
}

TEST(TubeMesh, RibsCutGroovesAndTheColourRuleSeesThem) {
  FloraMesh m;
  const glm::vec3 points[] = {{0, 0, 0}, {0, 1, 0}};
  const float radii[] = {1.0f, 1.0f};
  // The rule hands its two arguments back as red and green, so the checks below can read them from
  // the vertex colours.
  tube_mesh(m, points, radii, 8, 2, 0.25f, [](float along, float groove) { return glm::vec3(along, groove, 0); });
  // Two ribs over eight segments: ribs at j = 0, 4, grooves at j = 2, 6.
  EXPECT_NEAR(glm::length(m.positions[0]), 1.0f, 1e-6f);
  EXPECT_NEAR(glm::length(m.positions[2]), 0.75f, 1e-6f);
  EXPECT_NEAR(m.colors[2].y, 1.0f, 1e-6f);
  // Vertex 1 lies midway between the rib at 0 and the groove at 2, hence a groove value of 0.5.
  EXPECT_NEAR(m.colors[1].y, 0.5f, 1e-6f);
  // Rings hold nine vertices here, so index 9 opens the second ring, where the position along the
  // tube is 1.
  EXPECT_EQ(m.colors[9].x, 1.0f);
  EXPECT_EQ(m.colors[0].x, 0.0f);
  // The tip takes the rule at the end with no groove.
  EXPECT_EQ(m.colors.back(), glm::vec3(1, 0, 0));
}

TEST(TubeMesh, CactusFormShadesGroovesDarkerAndTheTipLighter) {
  FloraMesh m;
  const glm::vec3 points[] = {{0, 0, 0}, {0, 1, 0}};
  const float radii[] = {0.2f, 0.2f};
  tube_mesh(m, points, radii, 8, 2, glm::vec3(1.0f));
  // The line runs along y, so x and z give the distance from it. The groove cuts away a share of
  // the radius: 0.2 * 0.86 = 0.172.
  EXPECT_NEAR(glm::length(glm::vec2(m.positions[2].x, m.positions[2].z)), 0.2f * 0.86f, 1e-6f);
  // Ribs take 0.9 and grooves 0.55 of the colour, both times 0.85 at the base, giving 0.765 and
  // 0.4675. The tip reaches 0.9 * 1.1 = 0.99.
  EXPECT_NEAR(m.colors[0].x, 0.9f * 0.85f, 1e-6f);
  EXPECT_NEAR(m.colors[2].x, 0.55f * 0.85f, 1e-6f);
  EXPECT_NEAR(m.colors.back().x, 0.9f * 1.1f, 1e-6f);
}

}  // namespace
