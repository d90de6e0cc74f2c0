/*
 * Collects vertices and triangles for scenery, then converts them to an engine mesh, and supplies
 * the hash, smoothstep and noise used to vary the shapes. Builders add geometry with vertex() and
 * triangle_facing() or write indices directly, may split it into flat faces, may append other
 * pieces, and finish with build(). The three vertex lists must stay equally long, because an index
 * addresses the same slot in each.
 */
#include "visuals/flora/flora_mesh.hpp"

#include "visuals/meshgen/expect.hpp"
#include "visuals/textures/noise.hpp"

#include "engine/mesh/shapes.hpp"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace kestrune::visuals::flora {
namespace {

// A zero vector makes s infinite, a not-a-number fails the comparison, and a squared length that
// overflows makes s zero; these cases return +Y.
glm::vec3 unit_or_up(glm::vec3 v) {
  const float s = 1.0f / std::sqrt(glm::dot(v, v));
  if (s > 0.0f && std::isfinite(s)) return v * s;
  return {0.0f, 1.0f, 0.0f};
}

float lerp(float a, float b, float t) { return a + (b - a) * t; }

float fade(float t) { return t * t * (3.0f - 2.0f * t); }

IcoSphere make_icosphere(std::uint32_t subdivisions) {
  auto mesh = engine::mesh::icosphere(1.0f, subdivisions);
  // Checked before the result is dereferenced on the next line.
  expect(mesh.has_value(), "valid icosphere");
  return IcoSphere{std::move(mesh->positions), std::move(mesh->indices)};
}

}  // namespace

std::uint32_t FloraMesh::vertex(glm::vec3 position, glm::vec3 normal, glm::vec3 color) {
  // Read before the push, when the count is still the new vertex's index.
  const std::uint32_t index = vertex_count();
  positions.push_back(position);
  normals.push_back(unit_or_up(normal));
  colors.push_back(color);
  return index;
}

// For a = (0,0,0), b = (1,0,0), c = (0,0,1) the cross product is (0,-1,0). With hint +Y the dot is
// -1, so a, c, b is stored.
void FloraMesh::triangle_facing(std::uint32_t a, std::uint32_t b, std::uint32_t c, glm::vec3 hint) {
  expect(a < vertex_count() && b < vertex_count() && c < vertex_count(), "flora index out of range");
  const glm::vec3 pa = positions[a];
  const glm::vec3 n = glm::cross(positions[b] - pa, positions[c] - pa);
  // Not-a-number fails the test and flips, as a negative dot does.
  if (glm::dot(n, hint) >= 0.0f) {
    indices.insert(indices.end(), {a, b, c});
  } else {
    indices.insert(indices.end(), {a, c, b});
  }
}

// Vertices that no index refers to are dropped here, and the stored normals are ignored.
// Afterwards vertices 3t to 3t + 2 belong to triangle t, which lets callers recolour a face by its
// triple.
FloraMesh FloraMesh::flat_shaded() && {
  expect(indices.size() % 3 == 0, "flora triangle list");
  FloraMesh out;
  out.positions.reserve(indices.size());
  out.normals.reserve(indices.size());
  out.colors.reserve(indices.size());
  out.indices.reserve(indices.size());
  for (std::size_t t = 0; t < indices.size(); t += 3) {
    const std::uint32_t a = indices[t], b = indices[t + 1], c = indices[t + 2];
    expect(a < vertex_count() && b < vertex_count() && c < vertex_count(), "flora index out of range");
    const glm::vec3 pa = positions[a], pb = positions[b], pc = positions[c];
    const glm::vec3 n = unit_or_up(glm::cross(pb - pa, pc - pa));
    const glm::vec3 color = (colors[a] + colors[b] + colors[c]) / 3.0f;
    const std::uint32_t k = out.vertex_count();
    for (const glm::vec3& p : {pa, pb, pc}) {
      out.positions.push_back(p);
      out.normals.push_back(n);
      out.colors.push_back(color);
    }
    out.indices.insert(out.indices.end(), {k, k + 1, k + 2});
  }
  return out;
}

