#pragma once
// Where a world point falls on the interface: projected through the main camera into the image it
// draws (the scene image at a render scale, else the window), then taken to logical interface px.
#include <optional>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/assets/assets.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/image.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/transform/transform.hpp"
#include "engine/window/window_plugin.hpp"

namespace kestrune::render_scale {

class UiProjection {
 public:
  // `ui_scale` at or below 0 counts as 1; a target image of zero size is not scaled from.
  UiProjection(const engine::render::Camera3d& camera, const engine::transform::GlobalTransform& global,
               const engine::window::PrimaryWindow& window,
               const engine::assets::Assets<engine::render::Image>& images, float ui_scale);

  // Logical interface px (origin top left), or none behind the camera.
  std::optional<glm::vec2> project(glm::vec3 world) const;

 private:
  engine::render::Camera view_;
  glm::vec2 viewport_{1.0f};
  glm::vec2 to_window_{1.0f};
  float per_logical_px_ = 1.0f;
};

}  // namespace kestrune::render_scale
