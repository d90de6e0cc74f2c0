#pragma once
// Turns the frame's particles, sprites, beams and trails into the two effect meshes.
#include "input/main_camera.hpp"
#include "visuals/terrain/height_lookup.hpp"
#include "visuals/terrain/shape.hpp"
#include "visuals/vfx/mod/assets.hpp"
#include "visuals/vfx/mod/mesh_buffers.hpp"
#include "visuals/vfx/mod/mesh_layout.hpp"
#include "visuals/vfx/mod/vfx.hpp"

#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/assets/assets.hpp"
#include "engine/render/mesh.hpp"
#include "engine/transform/transform.hpp"

#include <cstddef>
#include <optional>

namespace kestrune::visuals::vfx {

// What a mesh build keeps between frames so that a steady load allocates nothing.
struct VfxMeshScratch {
  VfxMeshBuffers additive;
  VfxMeshBuffers blended;
  MeshLayout layout;
  // The ground of the terrain shape `ground_shape`, assigned again when another shape is given.
  // A shape changed in place must clear `ground_shape` (build_vfx_meshes does, from its ticks).
  terrain::HeightLookup ground;
  const terrain::TerrainShape* ground_shape = nullptr;
};

// Fills both buffers from `vfx` as seen from a camera with unit axes `right` and `up` at `camera`:
// every particle, sprite, beam and trail in draw order (the blended particles back to front).
// The work is split over `threads` threads with engine::tasks::parallel_for (0: the system's
// own few; 1: all on the calling thread); the buffers come out the same, bit for bit, for any count.
void fill_vfx_buffers(const Vfx& vfx, glm::vec3 right, glm::vec3 up, glm::vec3 camera,
                      const terrain::TerrainShape* terrain, VfxMeshScratch& scratch, std::size_t threads = 0);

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
