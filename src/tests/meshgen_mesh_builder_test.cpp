/*
 * Checks how a mesh builder turns vertices, quads, triangles and appended parts into parallel
 * arrays of positions, normals, uvs and colours plus an index list. The first tests pin the rules
 * for a single vertex: a unit normal or up, a box-projected uv, the current colour. The face and
 * append tests then rely on those rules, with indices counted from the vertices already present.
 * The last tests hand a finished builder to build(), which moves the arrays into an engine mesh
 * and adds tangents when it can.
 */
#include "visuals/meshgen/mesh_builder.hpp"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <limits>

namespace {

using kestrune::visuals::meshgen::box_uv;
using kestrune::visuals::meshgen::MeshBuilder;
using kestrune::visuals::meshgen::normalize_or_up;

TEST(MeshBuilder, VertexNormalisesAndBoxProjectsWithTiesToYThenX) {
  struct Case {
    glm::vec3 normal;
    glm::vec3 stored;
    glm::vec2 uv;
  };
  // Three different coordinates make the uv show which axis was dropped. At scale 0.5 each is
  // divided by 0.5, so dropping y gives (1, 3) -> (2, 6), dropping x gives (3, 2) -> (6, 4) and
  // dropping z gives (1, 2) -> (2, 4).
  const glm::vec3 p{1.0f, 2.0f, 3.0f};
  const float r = 1.0f / std::sqrt(2.0f);
  const Case cases[] = {
      {{0, 0, 0}, {0, 1, 0}, {2.0f, 6.0f}},    // degenerate: up, y-projected
      {{1, 1, 0}, {r, r, 0}, {2.0f, 6.0f}},    // x-y tie goes to y
      {{1, 0, 1}, {r, 0, r}, {6.0f, 4.0f}},    // x-z tie goes to x
      {{0, 0, -3}, {0, 0, -1}, {2.0f, 4.0f}},  // z-dominant
      {{-5, 1, 2}, glm::normalize(glm::vec3(-5, 1, 2)), {6.0f, 4.0f}},
  };
  for (const Case& c : cases) {
    MeshBuilder m(0.5f);
    EXPECT_EQ(m.vertex(p, c.normal), 0u);
    EXPECT_NEAR(glm::distance(m.normals[0], c.stored), 0.0f, 1e-6f);
    EXPECT_EQ(m.uvs[0], c.uv);
    EXPECT_EQ(m.colors[0], glm::vec4(1.0f));
  }
}

TEST(MeshBuilder, VertexKeepsAnExplicitUvAndTheCurrentColour) {
  MeshBuilder m(1.0f);
  m.vertex({0, 0, 0}, {0, 1, 0});
  // Set between the two vertices, so vertex 1 must take the colour held at the time of its own
  // call.
  m.color = {0.2f, 0.3f, 0.4f, 0.5f};
  EXPECT_EQ(m.vertex({5, 5, 5}, {0, 1, 0}, glm::vec2(0.25f, 0.75f)), 1u);
  EXPECT_EQ(m.uvs[1], glm::vec2(0.25f, 0.75f));
  EXPECT_EQ(m.colors[1], glm::vec4(0.2f, 0.3f, 0.4f, 0.5f));
  EXPECT_TRUE(m.indices.empty());
}

TEST(MeshBuilder, NormalisingFallsBackToUpForInfiniteAndUndefinedVectors) {
  const float inf = std::numeric_limits<float>::infinity();
  // Infinity divided by an infinite length is NaN, so checking for a zero length alone would not
  // catch this input.
  EXPECT_EQ(normalize_or_up({inf, 0, 0}), glm::vec3(0, 1, 0));
  EXPECT_EQ(normalize_or_up({std::nanf(""), 1, 0}), glm::vec3(0, 1, 0));
  // 1e-30 squared is 1e-60, which a float rounds to zero, so the vector counts as having no
  // length.
  EXPECT_EQ(normalize_or_up({0, 0, 1e-30f}), glm::vec3(0, 1, 0));  // reciprocal overflows
  EXPECT_EQ(normalize_or_up({0, 0, -4}), glm::vec3(0, 0, -1));
}

TEST(MeshBuilder, QuadWindingDecidesItsFacingAndIndicesAreRelative) {
  MeshBuilder m(1.0f);
  m.vertex({9, 9, 9}, {0, 1, 0});  // so the quad's indices start at 1
  // The normal follows (b - a) x (c - a): here (1, 0, 0) x (1, 0, 1) = (0, -1, 0). The next quad
  // visits the same corners in reverse and so faces up.
  m.quad({0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1});
  m.quad({0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0});
  ASSERT_EQ(m.vertex_count(), 9u);
  EXPECT_EQ(m.normals[1], glm::vec3(0, -1, 0));
  EXPECT_EQ(m.normals[5], glm::vec3(0, 1, 0));
  // A quad is split along the diagonal from its first to its third corner: base 1 gives 1 2 3 and
  // 1 3 4, base 5 gives 5 6 7 and 5 7 8.
  const std::vector<std::uint32_t> expected{1, 2, 3, 1, 3, 4, 5, 6, 7, 5, 7, 8};
  EXPECT_EQ(m.indices, expected);
  EXPECT_EQ(m.uvs[3], glm::vec2(1.0f, 1.0f));
}

TEST(MeshBuilder, DegenerateTriangleIsKeptFacingUp) {
  MeshBuilder m(1.0f);
  // The points lie on one line, so the cross product is zero and the normal falls back to up. The
  // triangle still keeps its vertices and indices, which lets callers count on fixed totals.
  m.triangle({0, 0, 0}, {1, 1, 1}, {2, 2, 2});
  ASSERT_EQ(m.vertex_count(), 3u);
  EXPECT_EQ(m.normals[2], glm::vec3(0, 1, 0));
  EXPECT_EQ(m.indices, (std::vector<std::uint32_t>{0, 1, 2}));
  m.triangle({0, 0, 0}, {0, 0, 1}, {1, 0, 0});
  EXPECT_EQ(m.normals[3], glm::vec3(0, 1, 0));
}

TEST(MeshBuilder, AppendScalesRotatesMovesAndReprojects) {
  MeshBuilder part(0.5f);
  part.color = {1.0f, 0.0f, 0.0f, 1.0f};
  part.quad({0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0});  // faces up, spans x 0..1
  part.vertex({1, 0, 0}, {1, 0, 0});
  // The two builders differ in uv scale, so uvs merely copied from the part would fail the
  // comparison at the end.
  MeshBuilder whole(2.0f);
  // Takes index 0, so the part's indices must be shifted by one.
  whole.vertex({0, 0, 0}, {0, 1, 0});
  const glm::quat quarter_about_z = glm::angleAxis(glm::half_pi<float>(), glm::vec3(0, 0, 1));
  whole.append(part, {10, 0, 0}, quarter_about_z, {2, 1, 1});

  ASSERT_EQ(whole.vertex_count(), 6u);
  EXPECT_EQ(whole.indices, (std::vector<std::uint32_t>{1, 2, 3, 1, 3, 4}));
  // x was doubled, then turned onto y: the far corner (1, 0, 1) lands at (10, 2, 1).
  EXPECT_NEAR(glm::distance(whole.positions[3], glm::vec3(10, 2, 1)), 0.0f, 1e-5f);
  // The up normal turns to -x, unscaled; the +x normal of the lone vertex turns to +y.
  EXPECT_NEAR(glm::distance(whole.normals[1], glm::vec3(-1, 0, 0)), 0.0f, 1e-6f);
  EXPECT_NEAR(glm::distance(whole.normals[5], glm::vec3(0, 1, 0)), 0.0f, 1e-6f);
  // The part is stretched by 2 along x, the very axis of this normal, so a normal scaled like a
  // position and not renormalised would have length 2.
  EXPECT_NEAR(glm::length(whole.normals[5]), 1.0f, 1e-6f);
  // UVs come from the new position and normal under the receiving builder's scale.
  for (std::size_t i = 1; i < whole.vertex_count(); ++i) {
    EXPECT_EQ(whole.uvs[i], box_uv(whole.positions[i], whole.normals[i], 2.0f)) << i;
    EXPECT_EQ(whole.colors[i], glm::vec4(1, 0, 0, 1));
  }
}

TEST(MeshBuilder, AppendTakesAnEngineTransform) {
  MeshBuilder part(1.0f);
  part.triangle({0, 0, 0}, {0, 0, 1}, {1, 0, 0});
  MeshBuilder a(1.0f), b(1.0f);
  const glm::quat turn = glm::angleAxis(0.4f, glm::vec3(0, 1, 0));
  a.append(part, {1, 2, 3}, turn, {2, 2, 2});
  b.append(part, engine::transform::Transform{{1, 2, 3}, turn, {2, 2, 2}});
  // Compared exactly: both overloads must apply the same scale, rotation and translation with the
  // same arithmetic.
  EXPECT_EQ(a.positions, b.positions);
  EXPECT_EQ(a.normals, b.normals);
}

TEST(MeshBuilder, AppendingAnEmptyBuilderChangesNothing) {
  MeshBuilder m(1.0f);
  m.triangle({0, 0, 0}, {0, 0, 1}, {1, 0, 0});
  const MeshBuilder before = m;
  // The empty part has another uv scale and an offset, and neither may touch the vertices already
  // held.
  m.append(MeshBuilder(3.0f), {1, 2, 3});
  EXPECT_EQ(m.positions, before.positions);
  EXPECT_EQ(m.indices, before.indices);
  EXPECT_EQ(m.uvs, before.uvs);
}

TEST(MeshBuilderDeath, AppendOfABuilderWithMissingNormalsStops) {
  MeshBuilder broken(1.0f);
  broken.triangle({0, 0, 0}, {0, 0, 1}, {1, 0, 0});
  // Leaves three positions but two normals, a mismatch that append must refuse by ending the
  // process.
  broken.normals.pop_back();
  MeshBuilder m(1.0f);
  EXPECT_DEATH(m.append(broken, {0, 0, 0}), "fewer normals");
}

}  // namespace

