#pragma once
// Small steps the part meshes share: pieces built apart and appended, and sRGB builder colours.
#include "visuals/meshgen/mesh_builder.hpp"
#include "visuals/meshgen/primitives.hpp"

#include "engine/render/color.hpp"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace kestrune::visuals::tower_models {

// A bevelled box built in a builder of its own (same colour and UV scale) and appended at `at`.
inline void append_box(meshgen::MeshBuilder& builder, glm::vec3 size, float bevel, glm::vec3 at,
                       glm::quat rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f)) {
  meshgen::MeshBuilder piece(builder.uv_scale);
  piece.color = builder.color;
  meshgen::bevel_box(piece, size, bevel);
  builder.append(piece, at, rotation);
}

// The linear builder colour of an sRGB colour.
inline glm::vec4 srgb(float r, float g, float b) { return engine::render::Color::srgb(r, g, b).to_vec4(); }

}  // namespace kestrune::visuals::tower_models
