/*
 * Prepares and assembles a level's ground effects: terrain decals, grave markers, shrine spots and
 * the shared flood material. level_fx_pieces generates the heavy meshes and images without
 * touching any asset store; build_level_fx then moves them into the stores, spawns the entities
 * and returns the LevelFxState. Both walk the modifiers in the same order and share decal_style
 * and grave_places, so they must get the same level, grid, shape and theme for the pieces to
 * match. A piece that was not supplied is generated during the build.
 */
#include "visuals/level_fx/setup.hpp"

#include <cmath>
#include <limits>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

#include "engine/mesh/shapes.hpp"
#include "engine/render/components.hpp"
#include "visuals/flora/ruins.hpp"
#include "visuals/props/prop_material.hpp"
#include "visuals/textures/generate.hpp"

namespace kestrune::visuals::level_fx {

using namespace engine::prelude;
using engine::render::Color;

namespace {

// Tells whether dividing by `length` gives a usable direction. Zero fails because its inverse is
// infinite, an infinite length because its inverse is 0, and NaN because it is not finite.
bool usable_length(float length) {
  const float inverse = 1.0f / length;
  return std::isfinite(inverse) && inverse >= std::numeric_limits<float>::min();
}

// The shortest-arc rotation that turns +Z onto `u` (level).
glm::quat facing(glm::vec3 u) {
  const glm::vec3 from{0.0f, 0.0f, 1.0f};
  const float d = glm::dot(from, u);
  // For opposite vectors the shortest arc has no unique axis, so a half turn about +Y is chosen,
  // which keeps the model upright.
  if (d < -0.9999f) return glm::angleAxis(3.14159265f, glm::vec3(0.0f, 1.0f, 0.0f));
  return glm::rotation(from, glm::normalize(u));
}

}  // namespace

// The grid is centred on the origin: with width 10 and cell size 2, column 0 lies at -10 + 1 = -9
// and column 9 at 9. Indices are not checked, so a cell beyond the grid gets a position beyond it.
glm::vec3 cell_centre(const map::MapGrid& grid, std::size_t x, std::size_t z, float y) {
  const float s = grid.cell_size;
  return {static_cast<float>(x) * s - static_cast<float>(grid.width) * s * 0.5f + 0.5f * s, y,
          static_cast<float>(z) * s - static_cast<float>(grid.depth) * s * 0.5f + 0.5f * s};
}

TerrainDecalStyle decal_style(float speed_mult, std::string_view theme) {
  // Written as a negation so that a NaN multiplier also ends up as Ice, along with 1 and above.
  // The theme matters just for slowing terrain.
  if (!(speed_mult < 1.0f)) return TerrainDecalStyle::Ice;
  return theme == "ruins" ? TerrainDecalStyle::Roots : TerrainDecalStyle::Bog;
}

std::vector<ShrineSpot> collect_shrine_spots(const map::MapGrid& grid) {
  std::vector<ShrineSpot> spots;
  for (const auto& cell : grid.shrines) spots.push_back({cell, cell_centre(grid, cell.x, cell.z, 0.3f)});
  return spots;
}

// Variants share their colours and differ in the last argument alone: 0, 1 and 2 pass 17, 18 and
// 19.
engine::render::Mesh grave_variant_mesh(std::uint32_t variant) {
  return flora::grave_mesh(Color::srgb(0.46f, 0.45f, 0.43f), Color::srgb(0.40f, 0.29f, 0.18f), 17 + variant);
}

// `last` is included, so 0 to 2 appends three handles. Handles already in `out` stay.
void add_grave_meshes(engine::assets::Assets<engine::render::Mesh>& meshes, std::uint32_t first,
                      std::uint32_t last, std::vector<engine::render::Handle<engine::render::Mesh>>& out) {
  for (std::uint32_t i = first; i <= last; ++i) out.push_back(meshes.add(grave_variant_mesh(i)));
}

PathPlace place_along(const std::vector<glm::vec3>& path, float fraction) {
  PathPlace place;
  if (path.empty()) return place;
  place.point = path.front();
  if (path.size() == 1) return place;
  // The upper limit keeps places off the last twentieth of the path, so a fraction of 1 is treated
  // as 0.95.
  const float g = std::clamp(fraction, 0.0f, 0.95f);
  float total = 0.0f;
  for (std::size_t i = 0; i + 1 < path.size(); ++i) total += glm::length(path[i + 1] - path[i]);
  place.distance = g * total;
  float r = std::max(place.distance, 0.0f);
  for (std::size_t i = 0; i + 1 < path.size(); ++i) {
    const glm::vec3 a = path[i], b = path[i + 1];
    const float length = glm::length(b - a);
    // A repeated waypoint has no heading: it is walked past rather than taken.
    if (length == 0.0f) continue;
    // A place exactly on a corner belongs to the segment that ends there and takes its heading.
    if (length >= r) {
      place.direction = usable_length(length) ? (b - a) / length : glm::vec3(1.0f, 0.0f, 0.0f);
      place.point = a + place.direction * (std::isnan(length) ? r : std::min(r, length));
      return place;
    }
    r -= length;
  }
  // Reached when rounding leaves a remainder after the last segment, or when all waypoints
  // coincide. In the second case the heading falls back to +X.
  place.point = path.back();
  const glm::vec3 last = path.back() - path[path.size() - 2];
  const float length = glm::length(last);
  place.direction = usable_length(length) ? last / length : glm::vec3(1.0f, 0.0f, 0.0f);
  return place;
}

std::vector<std::pair<std::size_t, float>> grave_places(const kr_sim::config::LevelConfig& level,
                                                        const map::MapGrid& grid) {
  const std::size_t paths = grid.paths.size();
  std::vector<std::pair<std::size_t, float>> graves;
  for (const auto& wave : level.waves) {
    for (const auto& group : wave.groups) {
      // The check for zero paths also protects the `paths - 1` below from wrapping around.
      if (!group.spawn_at || paths == 0) continue;
      const float f = *group.spawn_at;
      // A path index that is too large falls back to the last path: 7 with three paths becomes 2.
      // A group without a path gets a grave on each one.
      const std::size_t first = group.path ? std::min(*group.path, paths - 1) : 0;
      const std::size_t last = group.path ? first : paths - 1;
      for (std::size_t p = first; p <= last; ++p) {
        // Groups that rise at nearly the same spot share a grave, and the first fraction found is
        // kept: 0.50 and 0.505 on one path merge, 0.50 and 0.52 do not.
        const bool known = std::any_of(graves.begin(), graves.end(), [&](const auto& g) {
          return g.first == p && std::abs(g.second - f) < 0.01f;
        });
        if (!known) graves.emplace_back(p, f);
      }
    }
  }
  return graves;
}

LevelFxPieces level_fx_pieces(const kr_sim::config::LevelConfig& level, const map::MapGrid& grid,
                              const terrain::TerrainShape& shape, std::string_view theme) {
  namespace kind = kr_sim::config::modifier_kind;
  LevelFxPieces pieces;
  for (const auto& modifier : level.modifiers) {
    // Adds one decal per terrain modifier, in modifier order; build_level_fx finds them again by
    // that position.
    if (const auto* terrain_mod = std::get_if<kind::Terrain>(&modifier.kind.value))
      pieces.decals.push_back(
          level_fx_mesh(grid, shape, terrain_mod->cells, decal_style(terrain_mod->speed_mult, theme)));
  }
  if (!grave_places(level, grid).empty()) {
    for (std::uint32_t i = 0; i <= 2; ++i) pieces.graves.push_back(grave_variant_mesh(i));
  }
  const bool flood = std::any_of(level.modifiers.begin(), level.modifiers.end(), [](const auto& m) {
    return std::holds_alternative<kind::Flood>(m.kind.value);
  });
  if (flood) pieces.flood_normal = textures::bump_normal_map();
  return pieces;
}

LevelFxState build_level_fx(Commands& commands, engine::assets::Assets<engine::render::Mesh>& meshes,
                            engine::assets::Assets<engine::render::StandardMaterial>& materials,
                            engine::assets::Assets<engine::render::Image>& images,
                            const kr_sim::config::LevelConfig& level, const map::MapGrid& grid,
                            const terrain::TerrainShape& shape, const ThemePalette& palette,
                            std::string_view theme, LevelFxPieces pieces) {
  namespace kind = kr_sim::config::modifier_kind;
  LevelFxState state = start_level_fx_state(palette, std::string(theme), grid.cell_size);
  const float s = grid.cell_size;

  // The spots come from the grid and not from the modifier, so one Shrines modifier is enough and
  // further ones would add nothing.
  for (const auto& modifier : level.modifiers) {
    if (std::holds_alternative<kind::Shrines>(modifier.kind.value)) {
      state.shrines = collect_shrine_spots(grid);
      break;
    }
  }

  // Counts terrain modifiers alone: in the order flood, terrain, terrain, the decals are 0 and 1.
  // It has to advance before the `continue` for Roots, or later modifiers would take the wrong
  // decal.
  std::size_t next_decal = 0;
  for (const auto& modifier : level.modifiers) {
    const auto* terrain_mod = std::get_if<kind::Terrain>(&modifier.kind.value);
    if (!terrain_mod) continue;
    const TerrainDecalStyle style = decal_style(terrain_mod->speed_mult, theme);
    TerrainDecal decal = next_decal < pieces.decals.size() ? std::move(pieces.decals[next_decal])
                                                           : level_fx_mesh(grid, shape, terrain_mod->cells, style);
    ++next_decal;
    engine::render::StandardMaterial m;
    m.base_color_texture = images.add(std::move(decal.color_image));
    m.normal_map_texture = images.add(std::move(decal.normal_image));
    m.metallic_roughness_texture = images.add(std::move(decal.roughness_image));
    m.perceptual_roughness = 1.0f;
    m.metallic = 0.0f;
    m.reflectance = style == TerrainDecalStyle::Ice ? 0.5f : 0.25f;
    // Blending is what makes the coverage in the colour image's alpha work; unpainted texels let
    // the ground show.
    m.alpha_mode = engine::render::AlphaMode::Blend;
    auto material = materials.add(std::move(m));
    // The identity transform is right because the decal's vertices are already in world units.
    commands.spawn(engine::render::Mesh3d{meshes.add(std::move(decal.mesh))},
                   engine::render::MeshMaterial3d{material}, Transform{}, engine::render::NotShadowCaster{},
                   map::MapTile{});
    // Roots leave no cell spots, since a spot can just tell bog from ice. For the other styles a
    // repeated cell gives a repeated spot, unlike in the decal, where repeats collapse.
    if (style == TerrainDecalStyle::Roots) continue;
    for (const auto& cell : terrain_mod->cells)
      state.terrain_cells.push_back(
          {cell_centre(grid, cell.col, cell.row, 0.3f), style == TerrainDecalStyle::Bog});
  }

  const auto graves = grave_places(level, grid);
  if (!graves.empty()) {
    std::vector<engine::render::Handle<engine::render::Mesh>> grave_meshes;
    for (engine::render::Mesh& mesh : pieces.graves) grave_meshes.push_back(meshes.add(std::move(mesh)));
    // Also ensures that the list is not empty, which the modulo in the loop below relies on.
    if (grave_meshes.empty()) add_grave_meshes(meshes, 0, 2, grave_meshes);
    engine::render::StandardMaterial m;
    m.perceptual_roughness = 0.92f;
    m.metallic = 0.0f;
    m.reflectance = 0.5f;
    auto material = materials.add(std::move(m));
    for (std::size_t k = 0; k < graves.size(); ++k) {
      const auto [p, f] = graves[k];
      const PathPlace place = place_along(grid.paths[p], f);
      // The height is fixed and the path's own y is ignored; the scale below makes a grave follow
      // the cell size.
      Transform t = Transform::from_xyz(place.point.x, 0.19f, place.point.z);
      t.rotation = facing(place.direction);
      t.scale = glm::vec3(0.5f * s);
      // Graves cycle through the meshes: with three of them, the fourth grave uses the first mesh
      // again.
      commands.spawn(engine::render::Mesh3d{grave_meshes[k % grave_meshes.size()]},
                     engine::render::MeshMaterial3d{material}, t, map::MapTile{}, props::PropSurface{0});
      // Stores the distance along the path after the limit in place_along, so it agrees with the
      // spot where the grave stands.
      state.graves.push_back({p, place.distance, {place.point.x, 0.19f, place.point.z}});
    }
  }

  // Creates one mesh and one material for all flood tiles, so the first flood modifier is enough.
  // No tile is spawned here and `flood_tiles` stays empty.
  for (const auto& modifier : level.modifiers) {
    if (!std::holds_alternative<kind::Flood>(modifier.kind.value)) continue;
    engine::render::StandardMaterial water;
    water.base_color = palette.liquid ? palette.liquid->color : Color::srgb(0.12f, 0.33f, 0.35f, 0.82f);
    water.normal_map_texture =
        images.add(pieces.flood_normal ? std::move(*pieces.flood_normal) : textures::bump_normal_map());
    water.perceptual_roughness = 0.06f;
    water.metallic = 0.0f;
    water.reflectance = 0.6f;
    water.alpha_mode = engine::render::AlphaMode::Blend;
    water.uv_transform = glm::mat3(1.0f);
    // Ties the ripple scale to the tile size: a cell size of 3 scales the uvs by 0.5, one of 6 by
    // 1.
    water.uv_transform[0][0] = water.uv_transform[1][1] = s / 6.0f;
    state.flood_assets.emplace(meshes.add(engine::mesh::plane(0.51f * s, 0.51f * s)),
                               materials.add(std::move(water)));
    break;
  }
  return state;
}

}  // namespace kestrune::visuals::level_fx
