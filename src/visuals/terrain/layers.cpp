/*
 * Turns a theme id into photo layers for the ground: a fixed table gives texture names and tints,
 * and the loader builds file paths from them and stacks the pictures by map kind. The lookup
 * cannot fail, because an unknown id ends at the first row. Loading can fail, and then it yields
 * nothing rather than a partial set.
 */
#include "visuals/terrain/layers.hpp"

#include <string>
#include <vector>

#include <fmt/format.h>

#include "visuals/textures/photo.hpp"

namespace kestrune::visuals::terrain {
namespace {

// Rows give names and tints only, so tiling keeps its defaults of 5, 3 and 4. The views point at
// string literals, which live as long as the program, so a returned copy never dangles.
struct LayerRow {
  std::string_view theme;
  TerrainLayerSpec spec;
};

constexpr std::string_view rock = "rock_face_03";

// The default row first.
const LayerRow layer_rows[] = {
    {"",
     {{"rocky_terrain_02", "rocky_trail", rock},
      {{{1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f}, {0.9f, 0.88f, 0.82f}}}}},
    {"sky",
     {{"sparse_grass", "monastery_stone_floor", rock},
      {{{1.05f, 1.08f, 0.95f}, {1.3f, 1.25f, 1.2f}, {0.68f, 0.64f, 0.6f}}}}},
    {"void",
     {{"moon_01", "castle_wall_slates", rock},
      {{{0.36f, 0.32f, 0.48f}, {0.55f, 0.52f, 0.7f}, {0.3f, 0.27f, 0.4f}}}}},
    {"hell",
     {{"rocks_ground_02", "rocks_ground_02", rock},
      {{{0.42f, 0.32f, 0.29f}, {0.38f, 0.32f, 0.3f}, {0.38f, 0.28f, 0.26f}}}}},
    {"swamp",
     {{"brown_mud_leaves_01", "brown_mud_rocks_01", rock},
      {{{0.85f, 0.9f, 0.75f}, {0.8f, 0.8f, 0.75f}, {0.7f, 0.75f, 0.65f}}}}},
    {"frost",
     {{"snow_02", "snow_03", rock}, {{{0.95f, 0.98f, 1.05f}, {0.92f, 0.95f, 1.02f}, {0.62f, 0.68f, 0.78f}}}}},
    {"ruins",
     {{"rocky_terrain", "cobblestone_floor_08", rock},
      {{{0.78f, 0.9f, 0.76f}, {0.95f, 0.95f, 0.92f}, {0.9f, 0.86f, 0.8f}}}}},
    {"storm",
     {{"rocks_ground_01", "brown_mud_rocks_01", rock},
      {{{0.62f, 0.66f, 0.72f}, {0.4f, 0.37f, 0.36f}, {0.5f, 0.52f, 0.58f}}}}},
    {"desert",
     {{"aerial_sand", "dry_ground_rocks", rock},
      {{{1.05f, 0.93f, 0.78f}, {1.0f, 1.0f, 1.0f}, {1.05f, 0.9f, 0.75f}}}}},
    {"canyon",
     {{"red_laterite_soil_stones", "dry_riverbed_rock", rock},
      {{{0.95f, 0.84f, 0.76f}, {0.7f, 0.62f, 0.56f}, {1.0f, 0.8f, 0.68f}}}}},
    {"sunken",
     {{"monastery_stone_floor", "stone_tiles_02", rock},
      {{{0.55f, 0.65f, 0.6f}, {0.8f, 0.92f, 0.9f}, {0.48f, 0.58f, 0.56f}}}}},
    {"volcano",
     {{"rocks_ground_02", "rocks_ground_02", rock},
      {{{0.5f, 0.42f, 0.38f}, {0.45f, 0.4f, 0.38f}, {0.42f, 0.36f, 0.34f}}}}},
    {"crystal",
     {{"rock_ground", "stone_tiles_02", rock},
      {{{0.72f, 0.72f, 0.88f}, {0.85f, 0.85f, 1.0f}, {0.62f, 0.62f, 0.78f}}}}},
    {"graveyard",
     {{"forest_leaves_02", "cobblestone_floor_04", rock},
      {{{0.62f, 0.66f, 0.6f}, {0.75f, 0.78f, 0.8f}, {0.6f, 0.62f, 0.65f}}}}},
};

}  // namespace

TerrainLayerSpec terrain_layers_for_theme(std::string_view theme) {
  for (const LayerRow& row : layer_rows) {
    // The default row's empty id is passed over here, yet an empty theme still reaches that row
    // through the fallback.
    if (!row.theme.empty() && row.theme == theme) return row.spec;
  }
  return layer_rows[0].spec;
}

std::optional<TerrainLayers> load_terrain_layers(const std::filesystem::path& asset_root,
                                                 std::string_view theme) {
  const TerrainLayerSpec spec = terrain_layers_for_theme(theme);
  std::optional<engine::render::Image> maps[3];
  const char* map_names[3] = {"diff", "nor", "arm"};
  // One pass per map kind keeps the layer order equal in all three stacks. For sky the first path
  // is terrain/sparse_grass_diff.jpg.
  for (int m = 0; m < 3; ++m) {
    std::vector<std::string> paths;
    for (std::string_view name : spec.names)
      paths.push_back(fmt::format("terrain/{}_{}.jpg", name, map_names[m]));
    // Only the first pass holds sRGB colours; the normal and arm maps are linear.
    maps[m] = textures::collect_terrain_layers(asset_root, paths, m == 0);
    // Leaving here drops the stacks already loaded, and it guarantees that all three optionals are
    // filled when they are dereferenced below.
    if (!maps[m]) return std::nullopt;
  }
  return TerrainLayers{std::move(*maps[0]), std::move(*maps[1]), std::move(*maps[2])};
}

}  // namespace kestrune::visuals::terrain
