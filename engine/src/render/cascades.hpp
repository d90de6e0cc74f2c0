#pragma once
// Fits one orthographic light projection per cascade around a slice of the camera frustum.
#include "engine/render/camera.hpp"
#include "engine/render/light.hpp"

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <span>
#include <vector>

namespace engine::render {

struct Cascade {
  glm::mat4 view_projection{1.0f};  // world to light clip space, depth 0..1
  float near_bound = 0.0f;          // view distance where it starts (inside the previous one)
  float far_bound = 0.0f;           // view distance where it ends
  float texel_size = 0.0f;          // world size of one shadow texel
  // The sphere the projection holds, and the light it was made for.
  glm::vec3 centre{0.0f};
  float radius = 0.0f;
  glm::vec3 light_direction{0.0f};
};

// Bounding spheres keep each cascade's size fixed as the camera turns, and snapping the
// centre to whole texels stops the shadow edges from shimmering as it moves.
// With `slack` above 0 each sphere is that share larger than its slice needs, and a cascade of
// `previous` is returned unchanged while its sphere still holds the whole slice, so a shadow
// map drawn for it stays valid as the camera turns or pans a little.
std::vector<Cascade> fit_cascades(const Camera& camera, float aspect, glm::vec3 light_direction,
                                  const CascadeShadowConfig& config, std::uint32_t map_size,
                                  std::size_t max_count, float slack = 0.0f,
                                  std::span<const Cascade> previous = {});

}  // namespace engine::render
