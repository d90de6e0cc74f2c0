/*
 * Tests tangent generation, first on small meshes whose answers are known, then by comparing it
 * with a slower reference on varied ones. The reference welds vertices that agree in position,
 * normal and uv, adds up the uv direction of each face weighted by its corner angle, and writes a
 * unit tangent with the bitangent sign in w. Plain and mirrored uvs are summed apart, and the
 * heavier side wins. The final comparison is exact, so even a changed order of additions in either
 * version can make it fail.
 */
#include "engine/mesh/tangents.hpp"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "engine/mesh/shapes.hpp"

namespace {

using engine::render::Mesh;

// The method as first written (a node map for the weld, the exact corner angle), kept to check
// the faster one against.
namespace reference {

// Position, normal and uv in one array, compared by their bits: +0 and -0 differ, and a NaN equals
// an identical NaN.
struct Key {
  float v[8];
  bool operator==(const Key& o) const { return std::memcmp(v, o.v, sizeof v) == 0; }
};
struct KeyHash {
  // Hashes the bits and not the values, to agree with operator==, since equal keys must have equal
  // hashes.
  std::size_t operator()(const Key& k) const {
    std::uint32_t bits[8];
    std::memcpy(bits, k.v, sizeof bits);
    std::uint64_t h = 1469598103934665603ull;
    for (std::uint32_t b : bits) h = (h ^ b) * 1099511628211ull;
    return static_cast<std::size_t>(h);
  }
};

// Removes the part of v along n, which holds only for an n of unit length.
glm::vec3 project(glm::vec3 v, glm::vec3 n) { return v - n * glm::dot(n, v); }

glm::vec3 safe_normalize(glm::vec3 v) {
  const float len = glm::length(v);
  // Tiny, infinite and NaN lengths all give the zero vector, which the callers read as "no
  // direction".
  return len > 1e-20f && std::isfinite(len) ? v / len : glm::vec3(0.0f);
}

// The caller must supply a normal and a uv for each position and a corner count that is a multiple
// of three; nothing is checked here.
std::vector<glm::vec4> tangents(const Mesh& mesh) {
  const std::size_t n = mesh.positions.size();
  const std::size_t corners = mesh.indices.empty() ? n : mesh.indices.size();
  auto index = [&](std::size_t k) -> std::uint32_t {
    return mesh.indices.empty() ? static_cast<std::uint32_t>(k) : mesh.indices[k];
  };
  std::vector<std::uint32_t> group(n);
  std::unordered_map<Key, std::uint32_t, KeyHash> welded;
  for (std::size_t i = 0; i < n; ++i) {
    const glm::vec3 p = mesh.positions[i], nm = mesh.normals[i];
    const glm::vec2 t = mesh.uv0[i];
    // try_emplace keeps the first entry, so group[i] is the lowest index among equal vertices. If
    // vertex 4 copies vertex 0, both get group 0.
    group[i] = welded.try_emplace(Key{{p.x, p.y, p.z, nm.x, nm.y, nm.z, t.x, t.y}}, static_cast<std::uint32_t>(i))
                   .first->second;
  }
  // With a single sum, opposite directions from plain and mirrored faces could cancel at a vertex
  // they share.
  struct Accumulator {
    glm::vec3 preserving{0.0f}, flipping{0.0f};
    float preserving_weight = 0.0f, flipping_weight = 0.0f;
  };
  std::vector<Accumulator> acc(n);
  for (std::size_t k = 0; k < corners; k += 3) {
    const std::uint32_t v[3] = {index(k), index(k + 1), index(k + 2)};
    const glm::vec3 p0 = mesh.positions[v[0]], p1 = mesh.positions[v[1]], p2 = mesh.positions[v[2]];
    const glm::vec2 t0 = mesh.uv0[v[0]], t1 = mesh.uv0[v[1]], t2 = mesh.uv0[v[2]];
    const glm::vec3 d1 = p1 - p0, d2 = p2 - p0;
    const glm::vec2 s1 = t1 - t0, s2 = t2 - t0;
    // Twice the signed uv area, negative where the uvs are mirrored. For uvs (0,1), (0,0), (1,0)
    // the differences are s1 = (0,-1) and s2 = (1,-1), so the area is 1.
    const float area = s1.x * s2.y - s1.y * s2.x;
    // Written as a negated comparison so that a NaN area is skipped as well.
    if (!(std::abs(area) > FLT_MIN)) continue;
    const bool preserving = area > 0.0f;
    // The direction in which u grows. It is not divided by the area, because only the sign matters
    // before normalizing. In the quad with the uvs above, -1 * (0,0,1) + 1 * (1,0,1) gives
    // (1,0,0).
    const glm::vec3 face_tangent = (s2.y * d1 - s1.y * d2) * (preserving ? 1.0f : -1.0f);
    for (int c = 0; c < 3; ++c) {
      const std::uint32_t vi = v[c];
      const glm::vec3 nrm = mesh.normals[vi];
      const glm::vec3 t = safe_normalize(project(face_tangent, nrm));
      const glm::vec3 pc = mesh.positions[vi];
      // Both edges are laid into the plane of the vertex normal first, so the angle is measured
      // around that normal.
      const glm::vec3 e1 = safe_normalize(project(mesh.positions[v[(c + 1) % 3]] - pc, nrm));
      const glm::vec3 e2 = safe_normalize(project(mesh.positions[v[(c + 2) % 3]] - pc, nrm));
      // Rounding can push the dot product slightly past 1, where acos would return NaN.
      const float angle = std::acos(glm::clamp(glm::dot(e1, e2), -1.0f, 1.0f));
      // A corner without a direction must not add its weight either, or it could sway the choice
      // between the two sums.
      if (!std::isfinite(angle) || glm::dot(t, t) == 0.0f) continue;
      Accumulator& a = acc[group[vi]];
      (preserving ? a.preserving : a.flipping) += t * angle;
      (preserving ? a.preserving_weight : a.flipping_weight) += angle;
    }
  }
  std::vector<glm::vec4> out(n);
  for (std::size_t i = 0; i < n; ++i) {
    const Accumulator& a = acc[group[i]];
    // A tie goes to the preserving side. That includes vertices without any usable face, where
    // both weights are 0, so their w is 1.
    const bool preserving = a.preserving_weight >= a.flipping_weight;
    glm::vec3 t = safe_normalize(preserving ? a.preserving : a.flipping);
    if (glm::dot(t, t) == 0.0f) {
      const glm::vec3 nm = mesh.normals[i];
      // Picks an axis that is not close to the normal, since projecting a parallel one would leave
      // nothing. For the normal (0,1,0) this gives (1,0,0).
      const glm::vec3 axis = std::abs(nm.x) < 0.9f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
      t = safe_normalize(project(axis, nm));
    }
    // A normal containing NaN defeats the fallback above too, and this fixed axis still gives a
    // unit vector.
    if (glm::dot(t, t) == 0.0f) t = {1.0f, 0.0f, 0.0f};
    out[i] = glm::vec4(t, preserving ? 1.0f : -1.0f);
  }
  return out;
}

}  // namespace reference

// One flat quad in the xz plane facing up, wound counter-clockwise seen from above, with the
// given uv at each corner.
Mesh quad(glm::vec2 uv0, glm::vec2 uv1, glm::vec2 uv2, glm::vec2 uv3) {
  Mesh m;
  m.positions = {{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}};
  m.normals.assign(4, glm::vec3(0, 1, 0));
  m.uv0 = {uv0, uv1, uv2, uv3};
  // The two triangles share the diagonal from 0 to 2.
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
  // Taken by value, because the cases are const and generate_tangents writes into the mesh.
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
  // Runs to 16 inclusive: the last column stands where the first does but has u = 1 instead of 0.
  // Without it u would run backwards across the closing face.
  for (int k = 0; k <= columns; ++k) {
    const float a = 6.2831853f * k / columns;
    for (float y : {0.0f, 1.0f}) {
      m.positions.push_back({std::cos(a), y, std::sin(a)});
      m.normals.push_back({std::cos(a), 0.0f, std::sin(a)});
      m.uv0.push_back({float(k) / columns, y});
    }
  }
  for (std::uint32_t k = 0; k < columns; ++k) {
    // Each column stores its lower vertex at 2k and its upper one at 2k + 1.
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
    // The normal is (cos a, 0, sin a), and its derivative by the angle, (-sin a, 0, cos a), is the
    // direction of travel.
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
  // The triangles no longer share an index, so only their equal contents tie 4 to 0 and 5 to 2.
  m.indices = {0, 1, 2, 4, 5, 3};
  ASSERT_EQ(engine::mesh::generate_tangents(m), std::nullopt);
  EXPECT_EQ(m.tangents[0], m.tangents[4]);
  EXPECT_EQ(m.tangents[2], m.tangents[5]);
}

TEST(MeshTangents, DegenerateUvsStillGiveUnitPerpendicularTangents) {
  // With one uv for all corners no face has any uv area, so each tangent has to come from the
  // fallback, perpendicular to the normal +y.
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
    // A phrase that the error message must contain.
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
    // quad() sets no tangents, so an empty list shows that nothing was written before the refusal.
    EXPECT_TRUE(m.tangents.empty());
  }
}

TEST(MeshTangents, UnindexedMeshesUseEveryThreePositions) {
  Mesh m = quad({0, 0}, {0, 1}, {1, 1}, {1, 0});
  m.indices.clear();
  // Without indices every three positions form a triangle, so the four corners are cut down to
  // three.
  m.positions.resize(3);
  m.normals.resize(3);
  m.uv0.resize(3);
  ASSERT_EQ(engine::mesh::generate_tangents(m), std::nullopt);
  EXPECT_EQ(m.tangents.size(), 3u);
}

// Meshes that exercise the weld and the weighting: smooth closed shapes with seams, copies of
// vertices, mirrored uvs beside plain ones, a sliver, a zero-area uv triangle and signed zeros.
std::vector<std::pair<const char*, Mesh>> varied_meshes() {
  std::vector<std::pair<const char*, Mesh>> out;
  out.emplace_back("sphere", engine::mesh::uv_sphere(2.0f, 24, 12));
  out.emplace_back("torus", engine::mesh::torus(0.3f, 1.0f, 12, 24));
  // A bumpy 12 x 12 grid, its right half mirrored in u, every vertex stored twice.
  Mesh grid;
  const int cells = 12;
  for (int z = 0; z <= cells; ++z) {
    for (int x = 0; x <= cells; ++x) {
      const float y = 0.2f * std::sin(0.9f * x) * std::cos(0.7f * z);
      grid.positions.push_back({float(x), y, float(z)});
      grid.normals.push_back(glm::normalize(glm::vec3(-0.18f * std::cos(0.9f * x), 1.0f, 0.14f * std::sin(0.7f * z))));
      // u climbs to column 6 and falls again, so column 7 has the same u as column 5. Plain and
      // mirrored faces meet in column 6, where both sums get a share.
      const float u = x <= cells / 2 ? float(x) : float(cells - x);
      grid.uv0.push_back({u / cells, float(z) / cells});
    }
  }
  const auto stride = static_cast<std::uint32_t>(cells + 1);
  // Taken before the loop below makes the list grow. It is 13 * 13 = 169, the distance from a
  // vertex to its copy.
  const auto copies = static_cast<std::uint32_t>(grid.positions.size());
  for (std::uint32_t i = 0; i < copies; ++i) {
    grid.positions.push_back(grid.positions[i]);
    grid.normals.push_back(grid.normals[i]);
    grid.uv0.push_back(grid.uv0[i]);
  }
  for (std::uint32_t z = 0; z < stride - 1; ++z) {
    for (std::uint32_t x = 0; x < stride - 1; ++x) {
      // Alternate cells swap originals and copies, and each triangle mixes the two, so a missed
      // weld would split the sums around a vertex.
      const std::uint32_t v = z * stride + x, w = v + stride, o = (x + z) % 2 ? copies : 0;
      grid.indices.insert(grid.indices.end(), {v + o, w, v + 1, v + 1 + o, w + o, w + 1});
    }
  }
  out.emplace_back("mirrored grid with copies", grid);
  // A flat-shaded box turned off the axes, four corners a face, uvs projected on each face.
  Mesh box;
  // A rotation with unit columns at right angles, which keeps lengths and angles as they are.
  const glm::mat3 turn = glm::mat3(glm::vec3(0.8f, 0.36f, -0.48f), glm::vec3(-0.6f, 0.48f, -0.64f), glm::vec3(0.0f, 0.8f, 0.6f));
  for (int axis = 0; axis < 3; ++axis) {
    for (const float side : {-1.0f, 1.0f}) {
      glm::vec3 n(0.0f), u(0.0f), w(0.0f);
      n[axis] = side;
      u[(axis + 1) % 3] = 0.7f;
      // The side factor turns w along with n, so the corners wind outwards on both faces of an
      // axis. The uvs below come from the local coordinates, so the faces on the negative side are
      // mirrored.
      w[(axis + 2) % 3] = 0.45f * side;
      const auto first = static_cast<std::uint32_t>(box.positions.size());
      for (const glm::vec2 c : {glm::vec2(-1, -1), glm::vec2(1, -1), glm::vec2(1, 1), glm::vec2(-1, 1)}) {
        const glm::vec3 local = 0.6f * n + c.x * u + c.y * w;
        box.positions.push_back(turn * local);
        box.normals.push_back(glm::normalize(turn * n));
        box.uv0.push_back({0.37f * local[(axis + 1) % 3], 0.37f * local[(axis + 2) % 3]});
      }
      box.indices.insert(box.indices.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
    }
  }
  out.emplace_back("turned flat box", box);
  Mesh odd = quad({0, 0}, {0, 1}, {1, 1}, {1, 0});
  // A sliver (three nearly collinear points), a triangle with no uv area, and a signed zero
  // that must not weld with +0.
  odd.positions.insert(odd.positions.end(), {{0, 0, 0}, {1, 0, 1e-7f}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {-0.0f, 0, 0}});
  // The added vertices 4 to 9 all get the quad's normal, which leaves position and uv to decide
  // what welds.
  odd.normals.resize(odd.positions.size(), glm::vec3(0, 1, 0));
  odd.uv0.insert(odd.uv0.end(), {{0, 0}, {0.5f, 0.5f}, {1, 0}, {0.3f, 0.3f}, {0.3f, 0.3f}, {0, 0}});
  // The sliver is 4, 5, 6, and its vertex 4 repeats vertex 0 and welds with it. Vertex 9 differs
  // from vertex 0 only in the sign of its zero.
  odd.indices.insert(odd.indices.end(), {4, 5, 6, 7, 8, 7, 9, 1, 2});
  out.emplace_back("sliver, no uv area, signed zero", odd);
  return out;
}

TEST(MeshTangents, MatchTheMethodAsFirstWritten) {
  for (auto& [name, mesh] : varied_meshes()) {
    // The reference does not read mesh.tangents, so it can run on the same mesh that is filled in
    // next.
    const std::vector<glm::vec4> expected = reference::tangents(mesh);
    ASSERT_EQ(engine::mesh::generate_tangents(mesh), std::nullopt) << name;
    ASSERT_EQ(mesh.tangents.size(), expected.size()) << name;
    for (std::size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(mesh.tangents[i], expected[i]) << name << " vertex " << i;
    }
  }
}

}  // namespace
