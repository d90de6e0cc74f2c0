/*
 * Provides a hand-made level and a way to run one decoration pass on it without an app or a GPU.
 * Run gives the pass a fresh world and empty stores, applies the queued commands, then flattens
 * each drawn entity into a Piece that tests can compare with plain expectations. Pieces point into
 * the Run's own material store, so they are valid no longer than the Run.
 */
#pragma once
// A small level and the pieces a decoration pass spawns into a world, for the pass tests.
#include "map/map_grid.hpp"
#include "save/save_data.hpp"
#include "visuals/ambient_life/wind.hpp"
#include "visuals/animate/spin_bob.hpp"
#include "visuals/decor/placement.hpp"
#include "visuals/mod/palette.hpp"
#include "visuals/props/prop_material.hpp"
#include "visuals/terrain/shape.hpp"

#include "engine/ecs/commands.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/components.hpp"
#include "engine/transform/transform.hpp"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace decor_fixture {

using namespace kestrune;

// 12 x 8 cells of 2 units: a road along row 2 with a bend down column 8 to the bottom edge, and
// blocked cells in two clumps.
inline map::MapGrid small_grid() {
  map::MapGrid grid;
  grid.width = 12;
  grid.depth = 8;
  grid.cell_size = 2.0f;
  // Cells are indexed by x first, then z. In this grid 0 is open, 1 road, 2 and 3 the two ends of
  // the road, and 4 blocked.
  grid.cells.assign(12, std::vector<std::uint8_t>(8, 0));
  for (std::size_t x = 0; x <= 8; ++x) grid.cells[x][2] = 1;
  for (std::size_t z = 2; z < 8; ++z) grid.cells[8][z] = 1;
  // The two ends overwrite road cells, so these lines must follow the loops above.
  grid.cells[0][2] = 2;
  grid.cells[8][7] = 3;
  for (auto [x, z] : {std::pair{3, 5}, {4, 5}, {3, 6}, {10, 0}, {11, 0}, {11, 1}}) grid.cells[x][z] = 4;
  auto centre = [&](std::size_t x, std::size_t z) {
    // The map is 24 by 16 units and centred on the origin, hence the 12 and 8 taken off. Cell (0,
    // 2) has its centre at x = -11, z = -3.
    return glm::vec3((x + 0.5f) * 2.0f - 12.0f, 0.3f, (z + 0.5f) * 2.0f - 8.0f);
  };
  // Just the ends and the bend are listed, since the stretches between them are straight.
  grid.main_path = {centre(0, 2), centre(8, 2), centre(8, 7)};
  grid.paths = {grid.main_path};
  return grid;
}

// The relief of blocked cells depends on the theme, so a test must ask with the theme it dressed
// to get the same heights.
inline visuals::terrain::TerrainShape shape_for(std::string_view theme, const map::MapGrid& grid = small_grid()) {
  return visuals::terrain::build_terrain_shape(grid, visuals::theme_palette(theme).blocked_relief);
}

struct Piece {
  glm::vec3 at;
  glm::quat rotation;
  glm::vec3 scale;
  std::uint32_t mesh;  // index in the order the pass added meshes
  bool glow;           // its material emits
  std::optional<std::uint8_t> prop_surface;
  bool nature;
  bool casts_shadow;
  std::optional<visuals::ambient_life::Wind> wind;
  std::optional<visuals::animate::Bob> bob;
  bool map_tile;
  // Points into the store of the Run that made this piece and is not owned here.
  const engine::render::StandardMaterial* material;
  // Finds the mesh in the Run's store. Unlike the index above, it is not meant for comparing two
  // runs.
  engine::assets::AssetId mesh_id;
  // Where its shadow is cast from, when not from its Transform.
  std::optional<glm::mat4> shadow_world = std::nullopt;
};

// Positions, rotations and scales must match exactly, without tolerance. Wind and bob are compared
// by presence alone, so a change in their values goes unnoticed here.
inline bool same_placement(const Piece& a, const Piece& b) {
  return a.at == b.at && a.rotation == b.rotation && a.scale == b.scale && a.mesh == b.mesh && a.glow == b.glow &&
         a.prop_surface == b.prop_surface && a.nature == b.nature && a.casts_shadow == b.casts_shadow &&
         a.wind.has_value() == b.wind.has_value() && a.bob.has_value() == b.bob.has_value();
}

// One pass run into a fresh world and stores.
struct Run {
  engine::ecs::World world;
  visuals::decor::MeshStore meshes;
  visuals::decor::MaterialStore materials;
  std::vector<Piece> pieces;
  // Counts what the pass stored, whether or not a piece uses it.
  std::size_t meshes_added = 0;

  using Pass = std::function<void(engine::ecs::Commands&, visuals::decor::MeshStore&, visuals::decor::MaterialStore&)>;
  // The pass only queues its spawns, so the queue has to be applied before the queries can find
  // anything.
  explicit Run(const Pass& pass) {
    engine::ecs::CommandQueue queue;
    engine::ecs::Commands commands(world, queue);
    pass(commands, meshes, materials);
    queue.apply(world);
    std::uint32_t first_mesh = ~0u;
    engine::ecs::QueryState<engine::ecs::Entity, const engine::render::Mesh3d&> drawn(world);
    // Finds the lowest mesh index in use, so that Piece::mesh counts from zero. Indices 5, 6 and 5
    // become 0, 1 and 0. With nothing drawn neither loop runs and the list stays empty.
    for (auto [entity, mesh] : drawn.query(world)) first_mesh = std::min(first_mesh, mesh.mesh.id().index);
    for (auto [entity, mesh] : drawn.query(world)) {
      // Relies on each drawn entity having a Transform and a StandardMaterial; both are read
      // without a check.
      const auto& t = *world.get<engine::transform::Transform>(entity);
      const auto& material_ref = world.get<engine::render::MeshMaterial3d>(entity)->material;
      const auto* material =
          materials.get(std::get<engine::assets::Handle<engine::render::StandardMaterial>>(material_ref));
      Piece p{t.translation, t.rotation, t.scale, mesh.mesh.id().index - first_mesh,
              material->emissive.r + material->emissive.g + material->emissive.b > 0.0f,
              std::nullopt, world.has<map::NatureProp>(entity), !world.has<engine::render::NotShadowCaster>(entity),
              std::nullopt, std::nullopt, world.has<map::MapTile>(entity), material, mesh.mesh.id()};
      // These components are optional. A missing one leaves its field empty, which tests use to
      // tell kinds of pieces apart.
      if (const auto* s = world.get<visuals::props::PropSurface>(entity)) p.prop_surface = s->value;
      if (const auto* w = world.get<visuals::ambient_life::Wind>(entity)) p.wind = *w;
      if (const auto* b = world.get<visuals::animate::Bob>(entity)) p.bob = *b;
      if (const auto* c = world.get<engine::render::ShadowTransform>(entity)) p.shadow_world = c->world;
      pieces.push_back(p);
    }
    meshes_added = meshes.size();
  }
};

}  // namespace decor_fixture
