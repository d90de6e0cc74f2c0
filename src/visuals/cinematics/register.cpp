#include "visuals/cinematics/register.hpp"

#include "input/camera.hpp"
#include "visuals/cinematics/arm.hpp"

#include "engine/app/schedules.hpp"
#include "engine/ecs/system.hpp"

namespace kestrune::visuals::cinematics {

void register_cinematics(engine::app::App& app) {
  using engine::ecs::system;
  app.add_systems(engine::app::Update, system(arm_cinematics, "arm_cinematics").before(input::control_camera));
}

}  // namespace kestrune::visuals::cinematics
