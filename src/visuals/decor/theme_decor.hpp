#pragma once
// The scenery of a level's theme over the land around the play area: trees, rocks, ruins,
// graves, crystals, clouds. The same level, theme and settings place the same pieces every time.
#include "visuals/decor/placement.hpp"

#include "engine/assets/handle.hpp"

#include <cstdint>
#include <string_view>
#include <vector>

namespace kestrune::visuals::decor {

struct DecorKind {
  // Three seeded variants for builder kinds, one mesh for composite pieces.
  std::vector<engine::assets::Handle<engine::render::Mesh>> meshes;
  float scale_min = 1.0f;
  float scale_max = 1.0f;
  // Wind strength base in radians; 0 gives no Wind.
  float sway = 0.0f;
  float weight = 1.0f;
  // Drawn with the glow material; no PropSurface.
  bool glow = false;
  // Carries NatureProp and casts shadows while scenery shadows are on.
  bool nature = false;
  // Lifted 1 to 2 units and bobbing; no PropSurface.
  bool floating = false;
};

// The kinds of a theme id (exact text; anything unknown, "verdant" included, takes the default
// list), their meshes built and added to `meshes`.
std::vector<DecorKind> theme_decor_kinds(std::string_view theme, MeshStore& meshes);

// Spawns the theme's pieces on a jittered grid outside the play rectangle and away from the path
// ends; every piece carries MapTile.
void spawn_theme_decor(engine::ecs::Commands& commands, MeshStore& meshes, MaterialStore& materials,
                       const terrain::TerrainShape& shape, const ThemePalette& palette, std::string_view theme,
                       std::uint64_t level, const save::GameSettings& settings);

}  // namespace kestrune::visuals::decor
