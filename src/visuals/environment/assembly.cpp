/*
 * Turns the prepared pieces of a level into entities and resources by calling the terrain, decor,
 * landmark, sky and effect builders in turn. All of them share the same stores, shape and palette,
 * and the decor steps also get the level index. Prepared data is moved out of the pieces part by
 * part, so each part can be used only once.
 */
#include "visuals/environment/assembly.hpp"

#include "visuals/decor/blocked_cells.hpp"
#include "visuals/decor/ground_clutter.hpp"
#include "visuals/decor/theme_decor.hpp"
#include "visuals/environment/hills.hpp"
#include "visuals/environment/sky_liquid.hpp"
#include "visuals/landmarks/build.hpp"
#include "visuals/level_fx/setup.hpp"
#include "visuals/terrain/material.hpp"

namespace kestrune::visuals::environment {

void assemble_world(engine::prelude::Commands& commands, WorldStores& stores, WorldPieces pieces,
                    terrain::TerrainImages terrain_images, const terrain::TerrainShape& shape,
                    const kr_sim::config::LevelConfig& level, const map::MapGrid& map_grid,
                    const save::GameSettings& settings,
                    const tower_models::TowerParts& parts,
                    const engine::render::Handle<engine::render::Shader>& terrain_shader, std::size_t level_index) {
  // A reference into the level config, which must stay alive until the last call below.
  const std::string& theme = level.map.theme;
  const ThemePalette palette = theme_palette(theme);
  terrain::spawn_terrain(commands, *stores.meshes, *stores.extension_materials, *stores.images,
                         std::move(pieces.terrain), palette, terrain_shader, std::move(terrain_images));
  // The calls below take the shape as an argument, so none of them waits for this queued resource.
  commands.insert_resource(shape);
  decor::spawn_theme_decor(commands, *stores.meshes, *stores.materials, shape, palette, theme, level_index, settings);
  decor::spawn_ground_clutter(commands, *stores.meshes, *stores.materials, shape, palette, theme, level_index,
                              settings);
  landmarks::build_landmarks(commands, *stores.meshes, *stores.materials, *stores.images, parts, map_grid,
                             landmarks::landmark_ground, std::move(pieces.landmark_textures));
  decor::spawn_blocked_cell_decor(commands, *stores.meshes, *stores.materials, shape, palette, theme, level_index);
  // Only palettes with a liquid get the plane; the prepared liquid piece is otherwise left unused.
  if (palette.liquid) {
    spawn_liquid_plane(commands, *stores.meshes, *stores.materials, *stores.images, shape, *palette.liquid,
                       std::move(pieces.liquid));
  }
  spawn_sky_dome(commands, *stores.meshes, *stores.materials, std::move(pieces.sky_dome));
  if (pieces.hills) spawn_distant_hills(commands, *stores.meshes, *stores.materials, std::move(*pieces.hills));
  // The builder queues its own commands first, since its result is the argument of this insert.
  commands.insert_resource(level_fx::build_level_fx(commands, *stores.meshes, *stores.materials,
                                                    *stores.images, level, map_grid, shape, palette, theme,
                                                    std::move(pieces.level_fx)));
}

}  // namespace kestrune::visuals::environment
