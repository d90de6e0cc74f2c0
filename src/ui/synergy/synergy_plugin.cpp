/*
 * Registers the synergy systems in the Update schedule, with the ordering that lets them see the
 * current frame's data.
 */
#include "ui/synergy/synergy_plugin.hpp"

#include "engine/app/schedules.hpp"
#include "input/picking.hpp"
#include "sim_bridge/frame_events.hpp"
#include "ui/synergy/celebrate.hpp"
#include "ui/synergy/hint.hpp"
#include "ui/synergy/links.hpp"
#include "visuals/vfx/mod/build_meshes.hpp"

namespace kestrune::ui::synergy {

void SynergyPlugin::build(engine::app::App& app) {
  using engine::ecs::chain;
  using engine::ecs::system;
  using sim_bridge::SimVisualsSet;
  app.add_systems(engine::app::Update,
                  system(celebrate_new_synergies, "celebrate_new_synergies").in_set(SimVisualsSet{}));
  // The links are pushed into Vfx, so they must be there before the meshes are built from it, and
  // the preview needs this frame's hovered cell.
  app.add_systems(engine::app::Update, system(draw_synergy_links, "draw_synergy_links")
                                           .after(SimVisualsSet{})
                                           .after(input::update_hover_cell)
                                           .before(visuals::vfx::build_vfx_meshes));
  // Running before the hover update would place the hint by the previous frame's cell.
  app.add_systems(engine::app::Update, chain(system(show_synergy_hint, "show_synergy_hint"),
                                             system(update_synergy_panel, "update_synergy_panel"))
                                           .after(input::update_hover_cell));
}

}  // namespace kestrune::ui::synergy
