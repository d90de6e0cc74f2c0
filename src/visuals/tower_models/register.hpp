#pragma once
// Where the tower model systems run.
#include "engine/app/app.hpp"

namespace kestrune::visuals::tower_models {

// Start-up: build_tower_parts. Per frame: rebuild_tower_models then animate_grow;
// animate_throw_arm; animate_weapon_rigs after SimVisualsSet and before the effect lights and
// meshes. Needs LoadedConfig, the asset server, the render stores, VisualAssets, GlowCache and Vfx.
void register_tower_models(engine::app::App& app);

}  // namespace kestrune::visuals::tower_models
