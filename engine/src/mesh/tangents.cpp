#include "engine/mesh/tangents.hpp"

#include <glm/geometric.hpp>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace engine::mesh {
namespace {

// Corners with bit-identical position, normal and uv are one vertex to the method, even when
// the mesh stores them twice.
struct Key {
  float v[8];
  bool operator==(const Key& o) const { return std::memcmp(v, o.v, sizeof v) == 0; }
};
struct KeyHash {
  std::size_t operator()(const Key& k) const {
    std::uint32_t bits[8];
    std::memcpy(bits, k.v, sizeof bits);
    std::uint64_t h = 1469598103934665603ull;
    for (std::uint32_t b : bits) h = (h ^ b) * 1099511628211ull;
    return static_cast<std::size_t>(h);
  }
};

struct Accumulator {
  glm::vec3 preserving{0.0f};  // corners whose uv mapping keeps orientation
  glm::vec3 flipping{0.0f};    // mirrored corners
  float preserving_weight = 0.0f;
  float flipping_weight = 0.0f;
};

glm::vec3 project(glm::vec3 v, glm::vec3 n) { return v - n * glm::dot(n, v); }

glm::vec3 safe_normalize(glm::vec3 v) {
  const float len = glm::length(v);
  return len > 1e-20f && std::isfinite(len) ? v / len : glm::vec3(0.0f);
}

// Any unit vector perpendicular to n, for corners whose uvs give no direction.
glm::vec3 any_perpendicular(glm::vec3 n) {
  const glm::vec3 axis = std::abs(n.x) < 0.9f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
  return safe_normalize(project(axis, n));
}

}  // namespace

std::optional<std::string> generate_tangents(render::Mesh& mesh) {
  const std::size_t n = mesh.positions.size();
  if (mesh.normals.size() != n) return "the mesh has no normals of its vertex count";
  if (mesh.uv0.size() != n) return "the mesh has no texture coordinates of its vertex count";
  const std::size_t corners = mesh.indices.empty() ? n : mesh.indices.size();
  if (corners % 3 != 0) return "the triangle list has a count that is not a multiple of three";
  auto index = [&](std::size_t k) -> std::uint32_t {
    return mesh.indices.empty() ? static_cast<std::uint32_t>(k) : mesh.indices[k];
  };
  for (std::size_t k = 0; k < corners; ++k) {
    if (index(k) >= n) return "a triangle names a vertex that does not exist";
  }

  std::vector<std::uint32_t> group(n);
  std::unordered_map<Key, std::uint32_t, KeyHash> welded;
  welded.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const glm::vec3 p = mesh.positions[i], nm = mesh.normals[i];
    const glm::vec2 t = mesh.uv0[i];
    const Key key{{p.x, p.y, p.z, nm.x, nm.y, nm.z, t.x, t.y}};
    group[i] = welded.try_emplace(key, static_cast<std::uint32_t>(i)).first->second;
  }

  std::vector<Accumulator> acc(n);
  for (std::size_t k = 0; k < corners; k += 3) {
    const std::uint32_t v[3] = {index(k), index(k + 1), index(k + 2)};
    const glm::vec3 p0 = mesh.positions[v[0]], p1 = mesh.positions[v[1]], p2 = mesh.positions[v[2]];
    const glm::vec2 t0 = mesh.uv0[v[0]], t1 = mesh.uv0[v[1]], t2 = mesh.uv0[v[2]];
    const glm::vec3 d1 = p1 - p0, d2 = p2 - p0;
    const glm::vec2 s1 = t1 - t0, s2 = t2 - t0;
    const float area = s1.x * s2.y - s1.y * s2.x;
    // A triangle without uv area says nothing about the direction; its neighbours decide.
    if (!(std::abs(area) > FLT_MIN)) continue;
    const bool preserving = area > 0.0f;
    // The direction of increasing u on the face (area times dP/du, so flipped on mirrored faces);
    // its length does not matter here.
    const glm::vec3 face_tangent = (s2.y * d1 - s1.y * d2) * (preserving ? 1.0f : -1.0f);
    for (int c = 0; c < 3; ++c) {
      const std::uint32_t vi = v[c];
      const glm::vec3 nrm = mesh.normals[vi];
      const glm::vec3 t = safe_normalize(project(face_tangent, nrm));
      const glm::vec3 pc = mesh.positions[vi];
      const glm::vec3 e1 = safe_normalize(project(mesh.positions[v[(c + 1) % 3]] - pc, nrm));
      const glm::vec3 e2 = safe_normalize(project(mesh.positions[v[(c + 2) % 3]] - pc, nrm));
      const float angle = std::acos(glm::clamp(glm::dot(e1, e2), -1.0f, 1.0f));
      if (!std::isfinite(angle) || glm::dot(t, t) == 0.0f) continue;
      Accumulator& a = acc[group[vi]];
      if (preserving) {
        a.preserving += t * angle;
        a.preserving_weight += angle;
      } else {
        a.flipping += t * angle;
        a.flipping_weight += angle;
      }
    }
  }

  std::vector<glm::vec4> tangents(n);
  for (std::size_t i = 0; i < n; ++i) {
    const Accumulator& a = acc[group[i]];
    // A vertex shared across a mirror seam takes the side that covers more of it.
    const bool preserving = a.preserving_weight >= a.flipping_weight;
    glm::vec3 t = safe_normalize(preserving ? a.preserving : a.flipping);
    if (glm::dot(t, t) == 0.0f) t = any_perpendicular(mesh.normals[i]);
    if (glm::dot(t, t) == 0.0f) t = {1.0f, 0.0f, 0.0f};
    tangents[i] = glm::vec4(t, preserving ? 1.0f : -1.0f);
  }
  mesh.tangents = std::move(tangents);
  return std::nullopt;
}

}  // namespace engine::mesh
