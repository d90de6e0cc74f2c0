#pragma once
// The accumulator every procedural model is assembled in: flat-shaded triangles and quads with
// per-vertex colours and box-projected UVs that tile in world units, merged under transforms and
// finally turned into a render mesh.
#include "engine/render/mesh.hpp"
#include "engine/transform/transform.hpp"

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

namespace kestrune::visuals::meshgen {

// `v` scaled to unit length, or `fallback` when that is impossible (zero, infinite, undefined).
// Inline: every vertex of every generated model passes through it.
inline glm::vec3 normalize_or(glm::vec3 v, glm::vec3 fallback) {
  const float reciprocal = 1.0f / std::sqrt(glm::dot(v, v));
  if (std::isfinite(reciprocal) && reciprocal > 0.0f) return v * reciprocal;
  return fallback;
}
// The fallback of every normal: (0, 1, 0).
inline glm::vec3 normalize_or_up(glm::vec3 v) { return normalize_or(v, {0.0f, 1.0f, 0.0f}); }

// The box-projected UV of a position seen along its dominant normal axis; ties go to y, then x.
inline glm::vec2 box_uv(glm::vec3 p, glm::vec3 n, float s) {
  const glm::vec3 a = glm::abs(n);
  if (a.y >= a.x && a.y >= a.z) return {p.x / s, p.z / s};
  if (a.x >= a.z) return {p.z / s, p.y / s};
  return {p.x / s, p.y / s};
}

class MeshBuilder {
 public:
  // Every list holds one entry per vertex; `indices` is a triangle list.
  std::vector<glm::vec3> positions;
  std::vector<glm::vec3> normals;
  std::vector<glm::vec2> uvs;
  // Linear RGBA.
  std::vector<glm::vec4> colors;
  std::vector<std::uint32_t> indices;
  // The linear RGBA colour every new vertex takes.
  glm::vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
  // World units per texture repeat of the box projection.
  float uv_scale;

  explicit MeshBuilder(float uv_scale) : uv_scale(uv_scale) {}

  std::size_t vertex_count() const { return positions.size(); }

  // Appends one vertex (normal normalised, UV box-projected when absent); returns its index.
  std::uint32_t vertex(glm::vec3 position, glm::vec3 normal, std::optional<glm::vec2> uv = std::nullopt);
  // One flat triangle, counter-clockwise seen from its front.
  void triangle(glm::vec3 a, glm::vec3 b, glm::vec3 c);
  // One flat quad of four corners in order around its rim, as triangles (a, b, c), (a, c, d).
  void quad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d);
  // Appends `other` scaled per axis, rotated, then translated. Normals are only rotated; UVs are
  // projected anew from the moved vertices with this builder's scale. `other` is only read.
  void append(const MeshBuilder& other, glm::vec3 translation, glm::quat rotation = glm::quat(1, 0, 0, 0),
              glm::vec3 scale = glm::vec3(1.0f));
  void append(const MeshBuilder& other, const engine::transform::Transform& transform) {
    append(other, transform.translation, transform.rotation, transform.scale);
  }
  // Moves the lists into a triangle-list render mesh with generated tangents. A failed tangent
  // generation logs "mesh tangents: <reason>" and leaves the mesh without tangents.
  engine::render::Mesh build() &&;
};

}  // namespace kestrune::visuals::meshgen
