#include "input/register.hpp"

#include "input/camera.hpp"
#include "input/picking.hpp"
#include "input/rings.hpp"
#include "render_scale/render_scale.hpp"
#include "ui/mod/game_ui_plugin.hpp"
#include "visuals/vfx/mod/build_meshes.hpp"
#include "visuals/vfx/mod/tick.hpp"

namespace kestrune::input {

using namespace engine::prelude;

void register_input(App& app) {
  app.add_systems(Startup,
                  system(spawn_main_camera, "spawn_main_camera").before(render_scale::setup_scene_view));
  app.add_systems(Update, system(control_camera, "control_camera"));
  app.add_systems(Update, system(fit_camera_to_map, "fit_camera_to_map"));
  // A click acts on this frame's pointer: the cell under it, and whether it is over a panel.
  app.add_systems(Update, system(update_hover_cell, "update_hover_cell").after(ui::UiChain::pointer));
  app.add_systems(Update, system(handle_world_clicks, "handle_world_clicks").after(update_hover_cell));
  // One-frame sprites: after the tick clears the last frame's, before they become meshes.
  app.add_systems(Update, system(draw_selection_rings, "draw_selection_rings")
                              .after(update_hover_cell)
                              .after(visuals::vfx::tick_vfx)
                              .before(visuals::vfx::build_vfx_meshes));
}

}  // namespace kestrune::input