void FloraMesh::append(FloraMesh&& other) {
  // Taken before the lists grow: onto a mesh of 9 vertices, the other's index 2 becomes 11.
  const std::uint32_t offset = vertex_count();
  positions.insert(positions.end(), other.positions.begin(), other.positions.end());
  normals.insert(normals.end(), other.normals.begin(), other.normals.end());
  colors.insert(colors.end(), other.colors.begin(), other.colors.end());
  indices.reserve(indices.size() + other.indices.size());
  for (std::uint32_t i : other.indices) indices.push_back(i + offset);
  other = FloraMesh{};
}

engine::render::Mesh FloraMesh::build() && {
  engine::render::Mesh mesh;
  mesh.uv0.reserve(positions.size());
  mesh.colors.reserve(positions.size());
  // Runs before the moves below, since it still reads the positions.
  for (std::size_t i = 0; i < positions.size(); ++i) {
    const glm::vec3 p = positions[i];
    mesh.uv0.emplace_back(0.5f * p.x, 0.5f * (p.y + p.z));
    mesh.colors.emplace_back(colors[i], 1.0f);
  }
  mesh.positions = std::move(positions);
  mesh.normals = std::move(normals);
  mesh.indices = std::move(indices);
  return mesh;
}

// Key 0 hashes to exactly 0; the multiplication wraps.
float flora_hash(std::uint32_t h) {
  h ^= h >> 13;
  h *= 1274126177u;
  h ^= h >> 16;
  return static_cast<float>(h) * 0x1p-32f;
}

// e0 and e1 must differ, as their difference is the divisor. ss(0, 1, 0.25) gives 0.15625.
float ss(float e0, float e1, float x) {
  const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

float fractal_noise3(glm::vec3 p, std::uint32_t octaves, std::uint32_t seed) {
  expect(octaves >= 1, "noise octaves");
  std::uint32_t k = seed * 0xC2B2AE3Du;
  float amplitude = 0.5f;
  float frequency = 1.0f;
  float sum = 0.0f;
  float total = 0.0f;
  for (std::uint32_t o = 0; o < octaves; ++o) {
    const glm::vec3 x = p * frequency;
    const glm::vec3 fl{std::floor(x.x), std::floor(x.y), std::floor(x.z)};
    // The products wrap, so the far corner of cell 4 and the near corner of cell 5 both hash 5 *
    // P1. That shared value keeps the noise continuous between cells, also from cell -1 to 0.
    const std::uint32_t i = static_cast<std::uint32_t>(textures::detail::saturate_i32(fl.x)) * P1;
    const std::uint32_t j = static_cast<std::uint32_t>(textures::detail::saturate_i32(fl.y)) * P2;
    const std::uint32_t l = static_cast<std::uint32_t>(textures::detail::saturate_i32(fl.z)) * P3;
    const glm::vec3 f = x - fl;
    const float wu = fade(f.x), wv = fade(f.y), ww = fade(f.z);
    auto corner = [&](std::uint32_t di, std::uint32_t dj, std::uint32_t dl) {
      return flora_hash((i + di * P1) ^ (j + dj * P2) ^ (l + dl * P3) ^ k);
    };
    const float x00 = lerp(corner(0, 0, 0), corner(1, 0, 0), wu);
    const float x10 = lerp(corner(0, 1, 0), corner(1, 1, 0), wu);
    const float x01 = lerp(corner(0, 0, 1), corner(1, 0, 1), wu);
    const float x11 = lerp(corner(0, 1, 1), corner(1, 1, 1), wu);
    const float value = lerp(lerp(x00, x10, wv), lerp(x01, x11, wv), ww);
    sum += amplitude * value;
    total += amplitude;
    amplitude *= 0.5f;
    frequency *= 2.03f;
    // A new key per octave, so the layers do not repeat one lattice's values.
    k += 0x93A31963u;
  }
  // Dividing by the summed amplitudes, 0.875 for three octaves, keeps the result in [0, 1].
  return sum / total;
}

// The first call builds both spheres, whichever is asked for; the reference stays valid until the
// program ends.
const IcoSphere& unit_icosphere(std::uint32_t subdivisions) {
  expect(subdivisions == 1 || subdivisions == 2, "valid icosphere");
  static const IcoSphere one = make_icosphere(1);
  static const IcoSphere two = make_icosphere(2);
  return subdivisions == 1 ? one : two;
}

}  // namespace kestrune::visuals::flora
