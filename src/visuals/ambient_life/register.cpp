/*
 * Puts LifeState in place with its defaults, then hooks asset creation to start-up and the wind
 * and creature updates to every frame, with no order declared here between those two.
 */
#include "visuals/ambient_life/register.hpp"

#include "visuals/ambient_life/life.hpp"
#include "visuals/ambient_life/wind.hpp"

#include "engine/app/schedules.hpp"

namespace kestrune::visuals::ambient_life {

void register_ambient_life(engine::app::App& app) {
  using engine::ecs::system;
  app.init_resource<LifeState>();
  app.add_systems(engine::app::Startup, system(setup_ambient_life, "setup_ambient_life"));
  app.add_systems(engine::app::Update, system(wind_sway, "wind_sway"));
  app.add_systems(engine::app::Update, system(animate_ambient_life, "animate_ambient_life"));
}

}  // namespace kestrune::visuals::ambient_life
