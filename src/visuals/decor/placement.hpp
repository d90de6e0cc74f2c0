#pragma once
// What the three decoration passes share: the spawn stores, weighted choices and yaw turns.
#include "visuals/meshgen/enclosed_faces.hpp"

#include "engine/assets/assets.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"

#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <optional>
#include <span>

namespace kestrune::save {
struct GameSettings;
}
namespace kestrune::visuals {
struct ThemePalette;
}
namespace kestrune::visuals::terrain {
struct TerrainShape;
}

namespace kestrune::visuals::decor {

using MeshStore = engine::assets::Assets<engine::render::Mesh>;
using MaterialStore = engine::assets::Assets<engine::render::StandardMaterial>;

// An opaque piece's mesh as it is drawn: the triangles sunk inside another closed part of it
// (foliage lobes inside the crown, branch ends) are dropped, as no view ever shows them.
inline engine::assets::Handle<engine::render::Mesh> add_opaque_piece(MeshStore& meshes, engine::render::Mesh mesh) {
  meshgen::remove_enclosed_triangles(mesh);
  return meshes.add(std::move(mesh));
}

// A turn by `yaw` radians about +Y.
inline glm::quat yaw_rotation(float yaw) { return glm::quat(std::cos(yaw / 2.0f), 0.0f, std::sin(yaw / 2.0f), 0.0f); }

// The first entry at which r, less the weights in order, reaches 0; none when rounding leaves
// r above 0 after the last.
inline std::optional<std::size_t> pick_weighted(float r, std::span<const float> weights) {
  for (std::size_t i = 0; i < weights.size(); ++i) {
    r -= weights[i];
    if (r <= 0.0f) return i;
  }
  return std::nullopt;
}

// A white matte material: the pieces' vertex colours carry their colours.
inline engine::render::StandardMaterial plain_material(float roughness) {
  engine::render::StandardMaterial m;
  m.base_color = engine::render::Color::white();
  m.perceptual_roughness = roughness;
  return m;
}

// The palette's glow colour as base colour, emitting `intensity` times it.
inline engine::render::StandardMaterial glow_material(engine::render::Color glow, float intensity) {
  engine::render::StandardMaterial m;
  m.base_color = glow;
  m.emissive = engine::render::Color::linear(glow.r * intensity, glow.g * intensity, glow.b * intensity,
                                             glow.a * intensity);
  return m;
}

}  // namespace kestrune::visuals::decor
