/*
 * Edits meshes in place: merges them, unshares vertices, computes normals and applies transforms.
 * Attribute lists run in parallel, one entry per vertex, so merging and gathering both go through
 * each_attribute to keep them in step. Flat normals need triangles that share no vertices, which
 * duplicate_vertices arranges. The two smooth variants share corner_sums and differ in how they
 * weigh a face and in what they store when the sum is unusable.
 */
#include "engine/mesh/ops.hpp"

#include <glm/geometric.hpp>

#include <algorithm>
#include <array>
#include <cmath>

namespace engine::mesh {
namespace {

glm::vec3 unit_or_up(glm::vec3 v) {
  // A zero vector gives an infinite reciprocal, an infinite one gives 0, and NaN stays NaN; all
  // three fall back to up.
  const float reciprocal = 1.0f / std::sqrt(glm::dot(v, v));
  return std::isfinite(reciprocal) && reciprocal > 0.0f ? v * reciprocal : glm::vec3(0, 1, 0);
}

template <typename T>
void append(std::vector<T>& to, const std::vector<T>& from) {
  to.insert(to.end(), from.begin(), from.end());
}

template <typename T>
void unshare(std::vector<T>& attribute, std::span<const std::uint32_t> indices) {
  // An absent attribute stays absent; indexing it would read out of bounds.
  if (attribute.empty()) return;
  std::vector<T> out;
  out.reserve(indices.size());
  for (std::uint32_t i : indices) out.push_back(attribute[i]);
  attribute = std::move(out);
}

// Calls fn on each optional vertex attribute list of a and the matching one of b.
template <typename Fn>
void each_attribute(render::Mesh& a, const render::Mesh& b, Fn&& fn) {
  fn(a.positions, b.positions);
  fn(a.normals, b.normals);
  fn(a.uv0, b.uv0);
  fn(a.colors, b.colors);
  fn(a.tangents, b.tangents);
  fn(a.joints, b.joints);
  fn(a.weights, b.weights);
}

}  // namespace

std::optional<std::string> merge(render::Mesh& into, const render::Mesh& other) {
  auto layout = [](const render::Mesh& m) {
    return std::array<bool, 7>{m.normals.empty(), m.uv0.empty(),     m.colors.empty(), m.tangents.empty(),
                               m.joints.empty(),  m.weights.empty(), m.indices.empty()};
  };
  // Lists must stay equally long after the append, so both meshes need the same attributes, and
  // both or neither must be indexed. This check and the next come before any change, so a refused
  // merge leaves `into` as it was.
  if (layout(into) != layout(other)) return "the meshes carry different attributes or topologies";
  if (auto bad = other.validate()) return "the mesh to merge is inconsistent: " + *bad;
  // Taken before the append: if `into` has 4 vertices, index 2 of `other` becomes 6.
  const auto base = static_cast<std::uint32_t>(into.positions.size());
  each_attribute(into, other, [](auto& to, const auto& from) { append(to, from); });
  into.indices.reserve(into.indices.size() + other.indices.size());
  for (std::uint32_t i : other.indices) into.indices.push_back(i + base);
  return std::nullopt;
}

void duplicate_vertices(render::Mesh& mesh) {
  // Without indices the corners are already separate, so the mesh only gains the list 0, 1, 2 and
  // so on.
  if (mesh.indices.empty()) {
    mesh.indices.resize(mesh.positions.size());
    for (std::uint32_t i = 0; i < mesh.indices.size(); ++i) mesh.indices[i] = i;
    return;
  }
  // Must come before the renumbering, which overwrites the order it reads. Indices {0, 1, 2, 0, 2,
  // 3} spread 4 vertices out to 6 and then become 0 to 5.
  gather_vertices(mesh, mesh.indices);
  for (std::uint32_t i = 0; i < mesh.indices.size(); ++i) mesh.indices[i] = i;
}

void gather_vertices(render::Mesh& mesh, std::span<const std::uint32_t> order) {
  // The mesh is passed twice because each_attribute works on pairs; the second one is ignored.
  each_attribute(mesh, mesh, [&](auto& attribute, const auto&) { unshare(attribute, order); });
}

std::optional<std::string> compute_flat_normals(render::Mesh& mesh) {
  const std::size_t n = mesh.positions.size();
  if (n % 3 != 0) return "flat normals need whole triangles";
  // An index list passes only if it counts 0, 1, 2 and so on up to the last vertex, which proves
  // that no corner is shared.
  for (std::uint32_t i = 0; i < mesh.indices.size(); ++i) {
    if (mesh.indices[i] != i) return "flat normals need unshared vertices";
  }
  if (!mesh.indices.empty() && mesh.indices.size() != n) return "flat normals need unshared vertices";
  mesh.normals.resize(n);
  for (std::size_t t = 0; t < n; t += 3) {
    const glm::vec3 a = mesh.positions[t], b = mesh.positions[t + 1], c = mesh.positions[t + 2];
    const glm::vec3 normal = unit_or_up(glm::cross(b - a, c - a));
    mesh.normals[t] = mesh.normals[t + 1] = mesh.normals[t + 2] = normal;
  }
  return std::nullopt;
}

namespace {

// Sums what `weigh(a, b, c)` gives each corner of every triangle (added to sum[a], sum[b],
// sum[c]), indexed or not.
template <class Weigh>
std::vector<glm::vec3> corner_sums(const render::Mesh& mesh, Weigh&& weigh) {
  const std::size_t n = mesh.positions.size();
  std::vector<glm::vec3> sum(n, glm::vec3(0.0f));
  const std::size_t corners = mesh.indices.empty() ? n : mesh.indices.size();
  auto index = [&](std::size_t k) {
    return mesh.indices.empty() ? static_cast<std::uint32_t>(k) : mesh.indices[k];
  };
  // The bound skips one or two leftover corners at the end.
  for (std::size_t k = 0; k + 2 < corners; k += 3) {
    const std::uint32_t a = index(k), b = index(k + 1), c = index(k + 2);
    weigh(mesh.positions[a], mesh.positions[b], mesh.positions[c], sum[a], sum[b], sum[c]);
  }
  return sum;
}

// The angle at `at` between the edges to `b` and `c`; 0 when an edge has no length.
float corner_angle(glm::vec3 at, glm::vec3 b, glm::vec3 c) {
  const glm::vec3 u = b - at, v = c - at;
  const float lengths = glm::length(u) * glm::length(v);
  // The negated comparison also catches NaN.
  if (!(lengths > 0.0f) || !std::isfinite(lengths)) return 0.0f;
  // Rounding can push the cosine just past 1, where acos would return NaN.
  return std::acos(std::clamp(glm::dot(u, v) / lengths, -1.0f, 1.0f));
}

}  // namespace

void compute_smooth_normals(render::Mesh& mesh) {
  const auto sum = corner_sums(
      mesh, [](glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3& sa, glm::vec3& sb, glm::vec3& sc) {
        // Unnormalised: larger faces weigh more.
        const glm::vec3 face = glm::cross(b - a, c - a);
        sa += face;
        sb += face;
        sc += face;
      });
  mesh.normals.resize(sum.size());
  // Vertices that no triangle uses, or whose faces cancel out, get the up vector.
  for (std::size_t i = 0; i < sum.size(); ++i) mesh.normals[i] = unit_or_up(sum[i]);
}

// Weighs a face by its angle at the corner instead of its area, so the way a flat side is cut does
// not tilt the normal. At a box corner, a side split along its diagonal adds 45 + 45 degrees, as
// much as one triangle with the full 90.
void compute_angle_weighted_normals(render::Mesh& mesh) {
  const auto sum = corner_sums(
      mesh, [](glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3& sa, glm::vec3& sb, glm::vec3& sc) {
        const glm::vec3 cross = glm::cross(b - a, c - a);
        const float area = glm::length(cross);
        if (!(area > 0.0f) || !std::isfinite(area)) return;
        const glm::vec3 face = cross / area;
        sa += face * corner_angle(a, b, c);
        sb += face * corner_angle(b, c, a);
        sc += face * corner_angle(c, a, b);
      });
  mesh.normals.resize(sum.size());
  for (std::size_t i = 0; i < sum.size(); ++i) {
    const float len = glm::length(sum[i]);
    // Vertices without a usable sum get a zero normal here, not the up vector of
    // compute_smooth_normals.
    mesh.normals[i] = len > 0.0f && std::isfinite(len) ? sum[i] / len : glm::vec3(0.0f);
  }
}

void transform_mesh(render::Mesh& mesh, glm::vec3 translation, glm::quat rotation, glm::vec3 scale) {
  for (glm::vec3& p : mesh.positions) p = rotation * (p * scale) + translation;
  // Dividing by the scale keeps normals perpendicular to the surface. With scale (2, 1, 1), normal
  // (1, 1, 0) becomes (0.5, 1, 0), still at right angles to the edge (1, -1, 0) stretched to (2,
  // -1, 0).
  for (glm::vec3& nrm : mesh.normals) nrm = unit_or_up(rotation * (nrm / scale));
  for (glm::vec4& t : mesh.tangents) {
    // Tangents lie in the surface, so they are multiplied by the scale like positions. One that
    // collapses to zero length keeps its old direction.
    const glm::vec3 moved = rotation * (glm::vec3(t) * scale);
    const float len = glm::length(moved);
    t = glm::vec4(len > 0.0f && std::isfinite(len) ? moved / len : glm::vec3(t), t.w);
  }
}

}  // namespace engine::mesh
