/*
 * Builds boulders, crystal shards, pale lobes and grass tufts as engine meshes. Boulders and
 * crystals are first made with shared vertices, then split by flat_shaded(), and only then painted
 * one face at a time from the face's centre and normal. Lobes and grass keep their shared vertices
 * and get their colours as they are built. Shapes and shades vary through hashes and noise keyed
 * by the seed, so equal arguments repeat the same mesh.
 */
#include "visuals/flora/rocks.hpp"

#include "visuals/flora/flora_mesh.hpp"
#include "visuals/flora/linear.hpp"
#include "visuals/flora/shapes.hpp"
#include "visuals/meshgen/mesh_builder.hpp"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kestrune::visuals::flora {
namespace {

constexpr float pi = std::numbers::pi_v<float>;

// `v` must be the first vertex of a triple in a flat_shaded() mesh, where three consecutive
// vertices form one face; paint_face relies on the same layout.
glm::vec3 centroid(const FloraMesh& m, std::size_t v) {
  return (m.positions[v] + m.positions[v + 1] + m.positions[v + 2]) / 3.0f;
}

void paint_face(FloraMesh& m, std::size_t v, glm::vec3 color) {
  m.colors[v] = m.colors[v + 1] = m.colors[v + 2] = color;
}

}  // namespace

// Takes a noisy unit sphere, shaves it with six random planes, then stretches and grounds it. The
// sphere directions passed as normals are replaced by face normals in flat_shaded().
engine::render::Mesh rock_mesh(engine::render::Color color, std::optional<engine::render::Color> cap,
                               std::uint32_t seed) {
  const glm::vec3 base = linear_rgb(color);
  const std::uint32_t k0 = seed * P1;
  const IcoSphere& sphere = unit_icosphere(2);
  struct Plane {
    glm::vec3 normal;
    float offset;
  };
  Plane planes[6];
  for (std::uint32_t i = 0; i < 6; ++i) {
    const std::uint32_t u = (i * P2) ^ k0;
    // The y part runs from -0.24 to 0.56, so the cutting planes face upward more often than down.
    // A vector that cannot be normalised falls back to +X.
    const glm::vec3 m{flora_hash(u ^ 0x2E9DE7C5u) - 0.5f, 0.8f * (flora_hash(u ^ 0x31E88E48u) - 0.3f),
                      flora_hash(u ^ 0xB51A69DDu) - 0.5f};
    planes[i] = {meshgen::normalize_or(m, {1.0f, 0.0f, 0.0f}), 0.62f + 0.25f * flora_hash(u ^ 0xDF3D4DC4u)};
  }
  const float sx = 1.25f + 0.3f * flora_hash(k0 ^ 0xA4CEEA9Au);
  const float sy = 0.7f + 0.25f * flora_hash(k0 ^ 0x212520EDu);
  const float shift = static_cast<float>(seed);
  FloraMesh mesh;
  for (const glm::vec3& p : sphere.positions) {
    glm::vec3 v = (0.85f + 0.3f * fractal_noise3(1.8f * p + glm::vec3(shift), 3, seed)) * p;
    for (const Plane& plane : planes) {
      // A point beyond the plane is pushed straight back onto it: with a dot of 1.0 and an offset
      // of 0.7 it moves 0.3 along the normal. The flattened areas are the boulder's broad facets.
      // Planes act in order, each on the result of the one before.
      const float e = glm::dot(v, plane.normal) - plane.offset;
      if (e > 0.0f) v -= e * plane.normal;
    }
    // Clamping at -0.35 flattens the underside. After scaling it lies between about 0.04 and 0.09
    // below y = 0, so the boulder sits slightly in the ground.
    mesh.vertex({0.5f * sx * v.x, 0.5f * sy * std::max(v.y, -0.35f) + 0.08f, 0.5f * v.z}, p, base);
  }
  // The sphere's indices fit unchanged because its points were added in order to an empty mesh.
  mesh.indices = sphere.indices;
  FloraMesh flat = std::move(mesh).flat_shaded();
  const bool capped = cap.has_value();
  const glm::vec3 top = capped ? linear_rgb(*cap) : glm::vec3(0.0f);
  for (std::size_t v = 0; v < flat.positions.size(); v += 3) {
    const glm::vec3 q = centroid(flat, v);
    const float ny = flat.normals[v].y;
    const float g = fractal_noise3(6.0f * q, 2, seed + 7);
    glm::vec3 c = base * (0.72f + 0.4f * g) * (0.7f + 0.35f * ss(-0.6f, 0.8f, ny));
    if (capped) {
      // Both factors must be above zero for any cap to show: a face with ny of 0.55 or less gets
      // none, and a level face still needs noise above 0.35.
      const float cover = ss(0.55f, 0.9f, ny) * ss(0.35f, 0.65f, fractal_noise3(3.0f * q, 2, seed + 11));
      c = (1.0f - cover) * c + cover * (0.8f + 0.3f * g) * top;
    }
    paint_face(flat, v, c);
  }
  return std::move(flat).build();
}

