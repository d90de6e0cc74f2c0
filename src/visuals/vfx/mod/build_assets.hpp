#pragma once
// Start-up: everything the effect system draws with, made in code once before the first frame.
#include "engine/ecs/commands.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/render/frame.hpp"

namespace kestrune::visuals::vfx {

// The additive (colour added) and the blended (alpha over) effect material on the atlas:
// unlit, without fog, both faces drawn.
engine::render::StandardMaterial additive_effect_material(
    engine::render::Handle<engine::render::Image> atlas);
engine::render::StandardMaterial blended_effect_material(engine::render::Handle<engine::render::Image> atlas);

// Adds the sprite atlas, the two effect meshes and materials and the debris meshes and materials
// to the stores; queues the two always-present effect entities and the VfxAssets and initial Vfx
// resources.
void build_vfx_assets(engine::ecs::Commands commands,
                      engine::ecs::ResMut<engine::render::RenderAssets> assets);

}  // namespace kestrune::visuals::vfx
