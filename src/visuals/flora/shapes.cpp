/*
 * Builds soft noise-swollen lobes and chipped stone boxes, and paints flat-shaded stone so that it
 * looks weathered. The two shape functions append to the mesh they are given, so several calls can
 * build up one object. A box leaves placeholder normals and colours behind, so flat shading has to
 * come before stone_weathering, which reads the normals and takes every three consecutive vertices
 * as one face. All variation comes from the seed and the position.
 */
#include "visuals/flora/shapes.hpp"

#include "visuals/meshgen/mesh_builder.hpp"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace kestrune::visuals::flora {

void lumpy_blob(FloraMesh& mesh, glm::vec3 centre, glm::vec3 radii, glm::vec3 cluster_centre,
                glm::vec3 cluster_radii, glm::vec3 inner, glm::vec3 outer, std::uint32_t seed) {
  const float brightness = 0.88f + 0.24f * flora_hash(seed * P1 ^ 0x83A13453u);
  const float largest = std::max({radii.x, radii.y, radii.z});
  const IcoSphere& sphere = unit_icosphere(largest >= 0.5f ? 2 : 1);
  // Taken before any vertex is added: the sphere's indices count from zero and need this offset in
  // a mesh that already holds other shapes.
  const std::uint32_t base = mesh.vertex_count();
  const float shift = 1.7f * static_cast<float>(seed);
  std::vector<glm::vec3> placed;
  placed.reserve(sphere.positions.size());
  for (const glm::vec3& p : sphere.positions) {
    // The noise is sampled on the unit sphere, not at the final position, so the lumps scale with
    // the blob.
    const float swell = 0.78f + 0.42f * fractal_noise3(2.2f * p + glm::vec3(shift), 3, seed);
    const glm::vec3 pos = centre + swell * (radii * p);
    const glm::vec3 d = (pos - cluster_centre) / cluster_radii;
    const float len = glm::length(d);
    const float inv = 1.0f / len;
    // A vertex exactly on the cluster centre has length 0 and an infinite inverse; it takes an
    // upward pull instead of a NaN normal.
    const glm::vec3 pull = (inv > 0.0f && std::isfinite(inv)) ? 0.75f * d * inv : glm::vec3(0.0f, 0.75f, 0.0f);
    const glm::vec3 n = meshgen::normalize_or_up(0.25f * p + pull);
    const float rim = std::min(len, 1.2f) / 1.2f;
    const float up = ss(-0.9f, 0.9f, n.y);
    const float grain = 0.3f * fractal_noise3(7.0f * pos, 2, seed + 5);
    const float light = (0.85f + grain) * (0.38f + 0.3f * rim + 0.4f * up);
    const float m = ss(0.55f, 1.0f, rim * up + grain);
    mesh.vertex(pos, n, brightness * light * ((1.0f - m) * inner + m * outer));
    placed.push_back(pos);
  }
  for (std::size_t t = 0; t < sphere.indices.size(); t += 3) {
    const std::uint32_t i0 = sphere.indices[t], i1 = sphere.indices[t + 1], i2 = sphere.indices[t + 2];
    // The vector from the blob's centre to the first corner serves as the outward side of the
    // triangle.
    mesh.triangle_facing(base + i0, base + i1, base + i2, placed[i0] - centre);
  }
}

void chipped_block(FloraMesh& mesh, glm::vec3 centre, glm::vec3 size, glm::quat rotation, float jitter,
                   std::uint32_t seed) {
  const glm::vec3 half = size * 0.5f;
  std::uint32_t corner[8];
  for (std::uint32_t i = 0; i < 8; ++i) {
    // Bits 0, 1 and 2 of i choose the x, y and z side, so i = 5 is the corner (+, -, +).
    const glm::vec3 sign{(i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : -1.0f};
    const std::uint32_t u = (i * P2) ^ (seed * P1);
    // Taking the absolute value makes each pull point inwards. A jitter larger than a side of the
    // box could carry a corner past the middle.
    const glm::vec3 pull{jitter * std::fabs(flora_hash(u ^ 0xA16F2937u) - 0.5f),
                         jitter * std::fabs(flora_hash(u ^ 0x2484E340u) - 0.5f),
                         jitter * std::fabs(flora_hash(u ^ 0xAAB8BDD9u) - 0.5f)};
    corner[i] = mesh.vertex(centre + rotation * (sign * (half - pull)), {0, 1, 0}, {1, 1, 1});
  }
  const glm::vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (std::uint32_t axis = 0; axis < 3; ++axis) {
    const std::uint32_t bit = 1u << axis;
    for (const bool positive : {false, true}) {
      std::uint32_t r[4];
      std::uint32_t n = 0;
      for (std::uint32_t i = 0; i < 8; ++i) {
        if (((i & bit) != 0) == positive) r[n++] = corner[i];
      }
      const glm::vec3 face = rotation * (positive ? axes[axis] : -axes[axis]);
      mesh.triangle_facing(r[0], r[1], r[3], face);
      // The corners come in ascending order, so r[0] and r[3] are diagonal and both triangles
      // share that edge.
      mesh.triangle_facing(r[0], r[3], r[2], face);
    }
  }
}

void stone_weathering(FloraMesh& flat, glm::vec3 base, std::optional<glm::vec3> ground, std::uint32_t seed) {
  if (flat.vertex_count() < 3) return;
  for (std::size_t v = 0; v + 2 < flat.positions.size(); v += 3) {
    const glm::vec3 q = (flat.positions[v] + flat.positions[v + 1] + flat.positions[v + 2]) / 3.0f;
    const float ny = flat.normals[v].y;
    const float top = ss(-0.5f, 0.9f, ny);
    const float foot = 0.3f * ss(0.35f, 0.0f, q.y);
    const float coarse = fractal_noise3(7.0f * q, 3, seed);
    // y is scaled by 1.5 against 9 for x and z, which stretches the noise sixfold into vertical
    // streaks.
    const float streak = fractal_noise3({9.0f * q.x, 1.5f * q.y, 9.0f * q.z}, 2, seed + 3);
    const float patch = fractal_noise3(4.0f * q, 2, seed + 7);
    const float tone = (0.78f + 0.32f * coarse) * (0.82f + 0.18f * streak) * (1.0f - foot) * (0.82f + 0.25f * top);
    const float moss = 0.55f * ss(0.62f, 0.72f, patch);
    const glm::vec3 moss_color = (0.8f + 0.3f * coarse) * glm::vec3(0.32f, 0.33f, 0.2f);
    glm::vec3 color = (1.0f - moss) * tone * base + moss * moss_color;
    if (ground) {
      const float creep = fractal_noise3(5.0f * q, 2, seed + 11);
      const float w = 0.85f * ss(0.3f, 0.05f, q.y) * ss(0.35f, 0.6f, creep);
      color = (1.0f - w) * color + w * *ground;
    }
    flat.colors[v] = flat.colors[v + 1] = flat.colors[v + 2] = color;
  }
}

}  // namespace kestrune::visuals::flora
