/*
 * Places the banner, hit-stop and finale systems in the Update schedule; the constraints attached
 * to each one fix its order, not the sequence of the calls.
 */
#include "ui/juice/register.hpp"

#include "app/window_env.hpp"
#include "enemies/sync.hpp"
#include "input/camera.hpp"
#include "sim_bridge/frame_events.hpp"
#include "ui/juice/banners.hpp"
#include "ui/juice/finale.hpp"
#include "ui/juice/hit_stop.hpp"

#include "engine/app/schedules.hpp"

namespace kestrune::ui::juice {

void register_juice(engine::app::App& app) {
  using engine::ecs::system;
  using sim_bridge::SimVisualsGroup;
  using sim_bridge::SimVisualsSet;
  // Both constraints matter: the group sets the place in the presentation, and before() puts the
  // announcement ahead of the enemy views.
  app.add_systems(engine::app::Update, system(announce_waves, "announce_waves")
                                           .in_set(SimVisualsGroup::first)
                                           .before(enemies::sync_enemies));
  app.add_systems(engine::app::Update, system(animate_banners, "animate_banners"));
  // The run condition is asked each frame, so trailer mode skips the system without unregistering
  // it.
  app.add_systems(engine::app::Update,
                  system(apply_hit_stop, "apply_hit_stop").in_set(SimVisualsSet{}).run_if(kestrune::app::trailer_mode_off));
  app.add_systems(engine::app::Update, system(run_finale, "run_finale").before(input::control_camera));
}

}  // namespace kestrune::ui::juice
