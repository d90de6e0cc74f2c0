/*
 * Chains the tutorial's systems in Update, so that the panel's visibility and the highlight's
 * pulse follow run_tutorial's decision about the step within the same frame.
 */
#include "ui/tutorial/register.hpp"

#include "engine/app/schedules.hpp"
#include "ui/tutorial/tutorial.hpp"

namespace kestrune::ui::tutorial {

void register_tutorial(engine::app::App& app) {
  using engine::ecs::chain;
  using engine::ecs::system;
  app.add_systems(engine::app::Update, chain(system(run_tutorial, "run_tutorial"),
                                             system(show_tutorial_panel, "show_tutorial_panel"),
                                             system(pulse_tutorial_highlight, "pulse_tutorial_highlight")));
}

}  // namespace kestrune::ui::tutorial