// Each shard is a stack of seven six-sided rings along a leaning axis, joined into side strips.
// Nothing closes the bottom, which starts 0.1 below the shard's base.
engine::render::Mesh crystal_cluster_mesh(engine::render::Color color, std::uint32_t seed) {
  struct Shard {
    glm::vec3 base;
    float height;
    float radius;
  };
  constexpr Shard shards[3] = {
      {{0.0f, 0.0f, 0.0f}, 1.5f, 0.32f}, {{0.34f, 0.0f, 0.12f}, 0.85f, 0.2f}, {{-0.22f, 0.0f, -0.26f}, 0.6f, 0.16f}};
  const glm::vec3 tint = linear_rgb(color);
  FloraMesh mesh;
  for (std::uint32_t k = 0; k < 3; ++k) {
    const Shard& shard = shards[k];
    const std::uint32_t o = (k * P2) ^ (seed * P1);
    float jz = 0.35f * (flora_hash(o ^ 0xE1784EFEu) - 0.5f);
    float jx = 0.35f * (flora_hash(o ^ 0x64938489u) - 0.5f);
    float rise = shard.height;
    // The first shard stands at the origin, so the division gives infinity and the block is
    // skipped, leaving only its random lean. The others also lean away from the centre by 0.15 of
    // their height.
    const float inv = 1.0f / glm::length(shard.base);
    if (inv > 0.0f && std::isfinite(inv)) {
      jx += 0.15f * shard.base.x * inv;
      jz += 0.15f * shard.base.z * inv;
      rise = shard.height * (1.0f + 0.15f * shard.base.y * inv);
    }
    const float lx = shard.height * jx;
    const float lz = shard.height * jz;
    const std::uint32_t ring_key = ((seed + 7 * k) * P1) ^ 0xF4C399F7u;
    std::uint32_t ring[7];
    glm::vec3 axis[7];
    for (std::uint32_t i = 0; i < 7; ++i) {
      const float f = static_cast<float>(i) / 6.0f;
      axis[i] = {shard.base.x + lx * f, shard.base.y + rise * f, shard.base.z + lz * f};
      const glm::vec3 a = axis[i] - glm::vec3(0.0f, 0.1f, 0.0f);
      // The last ring has f = 1 and so radius 0: its six vertices meet in the tip, and one of the
      // two triangles per side there has no area.
      const float rho = shard.radius * std::pow(1.0f - f, 0.8f);
      ring[i] = mesh.vertex_count();
      for (std::uint32_t j = 0; j < 6; ++j) {
        const float jag = 0.75f + 0.5f * flora_hash((j * P3) ^ (i * P2) ^ ring_key);
        // The 0.6 * f term twists the shard by 0.6 radians from bottom to tip, and k turns the
        // shards against each other.
        const float theta = 2.0f * pi * static_cast<float>(j) / 6.0f + 0.6f * f + static_cast<float>(k);
        mesh.vertex(a + glm::vec3(rho * jag * std::cos(theta), 0.0f, rho * jag * std::sin(theta)), {0, 1, 0}, tint);
      }
    }
    for (std::uint32_t i = 0; i < 6; ++i) {
      for (std::uint32_t j = 0; j < 6; ++j) {
        const std::uint32_t j1 = (j + 1) % 6;
        const std::uint32_t v = ring[i] + j;
        const glm::vec3 hint = mesh.positions[v] - axis[i];
        mesh.triangle_facing(v, ring[i] + j1, ring[i + 1] + j1, hint);
        mesh.triangle_facing(v, ring[i + 1] + j1, ring[i + 1] + j, hint);
      }
    }
  }
  FloraMesh flat = std::move(mesh).flat_shaded();
  for (std::size_t v = 0; v < flat.positions.size(); v += 3) {
    const glm::vec3 q = centroid(flat, v);
    const float ny = flat.normals[v].y;
    // Bands follow the height, bent by the noise, and scale the tint between 0.7 and 1.
    const float band = 0.85f + 0.15f * std::sin(4.0f * fractal_noise3(2.0f * q, 2, seed) + 9.0f * q.y);
    const float light = 0.6f + 0.5f * ss(-0.2f, 0.9f, ny + 0.3f * (fractal_noise3(5.0f * q, 2, seed + 3) - 0.5f));
    const float height = 0.75f + 0.35f * std::clamp(q.y, 0.0f, 1.0f);
    paint_face(flat, v, tint * band * light * height);
  }
  return std::move(flat).build();
}

