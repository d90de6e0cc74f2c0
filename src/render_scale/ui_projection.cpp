/*
 * Takes world points to logical interface pixels in three steps: through the camera to target
 * pixels, then to physical window pixels, then to logical ones. The constructor copies the
 * matrices and scales it needs, so an object describes one moment and must be rebuilt after the
 * camera, window or interface scale changes.
 */
#include "render_scale/ui_projection.hpp"

namespace kestrune::render_scale {

UiProjection::UiProjection(const engine::render::Camera3d& camera, const engine::transform::GlobalTransform& global,
                           const engine::window::PrimaryWindow& window,
                           const engine::assets::Assets<engine::render::Image>& images, float ui_scale) {
  const float scale_factor = window.scale_factor > 0.0f ? window.scale_factor : 1.0f;
  const glm::vec2 window_physical = glm::vec2(window.physical_size);
  viewport_ = window_physical;
  if (camera.target) {
    if (const auto* image = images.get(*camera.target); image && image->width > 0 && image->height > 0) {
      viewport_ = glm::vec2(image->width, image->height);
      // With a window 2000 wide, an image 1400 wide and 2 physical pixels per logical one, image
      // pixel 700 becomes 1000 and then 500. Drawing straight to the window leaves this factor at
      // 1.
      to_window_ = window_physical / viewport_;
    }
  }
  view_.world = global.matrix;
  view_.projection = camera.projection;
  per_logical_px_ = scale_factor * (ui_scale > 0.0f ? ui_scale : 1.0f);
}

std::optional<glm::vec2> UiProjection::project(glm::vec3 world) const {
  const auto projected = engine::render::world_to_viewport(view_, viewport_, world);
  if (!projected) return std::nullopt;
  return *projected * to_window_ / per_logical_px_;
}

}  // namespace kestrune::render_scale
