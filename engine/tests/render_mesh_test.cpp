/*
 * Breaks a valid quad in one way at a time to see that validation reports the right fault, then
 * checks generated tangents against the direction of the texture coordinates.
 */
#include "engine/render/mesh.hpp"

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

using engine::render::Mesh;

namespace {

Mesh quad() {
  Mesh m;
  m.positions = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  m.normals.assign(4, {0, 0, 1});
  m.uv0 = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  m.indices = {0, 1, 2, 0, 2, 3};
  return m;
}

}  // namespace

TEST(RenderMesh, ValidateNamesTheFault) {
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    void (*spoil)(Mesh&);
    const char* expect;  // substring, or null for valid
  };
  const Case cases[] = {
      {"valid", [](Mesh&) {}, nullptr},
      {"short normals", [](Mesh& m) { m.normals.pop_back(); }, "normals"},
      {"index out of range", [](Mesh& m) { m.indices[4] = 9; }, "out of range"},
      {"ragged indices", [](Mesh& m) { m.indices.pop_back(); }, "multiple of 3"},
      {"weights without joints",
       [](Mesh& m) {
         m.weights.assign(4, {1, 0, 0, 0});
       },
       "joints"},
  };
  for (const Case& c : cases) {
    // A new quad for each case, so no damage carries over.
    Mesh m = quad();
    c.spoil(m);
    auto error = m.validate();
    if (!c.expect) {
      EXPECT_FALSE(error) << c.name << ": " << *error;
    } else {
      ASSERT_TRUE(error) << c.name;
      EXPECT_NE(error->find(c.expect), std::string::npos) << c.name << ": " << *error;
    }
  }
}

TEST(RenderMesh, TangentsFollowUvAndHandedness) {
  Mesh m = quad();
  ASSERT_TRUE(m.generate_tangents());
  // u grows along +X, which gives the tangent. Normal cross tangent is +Y, the way v grows, so w
  // is +1.
  for (const auto& t : m.tangents) {
    EXPECT_NEAR(t.x, 1.0f, 1e-5f);
    EXPECT_NEAR(t.w, 1.0f, 1e-5f);
  }
  // Mirrored u flips the tangent and the handedness.
  for (auto& uv : m.uv0) uv.x = 1.0f - uv.x;
  // Runs on a mesh that already has tangents, which must be replaced.
  ASSERT_TRUE(m.generate_tangents());
  for (const auto& t : m.tangents) {
    EXPECT_NEAR(t.x, -1.0f, 1e-5f);
    EXPECT_NEAR(t.w, -1.0f, 1e-5f);
  }
  Mesh bare;
  // Positions alone are not enough to derive tangents.
  bare.positions = m.positions;
  EXPECT_FALSE(bare.generate_tangents());
}
