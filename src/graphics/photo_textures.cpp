/*
 * Carries two settings into the scene: the photo weight goes into material uniforms, the shadow
 * choice onto entities as a marker component. Both systems do nothing until their trigger fires,
 * and apply_photo_textures handles the terrain before the props, whose materials may be absent.
 */
#include "graphics/photo_textures.hpp"

namespace kestrune::graphics {

using namespace engine::prelude;

void apply_photo_textures(Res<save::GameSettings> settings,
                          Query<const visuals::terrain::TerrainMaterial&> terrain,
                          Query<Entity, Added<visuals::terrain::TerrainMaterial>> added,
                          std::optional<Res<visuals::props::PropMaterials>> props,
                          ResMut<engine::assets::Assets<engine::render::ExtensionMaterial>> materials) {
  if (!settings.is_changed() && added.is_empty()) return;
  const float wanted = settings->photo_textures ? 1.0f : 0.0f;
  for (const auto& tag : terrain) {
    const auto* current = materials.get().get(tag.material);
    if (!current) continue;
    // The block is read, changed in one component and written back whole, so the other terrain
    // parameters survive.
    visuals::terrain::TerrainExt ext = visuals::terrain::read_terrain_ext(*current);
    // Terrains sharing a material write it once: the second finds the weight already equal.
    if (ext.surface.z == wanted) continue;
    ext.surface.z = wanted;
    visuals::terrain::write_terrain_ext(*materials->get_mut(tag.material), ext);
  }
  if (!props) return;
  for (const auto* handle : {&(*props)->culled, &(*props)->two_sided}) {
    const auto* current = materials.get().get(*handle);
    if (!current) continue;
    visuals::props::PropExt ext = visuals::props::read_prop_ext(*current);
    if (ext.params.w == wanted) continue;
    ext.params.w = wanted;
    materials->get_mut(*handle)->uniforms = visuals::props::prop_ext_bytes(ext);
  }
}

void apply_scenery_shadows(Commands commands, Res<save::GameSettings> settings,
                           Query<Entity, With<map::NatureProp>> nature) {
  if (!settings.is_changed()) return;
  for (auto entity : nature) {
    if (settings->nature_shadows_enabled) {
      // The marker switches shadow casting off, so turning shadows on means removing it.
      commands.entity(entity).remove<engine::render::NotShadowCaster>();
    } else {
      commands.entity(entity).insert(engine::render::NotShadowCaster{});
    }
  }
}

}  // namespace kestrune::graphics
