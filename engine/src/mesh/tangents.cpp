#include "engine/mesh/tangents.hpp"

#include <glm/geometric.hpp>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace engine::mesh {
namespace {

// Corners with bit-identical position, normal and uv are one vertex to the method, even when
// the mesh stores them twice.
struct WeldKey {
  std::uint64_t words[4];
};

WeldKey weld_key(const render::Mesh& mesh, std::size_t i) {
  WeldKey k;
  std::memcpy(&k.words[0], &mesh.positions[i], 12);
  std::memcpy(reinterpret_cast<char*>(&k.words[0]) + 12, &mesh.normals[i], 12);
  std::memcpy(&k.words[3], &mesh.uv0[i], 8);
  return k;
}

bool same_key(const render::Mesh& mesh, std::size_t a, std::size_t b) {
  return std::memcmp(&mesh.positions[a], &mesh.positions[b], 12) == 0 &&
         std::memcmp(&mesh.normals[a], &mesh.normals[b], 12) == 0 &&
         std::memcmp(&mesh.uv0[a], &mesh.uv0[b], 8) == 0;
}

// Four independent multiplies, then a finaliser that spreads them over every bit.
std::uint64_t weld_hash(const WeldKey& k) {
  std::uint64_t h = (k.words[0] * 0x9E3779B97F4A7C15ull) ^ (k.words[1] * 0xC2B2AE3D27D4EB4Full) ^
                    (k.words[2] * 0x165667B19E3779F9ull) ^ (k.words[3] * 0x27D4EB2F165667C5ull);
  h ^= h >> 31;
  h *= 0x94D049BB133111EBull;
  return h ^ (h >> 29);
}

// The vertices are first split by the top bits of their hash into parts of about 2,048, each
// welded with a table that stays in cache; equal keys always fall in one part, and a part keeps
// the vertices in index order, so the first vertex of a key stands for it.
std::vector<std::uint32_t> weld_vertices(const render::Mesh& mesh) {
  const std::size_t n = mesh.positions.size();
  std::vector<std::uint32_t> group(n);
  if (n == 0) return group;
  int part_bits = 0;
  while (part_bits < 16 && (std::size_t{2048} << part_bits) < n) ++part_bits;
  const std::size_t parts = std::size_t{1} << part_bits;
  const auto part_of = [&](std::uint64_t h) { return part_bits == 0 ? 0 : static_cast<std::size_t>(h >> (64 - part_bits)); };
  std::vector<std::uint64_t> hashes(n);
  std::vector<std::uint32_t> start(parts + 1, 0);
  for (std::size_t i = 0; i < n; ++i) {
    hashes[i] = weld_hash(weld_key(mesh, i));
    ++start[part_of(hashes[i])];
  }
  std::uint32_t sum = 0;
  for (std::size_t p = 0; p <= parts; ++p) sum += std::exchange(start[p], sum);
  std::vector<std::uint32_t> order(n);
  {
    std::vector<std::uint32_t> fill(start.begin(), start.end() - 1);
    for (std::size_t i = 0; i < n; ++i) order[fill[part_of(hashes[i])]++] = static_cast<std::uint32_t>(i);
  }
  constexpr std::uint32_t empty = 0xFFFFFFFFu;
  std::vector<std::uint32_t> table;
  for (std::size_t p = 0; p < parts; ++p) {
    const std::uint32_t first = start[p], end = start[p + 1];
    std::size_t size = 16;
    while (size < 2 * std::size_t{end - first}) size *= 2;
    table.assign(size, empty);
    const std::size_t mask = size - 1;
    for (std::uint32_t k = first; k < end; ++k) {
      const std::uint32_t i = order[k];
      for (std::size_t slot = static_cast<std::size_t>(hashes[i]) & mask;; slot = (slot + 1) & mask) {
        const std::uint32_t other = table[slot];
        if (other == empty) {
          table[slot] = group[i] = i;
          break;
        }
        if (hashes[other] == hashes[i] && same_key(mesh, other, i)) {
          group[i] = other;
          break;
        }
      }
    }
  }
  return group;
}

struct Accumulator {
  glm::vec3 preserving{0.0f};  // corners whose uv mapping keeps orientation
  glm::vec3 flipping{0.0f};    // mirrored corners
  float preserving_weight = 0.0f;
  float flipping_weight = 0.0f;
};

[[gnu::always_inline]] inline glm::vec3 project(glm::vec3 v, glm::vec3 n) { return v - n * glm::dot(n, v); }

[[gnu::always_inline]] inline glm::vec3 safe_normalize(glm::vec3 v) {
  const float len = glm::length(v);
  return len > 1e-20f && std::isfinite(len) ? v / len : glm::vec3(0.0f);
}

// Any unit vector perpendicular to n, for corners whose uvs give no direction.
glm::vec3 any_perpendicular(glm::vec3 n) {
  const glm::vec3 axis = std::abs(n.x) < 0.9f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
  return safe_normalize(project(axis, n));
}

bool same_bits(glm::vec3 a, glm::vec3 b) { return std::memcmp(&a, &b, sizeof a) == 0; }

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

