/*
 * Ties the interface to the window and the renderer: one function copies the window's size and
 * scale into the interface's target, the other hands the interface tree and an image lookup to the
 * renderer.
 */
#include "app/interface_surface.hpp"

#include "engine/assets/assets.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/ui/painter.hpp"

namespace kestrune::app {

using namespace engine::prelude;

void sync_ui_target(std::optional<Res<engine::window::PrimaryWindow>> window,
                    ResMut<engine::ui::UiTarget> target) {
  if (!window) return;
  const auto& w = **window;
  // A zero side keeps the last usable target instead of setting an empty one.
  if (w.physical_size.x == 0 || w.physical_size.y == 0) return;
  target.set_if_neq(engine::ui::UiTarget{w.physical_size, w.scale_factor});
}

void attach_interface(World& world) {
  auto* backend = world.find_resource<engine::render::RenderBackend>();
  auto* context = world.find_resource<engine::ui::UiContext>();
  if (!backend || !backend->renderer || !context) return;
  // Both the tree and the image store live as long as the world, which outlives the renderer's
  // last frame.
  World* owner = &world;
  // The image store is looked up on each call, and a missing store gives a null image.
  engine::ui::attach_to_renderer(*backend->renderer, context->tree(),
                                 [owner](const engine::assets::Handle<engine::render::Image>& handle) {
                                   const auto* images =
                                       owner->resource<engine::assets::Assets<engine::render::Image>>();
                                   return images ? images->get(handle) : nullptr;
                                 });
}

}  // namespace kestrune::app
