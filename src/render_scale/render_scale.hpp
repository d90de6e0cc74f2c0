#pragma once
// The scene drawn into an image at the render scale, shown behind the whole interface.
#include <cstdint>

#include <glm/vec2.hpp>

#include "engine/assets/assets.hpp"
#include "engine/prelude.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/window/window_plugin.hpp"
#include "input/main_camera.hpp"
#include "save/save_data.hpp"

namespace kestrune::render_scale {

// The scene image and its size in pixels.
struct SceneImage {
  engine::render::Handle<engine::render::Image> image;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// Marks the interface node that shows the scene image.
struct SceneView {};

// Every OpenGL 4.5 GPU takes textures this large per side; a larger scene image is scaled down.
inline constexpr std::uint32_t max_target_side = 16384;

// The `render_scale` setting when above 0; automatic (0) gives 0.7 on displays of scale factor
// 1.75 or more, else 1.
float render_scale(float setting, float window_scale_factor);

// The window's physical size times the scale, each side rounded and at least 1, and kept within
// `max_target_side` on both sides with the aspect ratio kept.
glm::uvec2 scene_image_size(glm::uvec2 physical_size, float scale);

// Start-up, with exactly one window and one main camera: the image, the camera drawing into it,
// the interface camera and the full-window node at global z -1000 that shows it.
void setup_scene_view(
    std::optional<engine::prelude::Res<engine::window::PrimaryWindow>> window,
    engine::prelude::Query<engine::prelude::Entity, engine::prelude::With<input::MainCamera>,
                           engine::prelude::With<engine::render::Camera3d>>
        cameras,
    engine::prelude::Res<save::GameSettings> settings,
    engine::prelude::ResMut<engine::assets::Assets<engine::render::Image>> images,
    engine::prelude::Commands commands);

// Resizes the image whenever the wanted size changes (not while the window is minimised).
void update_scene_view(std::optional<engine::prelude::Res<engine::window::PrimaryWindow>> window,
                       engine::prelude::Res<save::GameSettings> settings,
                       std::optional<engine::prelude::ResMut<SceneImage>> scene,
                       engine::prelude::ResMut<engine::assets::Assets<engine::render::Image>> images);

}  // namespace kestrune::render_scale
