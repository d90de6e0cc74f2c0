/*
 * Sizes the offscreen image the scene is drawn into and keeps it in step with the window and the
 * render-scale setting. Set-up creates the image, points the main camera at it and shows it in a
 * full-window node; the per-frame update then changes only the size of that same image. Camera,
 * node and SceneImage share one handle, so a resize needs no rewiring. Both take their size from
 * wanted_size, so they cannot disagree about it.
 */
#include "render_scale/render_scale.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/ui/interaction.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/style.hpp"

namespace kestrune::render_scale {

using namespace engine::prelude;
using engine::render::Camera2d;
using engine::render::Camera3d;
using engine::render::Image;
using engine::window::PrimaryWindow;

namespace {

// Rounded half away from zero, saturated to u32 (NaN and negatives give 0), then at least 1.
std::uint32_t scaled_side(std::uint32_t side, float scale) {
  // The negated test also catches NaN, for which every comparison is false. The upper test is
  // needed because converting a float of 2^32 or more to a 32-bit integer is undefined.
  const float value = std::round(static_cast<float>(side) * scale);
  if (!(value > 0.0f)) return 1;
  if (value >= 4294967296.0f) return std::numeric_limits<std::uint32_t>::max();
  return std::max<std::uint32_t>(1, static_cast<std::uint32_t>(value));
}

glm::uvec2 wanted_size(const PrimaryWindow& window, const save::GameSettings& settings) {
  return scene_image_size(window.physical_size, render_scale(settings.render_scale, window.scale_factor));
}

}  // namespace

// Any setting that is not above 0 falls through to the automatic choice, so a NaN does too.
float render_scale(float setting, float window_scale_factor) {
  if (setting > 0.0f) return setting;
  return window_scale_factor >= 1.75f ? 0.7f : 1.0f;
}

glm::uvec2 scene_image_size(glm::uvec2 physical_size, float scale) {
  // Capping the scale rather than the sides keeps the aspect ratio.
  const std::uint32_t longest = std::max(physical_size.x, physical_size.y);
  // A 20000 by 10000 window at scale 1 is held to 0.8192 and gives 16384 by 8192. The test for 0
  // avoids dividing by an empty size, which ends up as 1 by 1.
  if (longest > 0) scale = std::min(scale, static_cast<float>(max_target_side) / static_cast<float>(longest));
  return {std::min(scaled_side(physical_size.x, scale), max_target_side),
          std::min(scaled_side(physical_size.y, scale), max_target_side)};
}

void setup_scene_view(std::optional<Res<PrimaryWindow>> window,
                      Query<Entity, With<input::MainCamera>, With<Camera3d>> cameras,
                      Res<save::GameSettings> settings, ResMut<engine::assets::Assets<Image>> images,
                      Commands commands) {
  if (!window) return;
  const auto camera = cameras.single();
  if (!camera) return;
  const glm::uvec2 size = wanted_size(**window, *settings);
  const auto image = images->add(Image::target(size.x, size.y));
  // The query yields only the entity, so the target is set by a queued command, which does nothing
  // if the camera has gone by then.
  commands.queue([entity = *camera, image](World& world) {
    if (auto cam = world.get_mut<Camera3d>(entity)) cam->target = image;
  });
  // The interface camera draws after the scene camera, on the window.
  commands.spawn(Camera2d{std::nullopt, true, 1});
  engine::ui::Node full;
  full.position_type = engine::ui::PositionType::Absolute;
  full.width = engine::ui::Val::percent(100);
  full.height = engine::ui::Val::percent(100);
  engine::ui::ImageNode shown;
  shown.render_target = image;
  // The node covers the whole window, so it ignores picking to leave the pointer to what lies
  // above it.
  commands.spawn(full, shown, engine::ui::GlobalZIndex{-1000}, engine::ui::Pickable::ignore(), SceneView{});
  commands.insert_resource(SceneImage{image, size.x, size.y});
}

void update_scene_view(std::optional<Res<PrimaryWindow>> window, Res<save::GameSettings> settings,
                       std::optional<ResMut<SceneImage>> scene,
                       ResMut<engine::assets::Assets<Image>> images) {
  if (!scene || !window) return;
  const PrimaryWindow& w = **window;
  if (w.physical_size.x == 0 || w.physical_size.y == 0) return;
  const glm::uvec2 size = wanted_size(w, *settings);
  const SceneImage& current = scene->get();
  // An unchanged size leaves here, before anything is written.
  if (size == glm::uvec2(current.width, current.height)) return;
  SceneImage& stored = **scene;
  Image* image = images.get().get(stored.image) ? images->get_mut(stored.image) : nullptr;
  // The stored size changes only together with the image, so while the image is missing the next
  // frame tries again.
  if (!image) return;
  image->width = size.x;
  image->height = size.y;
  stored.width = size.x;
  stored.height = size.y;
}

}  // namespace kestrune::render_scale
