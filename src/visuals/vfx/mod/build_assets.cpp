/*
 * Fills the asset stores and queues the entities and resources that effects are drawn with. One
 * atlas image feeds two materials that differ only in blend mode and depth bias, and each material
 * is paired with its own mesh on one lasting entity. The mesh handles also go into VfxAssets,
 * through which build_vfx_meshes finds the geometry to rewrite.
 */
#include "visuals/vfx/mod/build_assets.hpp"

#include "visuals/vfx/mod/assets.hpp"
#include "visuals/vfx/mod/atlas.hpp"
#include "visuals/vfx/mod/debris_assets.hpp"
#include "visuals/vfx/mod/mesh_buffers.hpp"
#include "visuals/vfx/mod/vfx.hpp"

#include "engine/render/components.hpp"
#include "engine/transform/transform.hpp"

namespace kestrune::visuals::vfx {

namespace {

using namespace engine::render;

StandardMaterial effect_material(const Handle<Image>& atlas, AlphaMode mode, float depth_bias) {
  StandardMaterial m;
  m.base_color = Color::white();
  m.base_color_texture = atlas;
  m.unlit = true;
  m.fog_enabled = false;
  m.cull_mode = CullMode::None;
  m.double_sided = false;
  m.alpha_mode = mode;
  m.depth_bias = depth_bias;
  return m;
}

void spawn_effect_entity(engine::ecs::Commands& commands, Handle<Mesh> mesh,
                         Handle<StandardMaterial> material) {
  // Geometry is rewritten while the game runs, so culling by bounds could drop effects that are in
  // view.
  commands.spawn(Mesh3d{mesh}, MeshMaterial3d{material}, engine::transform::Transform{}, NoFrustumCulling{},
                 NotShadowCaster{}, NotShadowReceiver{});
}

}  // namespace

StandardMaterial additive_effect_material(const Handle<Image>& atlas) {
  return effect_material(atlas, AlphaMode::Add, -1000.0f);
}

StandardMaterial blended_effect_material(const Handle<Image>& atlas) {
  return effect_material(atlas, AlphaMode::Blend, -2000.0f);
}

void build_vfx_assets(engine::ecs::Commands commands,
                      engine::ecs::ResMut<engine::assets::Assets<Image>> images,
                      engine::ecs::ResMut<engine::assets::Assets<Mesh>> meshes,
                      engine::ecs::ResMut<engine::assets::Assets<StandardMaterial>> materials) {
  const Handle<Image> atlas = images->add(sprite_atlas());
  VfxAssets handles;
  // Two separate meshes from the same call, because additive and blended pieces are written from
  // different buffers.
  handles.additive_mesh = meshes->add(vfx_mesh_attributes());
  handles.blended_mesh = meshes->add(vfx_mesh_attributes());
  const Handle<StandardMaterial> blended = materials->add(blended_effect_material(atlas));
  const Handle<StandardMaterial> additive = materials->add(additive_effect_material(atlas));
  spawn_effect_entity(commands, handles.blended_mesh, blended);
  spawn_effect_entity(commands, handles.additive_mesh, additive);

  // Position is the debris kind in both arrays, so rock goes with stone, shard with ice and plank
  // with wood; reorder them together.
  handles.debris_meshes = {meshes->add(rock_mesh()), meshes->add(shard_mesh()), meshes->add(plank_mesh())};
  handles.debris_materials = {materials->add(stone_material()), materials->add(ice_material()),
                              materials->add(wood_material())};
  // Moved from here on, so `handles` must not be read below. build_vfx_meshes returns early while
  // this resource is absent.
  commands.insert_resource(std::move(handles));
  commands.insert_resource(Vfx{});
}

}  // namespace kestrune::visuals::vfx
