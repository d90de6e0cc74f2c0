#pragma once
// Where the tower view systems run.
#include "engine/app/app.hpp"

namespace kestrune::towers {

// In SimVisualsSet: spawn_missing_tower_views then aim_on_fire (first group), aim_turrets
// (second group); decay_recoil unordered.
void register_towers(engine::app::App& app);

}  // namespace kestrune::towers