#include "meshgen_log_capture.hpp"
#include "visuals/meshgen/primitives.hpp"

namespace {

TEST(MeshBuilderBuild, MovesEveryAttributeAndAddsTangents) {
  MeshBuilder m(1.0f);
  m.color = {0.1f, 0.2f, 0.3f, 1.0f};
  kestrune::visuals::meshgen::bevel_box(m, {1, 2, 3}, 0.1f);
  // Copied first, because build() is called on an rvalue and takes the arrays out of m.
  const auto positions = m.positions;
  const auto uvs = m.uvs;
  engine::render::Mesh mesh = std::move(m).build();
  EXPECT_EQ(mesh.positions, positions);
  EXPECT_EQ(mesh.uv0, uvs);
  // The totals fit six face quads, twelve edge quads and eight corner triangles: 24 + 48 + 24 = 96
  // vertices and 36 + 72 + 24 = 132 indices.
  EXPECT_EQ(mesh.normals.size(), 96u);
  EXPECT_EQ(mesh.colors, std::vector<glm::vec4>(96, glm::vec4(0.1f, 0.2f, 0.3f, 1.0f)));
  EXPECT_EQ(mesh.indices.size(), 132u);
  ASSERT_EQ(mesh.tangents.size(), 96u);
  EXPECT_EQ(mesh.validate(), std::nullopt);
  for (std::size_t i = 0; i < 96; ++i) {
    EXPECT_NEAR(glm::dot(glm::vec3(mesh.tangents[i]), mesh.normals[i]), 0.0f, 1e-5f) << i;
  }
}

TEST(MeshBuilderBuild, FailedTangentsAreWarnedAboutAndLeftOut) {
  // Must exist before build() runs, or the warning would not be captured.
  kestrune::testing::LogCapture log("kestrune::visuals::meshgen");
  MeshBuilder m(1.0f);
  m.triangle({0, 0, 0}, {0, 0, 1}, {1, 0, 0});
  m.uvs.pop_back();  // only a broken builder can fail
  engine::render::Mesh mesh = std::move(m).build();
  EXPECT_TRUE(mesh.tangents.empty());
  EXPECT_EQ(mesh.positions.size(), 3u);
  EXPECT_EQ(log.count("warning|mesh tangents: the mesh has no texture coordinates"), 1u) << log.text();
}

}  // namespace
