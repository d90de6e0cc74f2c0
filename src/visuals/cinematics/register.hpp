#pragma once
#include "engine/app/app.hpp"

namespace kestrune::visuals::cinematics {

// The chain that arms the cinematics, stages the menu battle and flies the intro, before the
// camera control and the input that the intro may swallow.
void register_cinematics(engine::app::App& app);

}  // namespace kestrune::visuals::cinematics
