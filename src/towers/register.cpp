/*
 * Adds the tower view systems to the Update schedule, split over two visuals groups with the
 * recoil outside both.
 */
#include "towers/register.hpp"

#include "sim_bridge/frame_events.hpp"
#include "towers/aim.hpp"
#include "towers/tower_view.hpp"

#include "engine/app/schedules.hpp"

namespace kestrune::towers {

void register_towers(engine::app::App& app) {
  using engine::ecs::chain;
  using engine::ecs::system;
  using sim_bridge::SimVisualsGroup;
  // The chain records new towers in SimEntities before aim_on_fire looks up the launching tower
  // there.
  app.add_systems(engine::app::Update,
                  chain(system(spawn_missing_tower_views, "spawn_missing_tower_views"), system(aim_on_fire, "aim_on_fire"))
                      .in_set(SimVisualsGroup::first));
  app.add_systems(engine::app::Update, system(aim_turrets, "aim_turrets").in_set(SimVisualsGroup::second));
  app.add_systems(engine::app::Update, system(decay_recoil, "decay_recoil"));
}

}  // namespace kestrune::towers
