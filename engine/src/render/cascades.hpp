#pragma once
// Fits one orthographic light projection per cascade around a slice of the camera frustum.
#include "engine/render/camera.hpp"
#include "engine/render/light.hpp"

#include <glm/mat4x4.hpp>

#include <vector>

namespace engine::render {

struct Cascade {
  glm::mat4 view_projection{1.0f};  // world to light clip space, depth 0..1
  float near_bound = 0.0f;          // view distance where it starts (inside the previous one)
  float far_bound = 0.0f;           // view distance where it ends
  float texel_size = 0.0f;          // world size of one shadow texel
};

// Bounding spheres keep each cascade's size fixed as the camera turns, and snapping the
// centre to whole texels stops the shadow edges from shimmering as it moves.
std::vector<Cascade> fit_cascades(const Camera& camera, float aspect, glm::vec3 light_direction,
                                  const CascadeShadowConfig& config, std::uint32_t map_size,
                                  std::size_t max_count);

}  // namespace engine::render
