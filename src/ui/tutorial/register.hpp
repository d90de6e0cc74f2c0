#pragma once
// Where the tutorial runs in the frame.
#include "engine/app/app.hpp"

namespace kestrune::ui::tutorial {

// Per frame: run_tutorial, then pulse_tutorial_highlight. Tutorial is the start-up's to insert.
void register_tutorial(engine::app::App& app);

}  // namespace kestrune::ui::tutorial
