#pragma once
// Turns the frame's particles, sprites, beams and trails into the two effect meshes.
#include "input/main_camera.hpp"
#include "visuals/terrain/height_lookup.hpp"
#include "visuals/terrain/shape.hpp"
#include "visuals/vfx/mod/assets.hpp"
#include "visuals/vfx/mod/mesh_buffers.hpp"
#include "visuals/vfx/mod/vfx.hpp"

#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/assets/assets.hpp"
#include "engine/render/mesh.hpp"
#include "engine/transform/transform.hpp"

#include <optional>
#include <utility>
#include <vector>

namespace kestrune::visuals::vfx {

// What a mesh build keeps between frames so that a steady load allocates nothing.
struct VfxMeshScratch {
  VfxMeshBuffers additive;
  VfxMeshBuffers blended;
  // (squared camera distance, index) of the blended particles.
  std::vector<std::pair<float, std::uint32_t>> order;
  // The ground of the frame's terrain, assigned anew each frame.
  terrain::HeightLookup ground;
};

// Fills both buffers from `vfx` as seen from a camera with unit axes `right` and `up` at `camera`.
void fill_vfx_buffers(const Vfx& vfx, glm::vec3 right, glm::vec3 up, glm::vec3 camera,
                      const terrain::TerrainShape* terrain, VfxMeshScratch& scratch);

// Per-frame system after the presentation: rewrites the additive and the blended effect mesh.
// Without exactly one main camera or without VfxAssets the meshes keep their last content.
void build_vfx_meshes(
    engine::ecs::Res<Vfx> vfx, std::optional<engine::ecs::Res<VfxAssets>> assets,
    engine::ecs::Query<const engine::transform::GlobalTransform&, engine::ecs::With<input::MainCamera>>
        cameras,
    std::optional<engine::ecs::Res<terrain::TerrainShape>> terrain,
    engine::ecs::ResMut<engine::assets::Assets<engine::render::Mesh>> meshes,
    engine::ecs::Local<VfxMeshScratch> scratch);

}  // namespace kestrune::visuals::vfx
