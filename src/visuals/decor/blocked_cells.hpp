#pragma once
// Scenery on the blocked cells that says why nothing can be built there: rocks on solid ground,
// reeds and lily pads in pools, graves, broken columns; clouds below the open holes of the sky.
#include "visuals/decor/placement.hpp"

#include "engine/assets/handle.hpp"

#include <cstdint>
#include <string_view>
#include <vector>

namespace kestrune::visuals::decor {

struct BlockedKind {
  engine::assets::Handle<engine::render::Mesh> mesh;
  // Lies flat on the liquid surface.
  bool floating = false;
  float weight = 1.0f;
};

// Every piece carries MapTile; blocked-cell pieces always cast shadows, clouds never.
void spawn_blocked_cell_decor(engine::ecs::Commands& commands, MeshStore& meshes, MaterialStore& materials,
                              const terrain::TerrainShape& shape, const ThemePalette& palette, std::string_view theme,
                              std::uint64_t level);

}  // namespace kestrune::visuals::decor
