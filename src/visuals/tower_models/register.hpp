#pragma once
// Where the tower model systems run.
#include "engine/app/app.hpp"

namespace kestrune::visuals::tower_models {

// Start-up: build_tower_parts. Needs LoadedConfig, the asset server and the render stores.
void register_tower_models(engine::app::App& app);

}  // namespace kestrune::visuals::tower_models
