#include "visuals/vfx/mod/build_meshes.hpp"

#include "visuals/meshgen/mesh_builder.hpp"
#include "visuals/vfx/mod/particle_quad.hpp"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace kestrune::visuals::vfx {

namespace {

// Blended particles back to front; keys that are not numbers sort as farthest.
void sort_back_to_front(const std::vector<VfxParticle>& pool, glm::vec3 camera,
                        std::vector<std::pair<float, std::uint32_t>>& order) {
  order.clear();
  order.reserve(pool.size());
  for (std::uint32_t i = 0; i < pool.size(); ++i) {
    const glm::vec3 d = pool[i].position - camera;
    float key = glm::dot(d, d);
    if (std::isnan(key)) key = std::numeric_limits<float>::infinity();
    order.emplace_back(key, i);
  }
  std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
}

void write_mesh(engine::assets::Assets<engine::render::Mesh>& meshes,
                const engine::render::Handle<engine::render::Mesh>& h, VfxMeshBuffers& buffers) {
  if (engine::render::Mesh* mesh = meshes.get_mut(h)) vfx_mesh(buffers, *mesh);
}

}  // namespace

void fill_vfx_buffers(const Vfx& vfx, glm::vec3 right, glm::vec3 up, glm::vec3 camera,
                      const terrain::TerrainShape* terrain, VfxMeshScratch& scratch) {
  VfxMeshBuffers& a = scratch.additive;
  VfxMeshBuffers& b = scratch.blended;
  a.clear();
  b.clear();
  const terrain::HeightLookup* ground = nullptr;
  if (terrain) {
    scratch.ground.assign(*terrain);
    ground = &scratch.ground;
  }
  for (const VfxParticle& p : vfx.additive_particles) push_particle_quad(a, p, right, up, camera, ground);
  for (const VfxParticle& p : vfx.additive_sprites) push_particle_quad(a, p, right, up, camera, ground);
  for (const VfxParticle& p : vfx.blended_sprites) push_particle_quad(b, p, right, up, camera, ground);
  sort_back_to_front(vfx.blended_particles, camera, scratch.order);
  for (const auto& [distance, index] : scratch.order) {
    push_particle_quad(b, vfx.blended_particles[index], right, up, camera, ground);
  }
  for (const VfxBeam& beam : vfx.beams) push_beam_quad(a, beam, camera);
  for (const auto& [id, trail] : vfx.trails) push_trail_ribbon(trail.blended ? b : a, trail, camera);
}

void build_vfx_meshes(
    engine::ecs::Res<Vfx> vfx, std::optional<engine::ecs::Res<VfxAssets>> assets,
    engine::ecs::Query<const engine::transform::GlobalTransform&, engine::ecs::With<input::MainCamera>>
        cameras,
    std::optional<engine::ecs::Res<terrain::TerrainShape>> terrain,
    engine::ecs::ResMut<engine::assets::Assets<engine::render::Mesh>> meshes,
    engine::ecs::Local<VfxMeshScratch> scratch) {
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
