/*
 * Builds the shapes and surfaces that debris pieces share. The stone is a sphere pushed in and out
 * by noise and then split into flat facets, while the shard and the plank come straight from mesh
 * primitives. The materials are plain parameter sets, and no state is kept between calls.
 */
#include "visuals/vfx/mod/debris_assets.hpp"

#include "visuals/meshgen/expect.hpp"
#include "visuals/meshgen/mesh_builder.hpp"
#include "visuals/meshgen/primitives.hpp"
#include "visuals/textures/noise.hpp"

#include "engine/mesh/ops.hpp"
#include "engine/mesh/shapes.hpp"

#include <optional>

namespace kestrune::visuals::vfx {

namespace {

// Two octaves of value noise of a vertex position, seeded by the vertex index, in about 0..1.
float lump(glm::vec3 p, std::uint32_t index) {
  float sum = 0.0f;
  for (std::uint32_t k = 0; k < 2; ++k) {
    const float scale = static_cast<float>(1u << k);
    // The index picks one of three seeds per octave: 3 to 5 for the first, 134 to 136 for the
    // second.
    sum += (k == 0 ? 0.5f : 0.25f) * textures::value_noise((3.0f * p.x + 7.0f) * scale,
                                                           (5.0f * p.y + 3.0f * p.z) * scale, 65536,
                                                           index % 3 + 3 + 131 * k);
  }
  // The octave weights add up to 0.5 + 0.25 = 0.75, so this brings the sum back to the range of a
  // single octave.
  return sum / 0.75f;
}

}  // namespace

engine::render::Mesh rock_mesh() {
  std::optional<engine::render::Mesh> sphere = engine::mesh::icosphere(1.0f, 1);
  expect(sphere.has_value(), "icosphere");
  engine::render::Mesh mesh = std::move(*sphere);
  for (std::uint32_t i = 0; i < mesh.positions.size(); ++i) {
    glm::vec3& p = mesh.positions[i];
    // A lump of 0 gives 0.7 and a lump of 1 gives 1.2 times the original radius.
    const float g = 0.5f * lump(p, i) + 0.7f;
    p = {p.x * g, p.y * 0.8f * g, p.z * g};
  }
  // Flat normals need corners that belong to one triangle. The split must follow the displacement:
  // copies of one corner have different indices, so they could draw different seeds and tear the
  // surface open.
  engine::mesh::duplicate_vertices(mesh);
  engine::mesh::compute_flat_normals(mesh);
  return mesh;
}

// Four sectors and two stacks leave one ring of four corners between the two poles.
engine::render::Mesh shard_mesh() { return engine::mesh::uv_sphere(1.0f, 4, 2); }

engine::render::Mesh plank_mesh() {
  meshgen::MeshBuilder builder(0.5f);
  builder.color = glm::vec4(1.0f);
  meshgen::bevel_box(builder, {0.25f, 0.25f, 1.0f}, 0.05f);
  return std::move(builder).build();
}

engine::render::StandardMaterial stone_material() {
  engine::render::StandardMaterial m;
  m.base_color = engine::render::Color::srgb(0.36f, 0.33f, 0.30f);
  m.perceptual_roughness = 0.95f;
  m.metallic = 0.0f;
  return m;
}

engine::render::StandardMaterial ice_material() {
  engine::render::StandardMaterial m;
  m.alpha_mode = engine::render::AlphaMode::Blend;
  m.base_color = engine::render::Color::srgb(0.75f, 0.93f, 1.0f, 0.85f);
  m.emissive = engine::render::Color::linear(0.4f, 1.2f, 1.8f);
  m.perceptual_roughness = 0.1f;
  return m;
}

engine::render::StandardMaterial wood_material() {
  engine::render::StandardMaterial m;
  m.base_color = engine::render::Color::srgb(0.45f, 0.32f, 0.20f);
  m.perceptual_roughness = 0.9f;
  return m;
}

}  // namespace kestrune::visuals::vfx
