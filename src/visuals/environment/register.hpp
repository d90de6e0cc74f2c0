#pragma once
// The battlefield's resources and systems: the background world build, the theme lighting and
// weather, water and sky, the terrain glow and the prop materials.
#include "engine/app/app.hpp"

namespace kestrune::visuals::environment {

void register_environment(engine::app::App& app);

}  // namespace kestrune::visuals::environment
