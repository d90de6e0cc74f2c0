/*
 * Checks a mesh's vertex arrays, derives tangents from its normals and uvs, and measures its
 * bounds. The arrays run parallel to positions, and triangles come from index triples or, without
 * indices, from consecutive vertices. generate_tangents() reads indices unchecked, so validate()
 * should have passed before it runs.
 */
#include "engine/render/mesh.hpp"

#include <fmt/format.h>
#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine::render {

// Returns the first problem found, or nothing for a valid mesh. An empty optional array counts as
// absent.
std::optional<std::string> Mesh::validate() const {
  const std::size_t n = positions.size();
  auto check = [n](std::size_t size, const char* name) -> std::optional<std::string> {
    if (size != 0 && size != n) return fmt::format("mesh {} has {} entries for {} positions", name, size, n);
    return std::nullopt;
  };
  if (auto e = check(normals.size(), "normals")) return e;
  if (auto e = check(uv0.size(), "uv0")) return e;
  if (auto e = check(colors.size(), "colors")) return e;
  if (auto e = check(tangents.size(), "tangents")) return e;
  if (auto e = check(joints.size(), "joints")) return e;
  if (auto e = check(weights.size(), "weights")) return e;
  if (joints.empty() != weights.empty())
    return std::string("mesh has joints without weights or weights without joints");
  if (indices.empty()) {
    if (n % 3 != 0) return fmt::format("non-indexed mesh has {} positions, not a multiple of 3", n);
  } else {
    if (indices.size() % 3 != 0)
      return fmt::format("mesh has {} indices, not a multiple of 3", indices.size());
    for (std::uint32_t i : indices) {
      if (i >= n) return fmt::format("mesh index {} is out of range for {} vertices", i, n);
    }
  }
  return std::nullopt;
}

// Returns false and leaves tangents alone unless there are positions with a normal and uv each.
bool Mesh::generate_tangents() {
  const std::size_t n = positions.size();
  if (n == 0 || normals.size() != n || uv0.size() != n) return false;
  std::vector<glm::vec3> tan(n, glm::vec3(0.0f));
  std::vector<glm::vec3> bitan(n, glm::vec3(0.0f));
  const std::size_t count = indices.empty() ? n : indices.size();
  auto index = [&](std::size_t k) -> std::uint32_t {
    return indices.empty() ? static_cast<std::uint32_t>(k) : indices[k];
  };
  for (std::size_t k = 0; k + 2 < count; k += 3) {
    const std::uint32_t i0 = index(k), i1 = index(k + 1), i2 = index(k + 2);
    const glm::vec3 e1 = positions[i1] - positions[i0];
    const glm::vec3 e2 = positions[i2] - positions[i0];
    const glm::vec2 d1 = uv0[i1] - uv0[i0];
    const glm::vec2 d2 = uv0[i2] - uv0[i0];
    const float det = d1.x * d2.y - d2.x * d1.y;
    // A triangle with no uv area has no tangent direction, and dividing by its det would spread
    // huge or infinite values to its vertices.
    if (std::abs(det) < 1e-12f) continue;
    const float r = 1.0f / det;
    // Solves the edges for the directions of growing u and v: uv edges (1,0) and (0,1) give det 1,
    // t = e1 and b = e2. Sums at shared vertices blend the triangles.
    const glm::vec3 t = (e1 * d2.y - e2 * d1.y) * r;
    const glm::vec3 b = (e2 * d1.x - e1 * d2.x) * r;
    for (std::uint32_t i : {i0, i1, i2}) {
      tan[i] += t;
      bitan[i] += b;
    }
  }
  tangents.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    const glm::vec3 nrm = normals[i];
    // Removes the part along the normal, which must be unit length for this to leave t
    // perpendicular.
    glm::vec3 t = tan[i] - nrm * glm::dot(nrm, tan[i]);
    if (glm::dot(t, t) < 1e-20f) {
      // No usable uv gradient: any vector perpendicular to the normal.
      t = std::abs(nrm.x) < 0.9f ? glm::cross(nrm, glm::vec3(1, 0, 0)) : glm::cross(nrm, glm::vec3(0, 1, 0));
    }
    t = glm::normalize(t);
    // The sign records mirrored uvs, so cross(normal, tangent) * w points along the bitangent.
    const float w = glm::dot(glm::cross(nrm, t), bitan[i]) < 0.0f ? -1.0f : 1.0f;
    tangents[i] = glm::vec4(t, w);
  }
  return true;
}

Aabb Mesh::bounds() const {
  if (positions.empty()) return {};
  // Starts inside out so that the first point sets both corners; an empty mesh has returned before
  // this.
  Aabb box{glm::vec3(std::numeric_limits<float>::max()), glm::vec3(-std::numeric_limits<float>::max())};
  for (const glm::vec3& p : positions) {
    box.min = glm::min(box.min, p);
    box.max = glm::max(box.max, p);
  }
  return box;
}

}  // namespace engine::render
