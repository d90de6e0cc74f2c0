#pragma once
// Checks shared by the scenery builder tests.
#include "engine/render/mesh.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace flora_checks {

// Two builds with one seed agree vertex for vertex; another seed gives another piece; the mesh
// is well formed with finite positions.
inline void expect_deterministic(const std::string& name, const std::function<engine::render::Mesh(std::uint32_t)>& build) {
  SCOPED_TRACE(name);
  for (std::uint32_t seed : {0u, 1u, 2u, 3u, 4000000000u}) {
    const engine::render::Mesh a = build(seed);
    const engine::render::Mesh b = build(seed);
    EXPECT_FALSE(a.validate().has_value());
    EXPECT_GT(a.indices.size(), 0u);
    EXPECT_EQ(a.indices.size() % 3, 0u);
    EXPECT_EQ(a.positions, b.positions);
    EXPECT_EQ(a.normals, b.normals);
    EXPECT_EQ(a.colors, b.colors);
    EXPECT_EQ(a.uv0, b.uv0);
    EXPECT_EQ(a.indices, b.indices);
    for (const glm::vec3& p : a.positions) {
      ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << seed;
    }
    for (const glm::vec4& c : a.colors) ASSERT_TRUE(std::isfinite(c.r) && c.r >= 0.0f && c.a == 1.0f) << seed;
  }
  EXPECT_NE(build(1).positions, build(2).positions);
}

inline float top_y(const engine::render::Mesh& m) {
  float y = -1e9f;
  for (const glm::vec3& p : m.positions) y = std::max(y, p.y);
  return y;
}

}  // namespace flora_checks
