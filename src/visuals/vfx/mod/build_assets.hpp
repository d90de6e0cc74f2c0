#pragma once
// Start-up: everything the effect system draws with, made in code once before the first frame.
#include "engine/assets/assets.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/render/handle.hpp"
#include "engine/render/image.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"

namespace kestrune::visuals::vfx {

// The additive (colour added) and the blended (alpha over) effect material on the atlas:
// unlit, without fog, both faces drawn.
engine::render::StandardMaterial additive_effect_material(
    const engine::render::Handle<engine::render::Image>& atlas);
engine::render::StandardMaterial blended_effect_material(
    const engine::render::Handle<engine::render::Image>& atlas);

// Adds the sprite atlas, the two effect meshes and materials and the debris meshes and materials
// to the stores; queues the two always-present effect entities and the VfxAssets and initial Vfx
// resources.
void build_vfx_assets(
    engine::ecs::Commands commands, engine::ecs::ResMut<engine::assets::Assets<engine::render::Image>> images,
    engine::ecs::ResMut<engine::assets::Assets<engine::render::Mesh>> meshes,
    engine::ecs::ResMut<engine::assets::Assets<engine::render::StandardMaterial>> materials);

}  // namespace kestrune::visuals::vfx
