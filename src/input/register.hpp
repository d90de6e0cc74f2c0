#pragma once
// The camera, picking, world clicks and rings, registered outside the interface plugin.
#include "engine/app/app.hpp"

namespace kestrune::input {

void register_input(engine::app::App& app);

}  // namespace kestrune::input
