#pragma once
// Where the enemy presentation runs in the frame.
#include "engine/app/app.hpp"

namespace kestrune::enemies {

// Start-up: setup_visual_assets. Per frame: recolor_health_bars.
void register_enemies(engine::app::App& app);

}  // namespace kestrune::enemies
