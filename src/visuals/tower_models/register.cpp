/*
 * Schedules the tower model systems, with the parts built once at start-up and the rebuild, growth
 * and weapon animation run in Update.
 */
#include "visuals/tower_models/register.hpp"

#include "sim_bridge/frame_events.hpp"
#include "visuals/tower_models/animate_models.hpp"
#include "visuals/tower_models/build_tower_parts.hpp"
#include "visuals/tower_models/tower_model.hpp"
#include "visuals/vfx/mod/flash_debris.hpp"

#include "engine/app/schedules.hpp"

namespace kestrune::visuals::tower_models {

void register_tower_models(engine::app::App& app) {
  using engine::ecs::chain;
  using engine::ecs::system;
  app.add_systems(engine::app::Startup, system(build_tower_parts, "build_tower_parts"));
  // Chained so that growth runs after the rebuild, which is what inserts Grow.
  app.add_systems(engine::app::Update,
                  chain(system(rebuild_tower_models, "rebuild_tower_models"), system(animate_grow, "animate_grow")));
  app.add_systems(engine::app::Update, system(animate_throw_arm, "animate_throw_arm"));
  // The throw arm above has no order against the other systems, while the rigs are held between
  // two fixed points of the frame.
  app.add_systems(engine::app::Update, system(animate_weapon_rigs, "animate_weapon_rigs")
                                           .after(sim_bridge::SimVisualsSet{})
                                           .before(vfx::update_flash_lights_and_debris));
}

}  // namespace kestrune::visuals::tower_models
