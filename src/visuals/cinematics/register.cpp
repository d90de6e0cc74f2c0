#include "visuals/cinematics/register.hpp"

#include "input/camera.hpp"
#include "input/picking.hpp"
#include "ui/mod/game_ui_plugin.hpp"
#include "visuals/cinematics/arm.hpp"
#include "visuals/cinematics/intro.hpp"
#include "visuals/cinematics/stage.hpp"

#include "engine/app/schedules.hpp"
#include "engine/ecs/system.hpp"

namespace kestrune::visuals::cinematics {

void register_cinematics(engine::app::App& app) {
  using engine::ecs::chain;
  using engine::ecs::system;
  app.add_systems(engine::app::Update,
                  chain(system(arm_cinematics, "arm_cinematics"), system(stage_menu_battle, "stage_menu_battle"),
                        system(run_intro_camera, "run_intro_camera"))
                      .before(input::control_camera)
                      // Before the clicks too: a level started in this frame must not get the
                      // menu's staged towers in its fresh simulation.
                      .before(ui::UiChain::clicks)
                      .before(ui::UiChain::hotkeys)
                      .before(input::handle_world_clicks));
}

}  // namespace kestrune::visuals::cinematics
