#include "enemies/register.hpp"

#include "enemies/visual_assets.hpp"

#include "engine/app/schedules.hpp"

namespace kestrune::enemies {

void register_enemies(engine::app::App& app) {
  using engine::ecs::system;
  app.add_systems(engine::app::Startup, system(setup_visual_assets, "setup_visual_assets"));
  app.add_systems(engine::app::Update, system(recolor_health_bars, "recolor_health_bars"));
}

}  // namespace kestrune::enemies