  const std::vector<std::uint32_t> group = weld_vertices(mesh);
  std::vector<Accumulator> acc(n);
  for (std::size_t k = 0; k < corners; k += 3) {
    const std::uint32_t v[3] = {index(k), index(k + 1), index(k + 2)};
    const glm::vec3 p[3] = {mesh.positions[v[0]], mesh.positions[v[1]], mesh.positions[v[2]]};
    const glm::vec2 t0 = mesh.uv0[v[0]], t1 = mesh.uv0[v[1]], t2 = mesh.uv0[v[2]];
    const glm::vec3 d1 = p[1] - p[0], d2 = p[2] - p[0];
    const glm::vec2 s1 = t1 - t0, s2 = t2 - t0;
    const float area = s1.x * s2.y - s1.y * s2.x;
    // A triangle without uv area says nothing about the direction; its neighbours decide.
    if (!(std::abs(area) > FLT_MIN)) continue;
    const bool preserving = area > 0.0f;
    // The direction of increasing u on the face (area times dP/du, so flipped on mirrored faces);
    // its length does not matter here.
    const glm::vec3 face_tangent = (s2.y * d1 - s1.y * d2) * (preserving ? 1.0f : -1.0f);
    const glm::vec3 nrm[3] = {mesh.normals[v[0]], mesh.normals[v[1]], mesh.normals[v[2]]};
    glm::vec3 t[3], e1[3], e2[3];
    if (same_bits(nrm[0], nrm[1]) && same_bits(nrm[0], nrm[2])) {
      // A flat triangle: one tangent and three edges serve every corner. An edge walked the other
      // way is the exact negation, so this gives the same bits as the corner-by-corner path.
      t[0] = t[1] = t[2] = safe_normalize(project(face_tangent, nrm[0]));
      const glm::vec3 a = safe_normalize(project(p[1] - p[0], nrm[0]));
      const glm::vec3 b = safe_normalize(project(p[2] - p[0], nrm[0]));
      const glm::vec3 c = safe_normalize(project(p[2] - p[1], nrm[0]));
      e1[0] = a, e2[0] = b;
      e1[1] = c, e2[1] = -a;
      e1[2] = -b, e2[2] = -c;
    } else {
      for (int c = 0; c < 3; ++c) {
        t[c] = safe_normalize(project(face_tangent, nrm[c]));
        e1[c] = safe_normalize(project(p[(c + 1) % 3] - p[c], nrm[c]));
        e2[c] = safe_normalize(project(p[(c + 2) % 3] - p[c], nrm[c]));
      }
    }
    for (int c = 0; c < 3; ++c) {
      // The edges are unit or zero, so the angle is always finite.
      if (glm::dot(t[c], t[c]) == 0.0f) continue;
      const float angle = std::acos(glm::clamp(glm::dot(e1[c], e2[c]), -1.0f, 1.0f));
      Accumulator& a = acc[group[v[c]]];
      if (preserving) {
        a.preserving += t[c] * angle;
        a.preserving_weight += angle;
      } else {
        a.flipping += t[c] * angle;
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
