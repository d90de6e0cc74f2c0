/*
 * Builds the shadow cascades for one view: each slice of the camera frustum gets a bounding
 * sphere, and an orthographic light projection is fitted around that sphere. Slices follow the
 * order of the configured bounds, and a previous cascade is matched to a slice by index.
 */
#include "render/cascades.hpp"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <array>
#include <cmath>

namespace engine::render {

namespace {

bool holds(const Cascade& c, const std::array<glm::vec3, 8>& corners) {
  return std::all_of(corners.begin(), corners.end(),
                     [&](const glm::vec3& p) { return glm::length(p - c.centre) <= c.radius; });
}

}  // namespace

std::vector<Cascade> fit_cascades(const Camera& camera, float aspect, glm::vec3 light_direction,
                                  const CascadeShadowConfig& config, std::uint32_t map_size,
                                  std::size_t max_count, float slack, std::span<const Cascade> previous) {
  std::vector<Cascade> out;
  const glm::vec3 dir = glm::normalize(light_direction);
  // lookAt needs an up vector that is not parallel to the view direction, so a nearly vertical
  // light takes z.
  const glm::vec3 up = std::abs(dir.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
  const glm::mat4 light_rotation = glm::lookAt(glm::vec3(0.0f), dir, up);
  const float tan_half = std::tan(camera.projection.fov_y * 0.5f);
  const std::size_t count = std::min(config.bounds.size(), max_count);
  for (std::size_t i = 0; i < count; ++i) {
    // Each later slice starts inside the one before: after a bound of 10, an overlap of 0.2 starts
    // it at 8.
    const float near = i == 0 ? config.minimum_distance : config.bounds[i - 1] * (1.0f - config.overlap);
    const float far = config.bounds[i];
    std::array<glm::vec3, 8> corners;
    int k = 0;
    for (float z : {near, far}) {
      const float hh = z * tan_half, hw = hh * aspect;
      for (float sx : {-1.0f, 1.0f}) {
        for (float sy : {-1.0f, 1.0f}) {
          corners[k++] = glm::vec3(camera.world * glm::vec4(sx * hw, sy * hh, -z, 1.0f));
        }
      }
    }
    glm::vec3 centre(0.0f);
    for (const glm::vec3& c : corners) centre += c;
    centre /= 8.0f;
    float radius = 0.0f;
    for (const glm::vec3& c : corners) radius = std::max(radius, glm::length(c - centre));
    // Rounding up to sixteenths absorbs the float noise of a turning camera, which would otherwise
    // change the texel size and defeat the exact comparisons below. Without slack, 10.01 becomes
    // 161 / 16 = 10.0625.
    radius = std::ceil(radius * (1.0f + std::max(slack, 0.0f)) * 16.0f) / 16.0f;
    const float texel = 2.0f * radius / static_cast<float>(map_size);
    if (i < previous.size()) {
      const Cascade& kept = previous[i];
      // Same size, bounds and light: only where it stands may differ from a fresh fit.
      if (kept.radius == radius && kept.texel_size == texel && kept.near_bound == near &&
          kept.far_bound == far && kept.light_direction == dir && holds(kept, corners)) {
        out.push_back(kept);
        continue;
      }
    }
    glm::vec3 ls = glm::vec3(light_rotation * glm::vec4(centre, 1.0f));
    // This light space is fixed at the world origin, so the texel grid does not move with the
    // camera.
    ls.x = std::floor(ls.x / texel) * texel;
    ls.y = std::floor(ls.y / texel) * texel;
    centre = glm::vec3(glm::inverse(light_rotation) * glm::vec4(ls, 1.0f));
    // Casters up to `reach` beyond the sphere towards the light still land in the map.
    const float reach = 100.0f;
    // The depth range starts at the eye and ends at the sphere's far side: with a radius of 16 the
    // centre is 116 away and the range is 132.
    const glm::vec3 eye = centre - dir * (radius + reach);
    const glm::mat4 light_view = glm::lookAt(eye, centre, up);
    const glm::mat4 light_projection =
        glm::orthoRH_ZO(-radius, radius, -radius, radius, 0.0f, 2.0f * radius + reach);
    out.push_back({light_projection * light_view, near, far, texel, centre, radius, dir});
  }
  return out;
}

}  // namespace engine::render
