/*
 * Uploads the images, materials and meshes of a loaded glTF into the render stores and remembers
 * the handles, so that preparing the same data again adds nothing. Images go first because
 * materials refer to their handles, and materials precede meshes because each primitive is paired
 * with one. The cache only watches the data through a weak pointer and does not keep it alive.
 */
#include "engine/scene/render_bridge.hpp"

namespace engine::scene {
namespace {

// An absent reference, an index past the end or an invalid handle all give nullopt, leaving the
// material untextured in that slot.
std::optional<render::Handle<render::Image>> image_of(const std::optional<TextureRef>& ref,
                                                      std::span<const render::Handle<render::Image>> images) {
  if (!ref || ref->image >= images.size() || !images[ref->image].valid()) return std::nullopt;
  return images[ref->image];
}

}  // namespace

render::StandardMaterial to_standard_material(const MaterialData& m,
                                              std::span<const render::Handle<render::Image>> images) {
  render::StandardMaterial out = m.material;
  out.base_color_texture = image_of(m.base_color_texture, images);
  out.emissive_texture = image_of(m.emissive_texture, images);
  out.metallic_roughness_texture = image_of(m.metallic_roughness_texture, images);
  out.normal_map_texture = image_of(m.normal_texture, images);
  out.occlusion_texture = image_of(m.occlusion_texture, images);
  return out;
}

const SceneRenderHandles& SceneRenderCache::prepare(const std::shared_ptr<const GltfData>& data,
                                                    const render::RenderStores& stores) {
  auto it = entries_.find(data.get());
  if (it != entries_.end()) {
    // The key is a raw address, which can be reused after the data is freed, so a hit counts only
    // if the weak pointer still locks to this very object.
    if (it->second.data.lock() == data) return it->second.handles;
    entries_.erase(it);  // an earlier file at the same address
  }
  Entry entry{data, {}};
  SceneRenderHandles& h = entry.handles;
  for (const render::Image& image : data->images)
    h.images.push_back(image.data.empty() ? render::Handle<render::Image>{} : stores.images.add(image));
  for (const MaterialData& m : data->materials)
    h.materials.push_back(stores.materials.add(to_standard_material(m, h.images)));
  // Made on first need and then shared by all primitives without a usable material, so at most one
  // is added per file.
  std::optional<render::Handle<render::StandardMaterial>> fallback;
  for (const auto& prims : data->meshes) {
    auto& meshes = h.meshes.emplace_back();
    auto& mats = h.primitive_materials.emplace_back();
    for (const PrimitiveData& p : prims) {
      meshes.push_back(stores.meshes.add(p.mesh));
      if (p.material && *p.material < h.materials.size()) {
        mats.push_back(h.materials[*p.material]);
      } else {
        // glTF's default material: white, fully rough, not metallic.
        if (!fallback) {
          render::StandardMaterial def;
          def.perceptual_roughness = 1.0f;
          fallback = stores.materials.add(def);
          h.materials.push_back(*fallback);
        }
        mats.push_back(*fallback);
      }
    }
  }
  return entries_.emplace(data.get(), std::move(entry)).first->second.handles;
}

// Drops entries whose data is gone, along with the handles they hold.
void SceneRenderCache::release_unused() {
  std::erase_if(entries_, [](const auto& entry) { return entry.second.data.expired(); });
}

}  // namespace engine::scene
