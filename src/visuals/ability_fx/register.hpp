#pragma once
#include "engine/app/app.hpp"

namespace kestrune::visuals::ability_fx {

// The views of cast abilities and chain lightning.
void register_ability_fx(engine::app::App& app);

}  // namespace kestrune::visuals::ability_fx
