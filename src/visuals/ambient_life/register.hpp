#pragma once
// The wind and the creatures join the app here.
#include "engine/app/app.hpp"

namespace kestrune::visuals::ambient_life {

// LifeState, the creature assets at start-up, and the per-frame wind and creature systems.
void register_ambient_life(engine::app::App& app);

}  // namespace kestrune::visuals::ambient_life
