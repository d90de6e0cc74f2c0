/*
 * Grows conifers and leafless trees out of tubes and star-shaped foliage tiers. A conifer is one
 * tapering trunk with seven tiers stacked over it, each derived from the tree's height and a
 * hashed key. A bare tree is a ribbed root flare plus a recursive branch, whose shape depends on
 * the order in which numbers are drawn from one shared generator. Both gather everything in a
 * FloraMesh and convert it to a render mesh at the end.
 */
#include "visuals/flora/trees.hpp"

#include "visuals/flora/linear.hpp"
#include "visuals/flora/tube.hpp"
#include "visuals/meshgen/mesh_builder.hpp"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kestrune::visuals::flora {
namespace {

constexpr float pi = std::numbers::pi_v<float>;

glm::vec3 lerp(glm::vec3 a, glm::vec3 b, float t) { return a + (b - a) * t; }

// Builds one tier as a fan of 18 rim vertices joined to an apex above and to a dark centre below.
// With o from 0 to 6, t runs from 0 to 1; for h = 2.5 the base rises from 0.45 to 2.05 and the
// apex from 1.07 to 2.45, while the nominal radius shrinks from 1.06 to 0.14.
void conifer_tier(FloraMesh& mesh, glm::vec3 foliage, glm::vec3 tip, std::uint32_t key, std::uint32_t o,
                  float h) {
  const float t = static_cast<float>(o) / 6.0f;
  const float base = 0.45f + (h - 0.9f) * t;
  const float apex_height = base + 0.62f - 0.22f * t;
  const float radius = 0.14f + 0.92f * std::pow(1.0f - t, 0.85f);
  const std::uint32_t apex = mesh.vertex({0.0f, apex_height, 0.0f}, {0, 1, 0},
                                         lerp(foliage, tip, 0.15f + 0.4f * t) * (0.7f + 0.1f * t));
  const std::uint32_t under = mesh.vertex({0.0f, base + 0.1f, 0.0f}, {0, -1, 0}, 0.28f * foliage);
  const std::uint32_t u = key ^ (o * P2);
  const float turn = 2.0f * pi * flora_hash(u ^ 0x5CBE3854u);
  const std::uint32_t rim = mesh.vertex_count();
  for (std::uint32_t j = 0; j < 18; ++j) {
    // Even vertices are the nine drooping points; odd ones are the notches between them, at 0.7 of
    // the radius and hanging less.
    const bool outer = j % 2 == 0;
    const float factor = outer ? 1.0f : 0.7f;
    const float offset = outer ? -0.16f : -0.03f;
    const float w = outer ? 1.0f : 0.45f;
    const std::uint32_t v = u ^ (j * P3);
    const float r = radius * factor * (0.85f + 0.3f * flora_hash(v ^ 0x52E2C3ABu));
    const float y = base + offset - 0.06f * flora_hash(v ^ 0xD8482025u);
    const float theta = 2.0f * pi * static_cast<float>(j) / 18.0f + turn;
    const float c = std::cos(theta), s = std::sin(theta);
    mesh.vertex({r * c, y, r * s}, {0.85f * c, 0.5f, 0.85f * s},
                lerp(foliage, tip, 0.25f + 0.55f * w * (0.6f + 0.4f * t)) * (0.62f + 0.25f * w + 0.1f * t));
  }
  // Lies 0.25 below the base, lower than the midpoint of any rim edge, so the hint for the upper
  // faces points outwards and up.
  const glm::vec3 axis{0.0f, base - 0.25f, 0.0f};
  for (std::uint32_t k = 0; k < 18; ++k) {
    const std::uint32_t a = rim + k;
    // The modulo joins vertex 17 back to vertex 0 and closes the star.
    const std::uint32_t b = rim + (k + 1) % 18;
    mesh.triangle_facing(apex, a, b, 0.5f * (mesh.positions[a] + mesh.positions[b]) - axis);
    mesh.triangle_facing(under, b, a, {0, -1, 0});
  }
}

}  // namespace

engine::render::Mesh conifer_mesh(engine::render::Color foliage, engine::render::Color tip, std::uint32_t seed) {
  const glm::vec3 a = linear_rgb(foliage);
  const glm::vec3 t = linear_rgb(tip);
  const std::uint32_t key = seed * P1;
  const float h = 2.5f + 0.5f * flora_hash(key ^ 0xE5664512u);
  FloraMesh mesh;
  const glm::vec3 trunk = linear_rgb(engine::render::Color::srgb(0.25f, 0.18f, 0.13f));
  // The trunk stops at 0.8 of the height, and the upper tiers hide its end.
  const glm::vec3 points[] = {{0, 0, 0}, {0, 0.4f * h, 0}, {0, 0.8f * h, 0}};
  const float radii[] = {0.13f, 0.09f, 0.03f};
  tube_mesh(mesh, points, radii, 7, 0, 0.0f, [trunk](float along, float) { return trunk * (0.7f + 0.3f * along); });
  for (std::uint32_t o = 0; o < 7; ++o) conifer_tier(mesh, a, t, key, o, h);
  return std::move(mesh).build();
}

