/*
 * Maps between world space and viewport pixels for a camera, and turns an EV100 value into an
 * exposure factor. Both directions build the same projection from the viewport's aspect, so they
 * undo each other up to rounding. Pixel y grows downwards while NDC y grows upwards.
 */
#include "engine/render/camera.hpp"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/matrix.hpp>

#include <cmath>

namespace engine::render {

float exposure_from_ev100(float ev100) { return 1.0f / (1.2f * std::exp2(ev100)); }

glm::mat4 projection_matrix(const Perspective& p, float aspect) {
  return glm::perspective(p.fov_y, aspect, p.near, p.far);
}

std::optional<glm::vec2> world_to_viewport(const Camera& camera, glm::vec2 viewport_size, glm::vec3 world) {
  const glm::mat4 view = glm::inverse(camera.world);
  const glm::vec4 clip =
      projection_matrix(camera.projection, viewport_size.x / viewport_size.y) * view * glm::vec4(world, 1.0f);
  // w is the distance in front of the camera plane; a point on or behind it would divide by zero
  // or come out mirrored.
  if (clip.w <= 0.0f) return std::nullopt;
  const glm::vec3 ndc = glm::vec3(clip) / clip.w;
  return glm::vec2((ndc.x * 0.5f + 0.5f) * viewport_size.x, (0.5f - ndc.y * 0.5f) * viewport_size.y);
}

Ray viewport_to_ray(const Camera& camera, glm::vec2 viewport_size, glm::vec2 viewport) {
  const glm::vec2 ndc(viewport.x / viewport_size.x * 2.0f - 1.0f, 1.0f - viewport.y / viewport_size.y * 2.0f);
  const glm::mat4 inv =
      camera.world * glm::inverse(projection_matrix(camera.projection, viewport_size.x / viewport_size.y));
  glm::vec4 near_point = inv * glm::vec4(ndc, -1.0f, 1.0f);
  glm::vec4 far_point = inv * glm::vec4(ndc, 1.0f, 1.0f);
  const glm::vec3 a = glm::vec3(near_point) / near_point.w;
  const glm::vec3 b = glm::vec3(far_point) / far_point.w;
  // The ray starts at the unprojected near point, not at the camera's position.
  return {a, glm::normalize(b - a)};
}

}  // namespace engine::render
