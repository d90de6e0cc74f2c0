#include "visuals/vfx/mod/build_meshes.hpp"

#include "visuals/meshgen/mesh_builder.hpp"
#include "visuals/vfx/mod/particle_quad.hpp"

#include "engine/tasks/scope.hpp"

#include <algorithm>

namespace kestrune::visuals::vfx {

namespace {

// Lanes the system's own build takes at most: a worker writes its pieces at two to three times
// the calling thread's cost (cold caches, cores shared with the rasteriser's threads), so a
// frame's effects go to a few workers in large ranges rather than to every core.
constexpr std::size_t default_lanes = 2;

void write_mesh(engine::assets::Assets<engine::render::Mesh>& meshes,
                const engine::render::Handle<engine::render::Mesh>& h, VfxMeshBuffers& buffers) {
  if (engine::render::Mesh* mesh = meshes.get_mut(h)) vfx_mesh(buffers, *mesh);
}

}  // namespace

void fill_vfx_buffers(const Vfx& vfx, glm::vec3 right, glm::vec3 up, glm::vec3 camera,
                      const terrain::TerrainShape* terrain, VfxMeshScratch& scratch, std::size_t threads) {
  const std::size_t lanes = threads == 0 ? std::min(engine::tasks::usable_cores(), default_lanes) : threads;
  const terrain::HeightLookup* ground = nullptr;
  if (terrain) {
    if (scratch.ground_shape != terrain) {
      scratch.ground.assign(*terrain);
      scratch.layout.grids.forget();
    }
    scratch.ground_shape = terrain;
    ground = &scratch.ground;
  }
  MeshLayout& layout = scratch.layout;
  list_particles(vfx, layout);

  // On the calling thread: the sort and the plans are cheap, and each parallel_for waits for its
  // slowest helper, which on a loaded machine may not have been scheduled yet.
  sort_back_to_front(vfx.blended_particles, camera, layout.order, layout.spare_order);
  lay_out_pieces(vfx, layout, ground, scratch.additive, scratch.blended, lanes == 1 ? 1 : 2 * lanes);
  const std::size_t ranges = layout.cuts.size() - 1;
  engine::tasks::parallel_for(ranges, ranges, [&](std::size_t begin, std::size_t end) {
    for (std::size_t r = begin; r < end; ++r) {
      write_range(vfx, layout, r, right, up, camera, ground, scratch.additive, scratch.blended);
    }
  });
}

void build_vfx_meshes(
    engine::ecs::Res<Vfx> vfx, std::optional<engine::ecs::Res<VfxAssets>> assets,
    engine::ecs::Query<const engine::transform::GlobalTransform&, engine::ecs::With<input::MainCamera>>
        cameras,
    std::optional<engine::ecs::Res<terrain::TerrainShape>> terrain,
    engine::ecs::ResMut<engine::assets::Assets<engine::render::Mesh>> meshes,
    engine::ecs::Local<VfxMeshScratch> scratch) {
  // The ground's cells are read again only when the level's shape has changed; checked before
  // any early return, which would let a change pass unseen.
  if (!terrain || terrain->is_changed()) scratch->ground_shape = nullptr;
  if (!assets) return;
  auto camera = cameras.single();
  if (!camera) return;
  const engine::transform::GlobalTransform& view = *camera;
  const glm::vec3 right = meshgen::normalize_or(glm::vec3(view.matrix[0]), {1.0f, 0.0f, 0.0f});
  const glm::vec3 up = meshgen::normalize_or(glm::vec3(view.matrix[1]), {0.0f, 1.0f, 0.0f});
  fill_vfx_buffers(*vfx, right, up, view.translation(), terrain ? &**terrain : nullptr, *scratch);
  write_mesh(*meshes, (*assets)->additive_mesh, scratch->additive);
  write_mesh(*meshes, (*assets)->blended_mesh, scratch->blended);
}

}  // namespace kestrune::visuals::vfx