engine::render::Mesh blob_cluster_mesh(std::uint32_t seed) {
  FloraMesh mesh;
  for (std::uint32_t b = 0; b < 9; ++b) {
    const std::uint32_t u = (b * P2) ^ (seed * P1);
    const float phi = 2.0f * pi * flora_hash(u ^ 0x028FA9CBu);
    const float e = 0.3f + 0.8f * flora_hash(u ^ 0x021ECC32u);
    const glm::vec3 centre{1.3f * e * std::cos(phi), 0.3f * (flora_hash(u ^ 0x99682BD7u) - 0.3f),
                           0.7f * e * std::sin(phi)};
    const float l = 0.4f + 0.3f * flora_hash(u ^ 0xB32C8BC2u);
    // Seeds 13 * seed + b with b up to 8 do not overlap those of the next cluster seed.
    lumpy_blob(mesh, centre, {1.2f * l, 0.75f * l, l}, {0.0f, 0.0f, 0.0f}, {1.6f, 0.6f, 1.0f},
               {0.46f, 0.5f, 0.62f}, {0.86f, 0.87f, 0.9f}, 13 * seed + b);
  }
  // Brightens the finished lobes but holds each channel at 0.92: 0.86 would reach 0.989 and is
  // capped, while 0.46 becomes 0.529.
  for (glm::vec3& c : mesh.colors) c = glm::min(1.15f * c, glm::vec3(0.92f));
  return std::move(mesh).build();
}

engine::render::Mesh blade_tuft_mesh(engine::render::Color root, engine::render::Color tip, std::uint32_t seed) {
  const glm::vec3 c1 = linear_rgb(root);
  const glm::vec3 c2 = linear_rgb(tip);
  FloraMesh mesh;
  for (std::uint32_t b = 0; b < 11; ++b) {
    const std::uint32_t u = (b * P2) ^ (seed * P1);
    const float phi = 2.0f * pi * static_cast<float>(b) / 11.0f + 0.8f * flora_hash(u ^ 0x3583EFAFu);
    const float hb = 0.18f + 0.16f * flora_hash(u ^ 0x3F02865Eu);
    const float half = 0.018f + 0.01f * flora_hash(u ^ 0xCE6391F3u);
    const float bend = 0.35f + 0.5f * flora_hash(u ^ 0x41BDE174u);
    const float root_offset = flora_hash(u ^ 0x424B3357u);
    const float c = std::cos(phi), s = std::sin(phi);
    // One upward-leaning normal serves the whole blade, so both of its sides are lit alike.
    const glm::vec3 normal{0.4f * c, 0.6f, 0.4f * s};
    std::uint32_t left = 0, right = 0;
    for (const float row : {0.0f, 0.5f, 1.0f}) {
      // The outward bend grows with the square of `row`: a quarter of it at mid-height and all of
      // it at the tip, so the blade leaves the ground upright and curls over.
      const glm::vec3 centre{0.04f * root_offset * c + bend * hb * row * row * c, hb * row,
                             0.04f * root_offset * s + bend * hb * row * row * s};
      // The tip keeps a tenth of the root's half width.
      const float w = half * (1.0f - 0.9f * row);
      const glm::vec3 color = ((1.0f - row) * c1 + row * c2) * (0.72f + 0.28f * row);
      const std::uint32_t cl = mesh.vertex(centre + glm::vec3(w * s, 0.0f, -w * c), normal, color);
      const std::uint32_t cr = mesh.vertex(centre + glm::vec3(-w * s, 0.0f, w * c), normal, color);
      if (row > 0.0f) {
        // Both windings of each strip: the blades are seen from both sides.
        mesh.indices.insert(mesh.indices.end(), {left, right, cr, left, cr, right, left, cr, cl, left, cl, cr});
      }
      // Keeps this row's pair for the strip to the next one. Row 0 adds no triangles, so the
      // starting zeros are never used as indices.
      left = cl;
      right = cr;
    }
  }
  return std::move(mesh).build();
}

}  // namespace kestrune::visuals::flora
