/*
 * Builds the rock from the bottom up as six separate slabs, each with two wavy rings, a wall
 * between them and a cap on top. The stack is then split into flat faces, and each face is tinted
 * by its slope and by stretched noise. Shape and colour depend on the seed alone.
 */
#include "visuals/decor/layered_rock.hpp"

#include "config/hex_color.hpp"
#include "visuals/flora/flora_mesh.hpp"
#include "visuals/flora/linear.hpp"

#include <cmath>
#include <numbers>

namespace kestrune::visuals::decor {
namespace {

using flora::FloraMesh;
using flora::flora_hash;

constexpr int layers = 6;
constexpr std::uint32_t ring_points = 14;

// One wavy ring of the stack at height y, `factor` its taper.
std::uint32_t ring(FloraMesh& mesh, std::uint32_t b, std::uint32_t key, float factor, float y, glm::vec3 color) {
  // The ring's vertices are contiguous from this index, which lets the caller address them as
  // first + j.
  const std::uint32_t first = mesh.vertex_count();
  for (std::uint32_t j = 0; j < ring_points; ++j) {
    const float theta = static_cast<float>(j) / static_cast<float>(ring_points) * 2.0f * std::numbers::pi_v<float>;
    const float v = flora_hash(b ^ key ^ (j * flora::P3)) * 0.3f;
    // The extra 0.82 on z makes the outline oval.
    mesh.vertex({std::cos(theta) * factor * (v + 0.82f), y, std::sin(theta) * factor * (v + 0.82f) * 0.82f},
                {0, 1, 0}, color);
  }
  return first;
}

}  // namespace

engine::render::Mesh layered_rock_mesh(std::uint32_t seed) {
  const glm::vec3 tones[2] = {flora::linear_rgb(config::parse_hex_color("#A25A38")),
                              flora::linear_rgb(config::parse_hex_color("#C27A4E"))};
  const std::uint32_t x = seed * flora::P1;
  const std::uint32_t k0 = x ^ 0x96A47043u;
  // Differs from k0, so the upper outline of a slab does not repeat the waves of its lower one.
  const std::uint32_t k1 = (x + flora::P1) ^ 0x96A47043u;
  FloraMesh mesh;
  float y = -0.1f;
  for (int a = 0; a < layers; ++a) {
    const std::uint32_t b = static_cast<std::uint32_t>(a) * flora::P2;
    const std::uint32_t l = b ^ x;
    const float thickness = flora_hash(l ^ 0x60AED37Fu) * 0.14f + 0.26f;
    // Runs from 1.0 for the lowest slab to 0.55 for the sixth.
    const float taper = 1.0f - 0.09f * static_cast<float>(a);
    const float top_factor = (flora_hash(l ^ 0x63FFE58Eu) * 0.06f + 0.9f) * taper;
    const glm::vec3 color = tones[a % 2] * (flora_hash(l ^ 0xFB097C03u) * 0.2f + 0.85f);
    const std::uint32_t bottom = ring(mesh, b, k0, taper, y, color);
    y += thickness;
    const std::uint32_t top = ring(mesh, b, k1, top_factor, y, color);
    for (std::uint32_t j = 0; j < ring_points; ++j) {
      // Wraps from point 13 back to 0 to close the wall.
      const std::uint32_t n = (j + 1) % ring_points;
      const glm::vec3 out{mesh.positions[bottom + j].x, 0.0f, mesh.positions[bottom + j].z};
      mesh.triangle_facing(bottom + j, bottom + n, top + n, out);
      mesh.triangle_facing(bottom + j, top + n, top + j, out);
    }
    // Only the upper side gets a cap; undersides have no faces.
    const std::uint32_t centre = mesh.vertex({0.0f, y, 0.0f}, {0, 1, 0}, color);
    for (std::uint32_t j = 0; j < ring_points; ++j) {
      mesh.triangle_facing(centre, top + j, top + (j + 1) % ring_points, {0, 1, 0});
    }
  }
  // From here on, three consecutive vertices form one triangle, which the loop below relies on.
  FloraMesh flat = std::move(mesh).flat_shaded();
  for (std::size_t v = 0; v + 2 < flat.positions.size(); v += 3) {
    const glm::vec3 mean = (flat.positions[v] + flat.positions[v + 1] + flat.positions[v + 2]) / 3.0f;
    // Height is scaled by 14 against 3 sideways, so the noise changes fastest vertically and reads
    // as thin strata.
    const float n = flora::fractal_noise3({3.0f * mean.x, 14.0f * mean.y, 3.0f * mean.z}, 2, seed);
    const float ny = flat.normals[v].y;
    // With n = 0.5 an upward face gets 1.12 * 0.975 = 1.092 and a vertical one 0.8 * 0.975 = 0.78,
    // so ledges stand out from walls.
    const float f = (ny > 0.7f ? 1.12f : 0.8f + 0.15f * ny) * (0.85f + 0.25f * n);
    for (std::size_t k = v; k < v + 3; ++k) flat.colors[k] *= f;
  }
  return std::move(flat).build();
}

}  // namespace kestrune::visuals::decor
