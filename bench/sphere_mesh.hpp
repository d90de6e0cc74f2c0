#pragma once
// The latitude-longitude sphere the render benches draw: a header, as every bench source is a
// program of its own.
#include "engine/render/mesh.hpp"

#include <glm/geometric.hpp>

#include <cmath>
#include <cstdint>
#include <numbers>

namespace bench {

// A sphere of `radius`, `rings` by `segments` quads, its height times `squash`; normals follow the
// squash and uv runs 0 to 1 around and down.
inline engine::render::Mesh lat_long_sphere(int rings, int segments, float radius, float squash = 1.0f) {
  engine::render::Mesh m;
  for (int r = 0; r <= rings; ++r) {
    const float v = static_cast<float>(r) / static_cast<float>(rings), phi = v * std::numbers::pi_v<float>;
    for (int s = 0; s <= segments; ++s) {
      const float u = static_cast<float>(s) / static_cast<float>(segments),
                  theta = u * 2.0f * std::numbers::pi_v<float>;
      const glm::vec3 n(std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta));
      m.positions.push_back(glm::vec3(n.x, n.y * squash, n.z) * radius);
      m.normals.push_back(glm::normalize(glm::vec3(n.x, n.y / squash, n.z)));
      m.uv0.push_back({u, v});
    }
  }
  const auto row = static_cast<std::uint32_t>(segments + 1);
  for (std::uint32_t r = 0; r < static_cast<std::uint32_t>(rings); ++r) {
    for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s) {
      const std::uint32_t a = r * row + s, b = a + row;
      m.indices.insert(m.indices.end(), {a, a + 1, b, a + 1, b + 1, b});
    }
  }
  return m;
}

}  // namespace bench
