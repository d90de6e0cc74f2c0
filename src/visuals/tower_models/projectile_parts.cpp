// The part meshes of the palisade, crossbow and ballista and of the projectiles, and the whole
// list in registration order.
#include "visuals/tower_models/part_catalogue.hpp"

#include "visuals/meshgen/mesh_builder.hpp"
#include "visuals/meshgen/primitives.hpp"
#include "visuals/textures/noise.hpp"
#include "visuals/tower_models/bow_meshes.hpp"
#include "visuals/tower_models/custom_meshes.hpp"
#include "visuals/tower_models/part_shapes.hpp"

#include "engine/mesh/ops.hpp"
#include "engine/mesh/shapes.hpp"

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

namespace kestrune::visuals::tower_models {
namespace {

using engine::render::Mesh;
using meshgen::MeshBuilder;

// Every piece lies along z with the tip at +z. The head starts at 0.18 and the shaft ends at 0.20,
// an overlap of 0.02 that leaves no gap. Set the colour before each piece, since append_box copies
// it from the builder at the call.
Mesh bolt() {
  MeshBuilder b(0.5f);
  b.color = srgb(0.50f, 0.36f, 0.22f);
  meshgen::strut(b, {0.0f, 0.0f, -0.28f}, {0.0f, 0.0f, 0.20f}, 0.032f, 0.032f, 0.006f);
  b.color = srgb(0.55f, 0.56f, 0.60f);
  shard_mesh(b, {0.0f, 0.0f, 0.18f}, {0.0f, 0.0f, 0.32f}, 0.035f, 4);
  b.color = srgb(0.35f, 0.08f, 0.06f);
  // Two thin boxes crossed at right angles make the fletching, spanning z from -0.27 to -0.15.
  append_box(b, {0.006f, 0.075f, 0.12f}, 0.002f, {0.0f, 0.0f, -0.21f});
  append_box(b, {0.075f, 0.006f, 0.12f}, 0.002f, {0.0f, 0.0f, -0.21f});
  return std::move(b).build();
}

// A faceted boulder: the sphere pushed in and out by fixed noise of each vertex position.
Mesh stone() {
  Mesh m = *engine::mesh::icosphere(0.18f, 2);
  for (glm::vec3& p : m.positions) {
    float n = 0.0f;
    const float frequencies[] = {1.0f, 2.0f, 4.0f}, weights[] = {0.5f, 0.25f, 0.125f};
    for (std::uint32_t o = 0; o < 3; ++o) {
      // The noise takes two coordinates, so y and z are folded into the second. Equal positions
      // give equal noise, which keeps coincident vertices together when they move.
      n += textures::value_noise((9.0f * p.x + 3.0f) * frequencies[o], (9.0f * p.y + 7.0f * p.z) * frequencies[o],
                                 65536, 131 * o + 5) *
           weights[o];
    }
    // The weights add up to 0.875, so this makes n a weighted mean of the three octaves. With n =
    // 0.5 the vertex is scaled by 0.97, to a radius of about 0.175.
    n /= 0.875f;
    p *= 0.72f + 0.5f * n;
  }
  // A flat normal needs vertices that belong to one face alone, so the split comes first, and both
  // steps follow the displacement.
  engine::mesh::duplicate_vertices(m);
  engine::mesh::compute_flat_normals(m);
  return m;
}

Mesh shard() {
  MeshBuilder b(0.5f);
  shard_mesh(b, {0.0f, 0.0f, -0.30f}, {0.0f, 0.0f, 0.25f}, 0.07f, 5);
  return std::move(b).build();
}

Mesh spear() {
  MeshBuilder b(0.5f);
  b.color = srgb(0.42f, 0.30f, 0.19f);
  meshgen::strut(b, {0.0f, 0.0f, -0.45f}, {0.0f, 0.0f, 0.35f}, 0.055f, 0.055f, 0.01f);
  b.color = srgb(0.50f, 0.50f, 0.54f);
  shard_mesh(b, {0.0f, 0.0f, 0.30f}, {0.0f, 0.0f, 0.58f}, 0.07f, 4);
  b.color = srgb(0.30f, 0.30f, 0.33f);
  append_box(b, {0.08f, 0.08f, 0.05f}, 0.01f, {0.0f, 0.0f, -0.4f});
  return std::move(b).build();
}

// Each entry builds its whole set and keeps one member, so wood, iron and string become separate
// meshes that can take separate materials.
constexpr PartRecipe bow_recipes[] = {
    {"palisade_wood", [] { return palisade_meshes().wood; }},
    {"palisade_iron", [] { return palisade_meshes().iron; }},
    {"xbow_wood", [] { return crossbow_meshes().wood; }},
    {"xbow_iron", [] { return crossbow_meshes().iron; }},
    {"xbow_string", [] { return crossbow_meshes().string; }},
    {"bal_wood", [] { return ballista_meshes().wood; }},
    {"bal_iron", [] { return ballista_meshes().iron; }},
    {"bal_string", [] { return ballista_meshes().string; }},
};

constexpr PartRecipe projectile_recipes[] = {
    {"proj_bolt", bolt},
    {"proj_stone", stone},
    {"proj_shard", shard},
    {"proj_orb", [] { return *engine::mesh::icosphere(0.13f, 2); }},
    {"proj_spear", spear},
};

std::vector<PartRecipe> all_recipes() {
  std::vector<PartRecipe> all;
  for (auto group : {bow_part_recipes(), body_part_recipes(), projectile_part_recipes()}) {
    all.insert(all.end(), group.begin(), group.end());
  }
  return all;
}

}  // namespace

std::span<const PartRecipe> bow_part_recipes() { return bow_recipes; }
std::span<const PartRecipe> projectile_part_recipes() { return projectile_recipes; }

std::span<const PartRecipe> part_recipes() {
  // Joined on the first call and kept until the program ends, so the returned span stays valid.
  static const std::vector<PartRecipe> all = all_recipes();
  return all;
}

}  // namespace kestrune::visuals::tower_models
