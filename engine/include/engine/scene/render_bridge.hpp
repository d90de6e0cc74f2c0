#pragma once
// Hands a glTF file's meshes, images and materials to the render stores once, shared by every
// scene of the file: one material asset per glTF material, so its handle can key a cache.
#include "engine/render/frame.hpp"
#include "engine/scene/gltf.hpp"

#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

namespace engine::scene {

// The standard material of a glTF material, its textures taken from the file's image handles.
render::StandardMaterial to_standard_material(const MaterialData& material,
                                              std::span<const render::Handle<render::Image>> images);

struct SceneRenderHandles {
  std::vector<std::vector<render::Handle<render::Mesh>>> meshes;  // per glTF mesh, per primitive
  std::vector<std::vector<render::Handle<render::StandardMaterial>>> primitive_materials;  // same shape
  std::vector<render::Handle<render::StandardMaterial>> materials;  // per glTF material
  std::vector<render::Handle<render::Image>> images;                // per glTF image (invalid if empty)
};

class SceneRenderCache {
 public:
  // The renderer's handles for a file's data, added to the stores on first use.
  const SceneRenderHandles& prepare(const std::shared_ptr<const GltfData>& data,
                                    const render::RenderStores& stores);
  // Drops the handles of files no longer held by any scene; what no entity draws any more is
  // freed by the stores.
  void release_unused();
  std::size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    std::weak_ptr<const GltfData> data;
    SceneRenderHandles handles;
  };
  std::unordered_map<const GltfData*, Entry> entries_;
};

}  // namespace engine::scene
