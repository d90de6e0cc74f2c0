#pragma once
// Small clutter over the play area: grass tufts that sway, pebbles and, in the glowing themes,
// a rare glowing accent. Off the path and the blocked cells; no piece casts a shadow.
#include "visuals/decor/placement.hpp"

#include <cstdint>
#include <string_view>

namespace kestrune::visuals::decor {

void spawn_ground_clutter(engine::ecs::Commands& commands, MeshStore& meshes, MaterialStore& materials,
                          const terrain::TerrainShape& shape, const ThemePalette& palette, std::string_view theme,
                          std::uint64_t level, const save::GameSettings& settings);

}  // namespace kestrune::visuals::decor