engine::render::Mesh bare_tree_mesh(engine::render::Color bark, std::uint32_t seed) {
  const glm::vec3 c = linear_rgb(bark);
  FloraMesh mesh;
  // The flare starts below the ground and narrows to 0.15, the radius with which the first branch
  // starts inside it at y = 0.05.
  const glm::vec3 flare[] = {{0.0f, -0.08f, 0.0f}, {0.0f, 0.12f, 0.0f}};
  const float flare_radii[] = {0.30f, 0.15f};
  tube_mesh(mesh, flare, flare_radii, 7, 5, 0.3f, [c](float, float groove) { return c * (0.55f + 0.2f * (1.0f - groove)); });
  Wyrand rng{static_cast<std::uint64_t>(seed) * 977u + 5u};
  // The draws go into separate variables because C++ leaves the evaluation order of function
  // arguments open, and swapped draws would give another tree.
  const float x = rng.next_f32();
  const float z = rng.next_f32();
  const glm::vec3 direction = glm::normalize(glm::vec3(x - 0.5f, 4.0f, z - 0.5f));
  branching_tree_mesh(mesh, rng, {0.0f, 0.05f, 0.0f}, direction, 1.3f, 0.15f, 3, c);
  return std::move(mesh).build();
}

// Walks four bent steps, sweeps a tube along them, then starts children from the upper points.
// Each branch draws twelve numbers for its bends, one for the child count and three before each
// child's own recursion; adding or moving a draw changes everything grown after it.
void branching_tree_mesh(FloraMesh& mesh, Wyrand& rng, glm::vec3 start, glm::vec3 direction, float length,
                         float radius, int depth, glm::vec3 bark) {
  glm::vec3 points[5];
  float radii[5];
  points[0] = start;
  radii[0] = radius;
  glm::vec3 d = direction;
  glm::vec3 s = start;
  for (int i = 1; i <= 4; ++i) {
    const float a = rng.next_f32();
    const float b = rng.next_f32();
    const float c = rng.next_f32();
    // Subtracting 0.4 rather than 0.5 from b bends branches slightly upwards on average.
    d = meshgen::normalize_or_up(d + glm::vec3((a - 0.5f) * 0.5f, (b - 0.4f) * 0.25f, (c - 0.5f) * 0.5f));
    s = s + d * length * 0.25f;
    points[i] = s;
    // The radius loses 17.5 percent of its starting value per step and ends at 0.3 of it.
    radii[i] = radius * (1.0f - 0.175f * static_cast<float>(i));
  }
  const float shade = 0.7f + 0.1f * static_cast<float>(depth);
  tube_mesh(mesh, points, radii, depth >= 2 ? 7 : 5, 0, 0.0f,
            [bark, shade](float along, float) { return bark * (shade + 0.15f * along); });
  if (depth <= 0) return;
  const int children = rng.next_f32() > 0.6f ? 3 : 2;
  const glm::vec3 pull{0.6f * d.x, 0.6f * d.y + 0.35f, 0.6f * d.z};
  for (int j = 0; j < children; ++j) {
    const float a = rng.next_f32();
    const float b = rng.next_f32();
    // Two draws of exactly 0.5 would give a zero vector, which cannot be normalised, so that case
    // uses the x axis.
    const glm::vec2 h = a == 0.5f && b == 0.5f ? glm::vec2(1.0f, 0.0f) : glm::normalize(glm::vec2(a - 0.5f, b - 0.5f));
    const glm::vec3 child = meshgen::normalize_or_up({0.8f * h.x + pull.x, pull.y, 0.8f * h.y + pull.z});
    const float l = rng.next_f32();
    // Children 0, 1 and 2 start at points 2, 3 and 4, the last being the branch's end. From a
    // radius of 0.15, the first child leaves where the parent is 0.0975 thick and starts at about
    // 0.073.
    const int k = std::min(4, j % 3 + 2);
    branching_tree_mesh(mesh, rng, points[k], child, length * (0.55f + 0.15f * l), 0.75f * radii[k], depth - 1,
                        bark);
  }
}

}  // namespace kestrune::visuals::flora
