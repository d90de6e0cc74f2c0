#include "visuals/tower_models/register.hpp"

#include "visuals/tower_models/build_tower_parts.hpp"

#include "engine/app/schedules.hpp"

namespace kestrune::visuals::tower_models {

void register_tower_models(engine::app::App& app) {
  app.add_systems(engine::app::Startup, engine::ecs::system(build_tower_parts, "build_tower_parts"));
}

}  // namespace kestrune::visuals::tower_models
