#pragma once
// C++ mirrors of the std140/std430 blocks in engine/shaders. Keep the field order in step.
#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include <cstddef>
#include <cstdint>

namespace engine::render::gl {

inline constexpr int max_cascades = 4;
// The size of the shader's point-light array.
inline constexpr std::size_t max_point_lights = 1024;

// Uniform and storage binding points, texture units and vertex locations.
namespace binding {
inline constexpr unsigned view = 0, material = 1, point_lights = 2, extension = 3, grading = 4;
inline constexpr unsigned light_grid = 1, joints = 2;  // storage buffers
inline constexpr unsigned base_color = 0, emissive = 1, metallic_roughness = 2, normal_map = 3, occlusion = 4,
                          shadow_map = 5, ext_array0 = 8;
}  // namespace binding

namespace location {
inline constexpr unsigned position = 0, normal = 1, uv0 = 2, color = 3, tangent = 4, joints = 5, weights = 6,
                          instance_model = 7, instance_normal = 11;
inline constexpr int mesh_flags_uniform = 1;
inline constexpr int light_matrix_uniform = 0;
inline constexpr int still_layer_uniform = 0;  // shadow_copy.frag.glsl
}  // namespace location

struct ViewBlock {
  glm::mat4 view;
  glm::mat4 view_projection;
  glm::vec4 camera_position;
  glm::vec4 sun_direction;
  glm::vec4 sun_color;
  glm::vec4 ambient_color;
  glm::vec4 fog_color;
  glm::vec4 fog_sun;
  glm::vec4 fog_params;
  glm::mat4 cascade_matrices[max_cascades];
  glm::vec4 cascade_far;
  glm::vec4 cascade_texel;
  glm::vec4 shadow_params;
  glm::vec4 view_misc;
  glm::vec4 cascade_near;
};

struct MaterialBlock {
  glm::vec4 base_color;
  glm::vec4 emissive;
  glm::vec4 pbr;
  glm::vec4 uv_row0;
  glm::vec4 uv_row1;
  std::uint32_t flags[4];
  // x: clearcoat strength, y: its perceptual roughness.
  glm::vec4 clearcoat;
};

struct PointLightGpu {
  glm::vec4 position_range;
  glm::vec4 color;
};

struct GradingBlock {
  glm::vec4 global;
  glm::vec4 shadows;
  glm::vec4 midtones;
  glm::vec4 highlights;
  glm::vec4 lift;
};

// Per-instance vertex data: the model matrix and the normal matrix's columns, the first
// column's w saying whether the instance receives shadows.
struct InstanceGpu {
  // Left unset: the batch builder writes every field, and sizes its list before it does.
  InstanceGpu() {}
  glm::mat4 model;
  glm::vec4 normal[3];
};

namespace texture_bit {
inline constexpr std::uint32_t base = 1, emissive = 2, metallic_roughness = 4, normal = 8, occlusion = 16;
}
namespace option_bit {
inline constexpr std::uint32_t unlit = 1, fog = 2, double_sided = 4;
}

}  // namespace engine::render::gl
