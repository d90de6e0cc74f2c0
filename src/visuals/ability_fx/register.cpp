/*
 * Creates the shared KillPoints resource and adds the ability effect systems to the Update
 * schedule. Kill points are recorded inside SimVisualsSet and read by ability_fx_tick after it, so
 * the coins use positions from the same frame.
 */
#include "visuals/ability_fx/register.hpp"

#include "enemies/sync.hpp"
#include "visuals/ability_fx/barricades.hpp"
#include "visuals/ability_fx/event_fx.hpp"
#include "visuals/ability_fx/tick.hpp"
#include "visuals/vfx/mod/flash_debris.hpp"

#include "engine/app/schedules.hpp"

namespace kestrune::visuals::ability_fx {

void register_ability_fx(engine::app::App& app) {
  using engine::app::Update;
  using engine::ecs::system;
  using sim_bridge::SimVisualsGroup;
  using sim_bridge::SimVisualsSet;
  app.init_resource<KillPoints>();
  app.add_systems(Update, system(ability_event_fx, "ability_event_fx").in_set(SimVisualsGroup::first));
  // Before the killed enemies' ids are released, so the gold rush finds where they fell.
  app.add_systems(Update, system(record_kill_points, "record_kill_points")
                              .in_set(SimVisualsSet{})
                              .before(enemies::sync_enemies));
  // Moving this ahead of the set would make it read the kill points of the previous frame.
  app.add_systems(Update, system(ability_fx_tick, "ability_fx_tick").after(SimVisualsSet{}).before(vfx::update_flash_lights_and_debris));
  app.add_systems(Update, system(barricade_views, "barricade_views").after(SimVisualsSet{}).before(vfx::update_flash_lights_and_debris));
  // These last three have no order relative to the event system, so a new rock or bolt may first
  // be animated a frame later.
  app.add_systems(Update, system(update_falling_meteors, "update_falling_meteors"));
  app.add_systems(Update, system(update_bolt_segments, "update_bolt_segments"));
  app.add_systems(Update, system(blizzard_snow, "blizzard_snow"));
}

}  // namespace kestrune::visuals::ability_fx
