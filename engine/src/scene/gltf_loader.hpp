#pragma once
// Internal: the glTF file loader behind "gltf" and "glb".
#include "engine/assets/loader.hpp"
#include "engine/scene/gltf.hpp"

namespace engine::scene {

// Parses a glTF (text or binary) file; external buffers and images are read through the
// context, below the asset folder only.
assets::LoadResult<Gltf> load_gltf(std::span<const std::uint8_t> bytes, assets::LoadContext& ctx);

}  // namespace engine::scene
