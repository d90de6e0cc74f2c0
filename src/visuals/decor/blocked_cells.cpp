/*
 * Fills the cells of a level's blocked mask with scenery chosen by theme and relief style. The
 * entry point takes one point per masked cell, gets a weighted list of piece kinds for the theme,
 * then makes three picks per cell and spawns the results through the command buffer. Relief style
 * 2 takes another path: drifting clouds for the sky theme, nothing for the others. Random numbers
 * come from generators seeded by the level number, so equal inputs give an equal layout, and
 * adding, dropping or reordering a draw changes the pieces after it.
 */
#include "visuals/decor/blocked_cells.hpp"

#include "config/hex_color.hpp"
#include "map/map_grid.hpp"
#include "visuals/animate/spin_bob.hpp"
#include "visuals/decor/pieces.hpp"
#include "visuals/flora/rocks.hpp"
#include "visuals/flora/ruins.hpp"
#include "visuals/flora/trees.hpp"
#include "visuals/mod/color_ops.hpp"
#include "visuals/mod/palette.hpp"
#include "visuals/mod/wyrand.hpp"
#include "visuals/props/prop_material.hpp"
#include "visuals/terrain/height.hpp"
#include "visuals/terrain/shape.hpp"

#include "engine/render/components.hpp"
#include "engine/transform/transform.hpp"

#include <cmath>
#include <numbers>

namespace kestrune::visuals::decor {
namespace {

using engine::render::Color;
using engine::render::Mesh;

constexpr float two_pi = 2.0f * std::numbers::pi_v<float>;

Color hex(const char* text) { return config::parse_hex_color(text); }

constexpr const char* moss = "#4E6B34";

// The kinds of a theme and blocked-cell style other than 2, their meshes added to `meshes`.
std::vector<BlockedKind> blocked_kinds(std::string_view theme, std::uint8_t style, Color rock, MeshStore& meshes) {
  // Stores the mesh as soon as it is called, so only the meshes of the branch taken below are
  // built and added.
  auto kind = [&](Mesh mesh, float weight, bool floating = false) {
    return BlockedKind{add_opaque_piece(meshes, std::move(mesh)), floating, weight};
  };
  const bool liquid = style == 1;
  // The order of these tests matters: the themes with their own pool scenery come before the
  // general liquid case, which would otherwise catch them. Ruins and graveyard are tested without
  // `liquid`, so they keep their columns and headstones even in pools.
  if (theme == "hell" && liquid) {
    return {kind(flora::crystal_cluster_mesh(hex("#1E1A1A"), 4), 3.0f),
            kind(flora::rock_mesh(hex("#2C2624"), std::nullopt, 5), 1.5f)};
  }
  if (theme == "swamp" && liquid) {
    return {kind(reed_clump_mesh(hex("#6B7440"), hex("#5A4028")), 3.0f),
            kind(lily_pads_mesh(hex("#4E6A34")), 2.0f, true),
            kind(flora::bare_tree_mesh(hex("#4A4234"), 8), 0.5f)};
  }
  if (theme == "sunken" && liquid) {
    return {kind(flora::ruined_column_mesh(hex("#9C9C92"), hex(moss), 14), 1.5f),
            kind(lily_pads_mesh(hex("#3E6A48")), 2.0f, true),
            kind(reed_clump_mesh(hex("#5E7A50"), hex("#4A3A28")), 1.0f)};
  }
  if (theme == "ruins") {
    return {kind(flora::ruined_column_mesh(hex("#B0A898"), hex(moss), 15), 2.0f),
            kind(flora::rock_mesh(hex("#8A8378"), hex(moss), 16), 2.0f),
            kind(flora::rock_mesh(hex("#7A746C"), std::nullopt, 17), 1.0f)};
  }
  if (theme == "graveyard") {
    return {kind(flora::headstone_mesh(hex("#7E7C78"), 11), 3.0f), kind(flora::headstone_mesh(hex("#86837E"), 12), 2.0f),
            kind(flora::stone_cross_mesh(hex("#6C6A66"), 13), 2.0f), kind(flora::bare_tree_mesh(hex("#3E3830"), 7), 0.6f)};
  }
  if (liquid) {
    return {kind(reed_clump_mesh(hex("#6B7440"), hex("#5A4028")), 2.0f),
            kind(flora::rock_mesh(rock, std::nullopt, 6), 1.0f)};
  }
  // The fallback for solid ground in the remaining themes: one rock shape in three seeds and
  // shades, so neighbouring rocks differ.
  return {kind(flora::rock_mesh(darker(rock, 0.05f), std::nullopt, 7), 3.0f),
          kind(flora::rock_mesh(rock, std::nullopt, 8), 1.0f),
          kind(flora::rock_mesh(darker(rock, 0.1f), std::nullopt, 9), 2.0f)};
}

// Gives a share of the cells one translucent cloud each, sharing three meshes and a single
// material between them.
void spawn_sky_clouds(engine::ecs::Commands& commands, MeshStore& meshes, MaterialStore& materials,
                      const std::vector<glm::vec3>& centres, std::uint64_t level) {
  std::vector<engine::assets::Handle<Mesh>> clouds;
  for (std::uint32_t seed = 20; seed <= 22; ++seed) clouds.push_back(meshes.add(flora::blob_cluster_mesh(seed)));
  engine::render::StandardMaterial cloud;
  cloud.base_color = Color::srgb(1.0f, 1.0f, 1.0f, 0.9f);
  cloud.alpha_mode = engine::render::AlphaMode::Blend;
  cloud.perceptual_roughness = 1.0f;
  cloud.reflectance = 0.0f;
  const auto material = materials.add(cloud);
  // Multiplier and offset differ from those of the generator in spawn_blocked_cell_decor, so the
  // two do not start from the same seed.
  Wyrand rng{level * 305419897ull + 41};
  for (const glm::vec3& c : centres) {
    // Keeps a cloud for roughly 45 cells in 100; a skipped cell uses up just this one draw.
    if (rng.next_f32() > 0.45f) continue;
    // Each draw has its own statement because C++ leaves the order of function arguments open, and
    // the sequence must stay fixed.
    const float u1 = rng.next_f32();
    const float u2 = rng.next_f32();
    const float u3 = rng.next_f32();
    // Up to 0.6 sideways from the cell's centre and between 1.6 and 2.8 below zero height.
    const glm::vec3 at{c.x + (u1 - 0.5f) * 1.2f, -1.6f - 1.2f * u2, c.z + (u3 - 0.5f) * 1.2f};
    const auto& mesh = clouds[rng.below(clouds.size())];
    const float yaw = two_pi * rng.next_f32();
    const float s = 0.9f + 0.8f * rng.next_f32();
    const float u4 = rng.next_f32();
    const float u5 = rng.next_f32();
    commands.spawn(engine::render::Mesh3d{mesh}, engine::render::MeshMaterial3d{material},
                   engine::transform::Transform{at, yaw_rotation(yaw), glm::vec3(s)}, engine::render::NotShadowCaster{},
                   animate::Bob{at, 0.2f, 0.1f + 0.1f * u4, two_pi * u5}, map::MapTile{});
  }
}

}  // namespace

void spawn_blocked_cell_decor(engine::ecs::Commands& commands, MeshStore& meshes, MaterialStore& materials,
                              const terrain::TerrainShape& shape, const ThemePalette& palette, std::string_view theme,
                              std::uint64_t level) {
  const std::vector<glm::vec3> centres = terrain::mask_cell_points(shape);
  // Leaves before any mesh or material is added to the stores.
  if (centres.empty()) return;
  const std::uint8_t style = shape.blocked_relief;
  if (style == 2) {
    if (theme == "sky") spawn_sky_clouds(commands, meshes, materials, centres, level);
    return;
  }
  const std::vector<BlockedKind> kinds = blocked_kinds(theme, style, palette.rock_color, meshes);
  const auto plain = materials.add(plain_material(0.9f));
  std::vector<float> weights;
  float total = 0.0f;
  for (const BlockedKind& k : kinds) {
    weights.push_back(k.weight);
    total += k.weight;
  }
  // Unsigned arithmetic, so a large level number wraps around instead of overflowing.
  Wyrand rng{level * 625341585ull + 29};
  for (const glm::vec3& c : centres) {
    for (int attempt = 0; attempt < 3; ++attempt) {
      // Weights 3, 1 and 2 total 6: a draw of 0.6 gives 3.6, less 3 leaves 0.6, less 1 falls below
      // zero, so the second kind is taken. When rounding yields no pick, this attempt places
      // nothing.
      const auto picked = pick_weighted(rng.next_f32() * total, weights);
      if (!picked) continue;
      const BlockedKind& kind = kinds[*picked];
      const float angle = two_pi * rng.next_f32();
      const float u = rng.next_f32();
      // Pieces standing in a pool keep to its rim; floating ones drift near the middle.
      const float offset = style == 1 && !kind.floating ? 0.42f * shape.cell_size * (0.8f + 0.2f * u)
                                                        : 0.32f * shape.cell_size * u;
      // With a cell size of 1, standing pieces in a pool lie 0.336 to 0.42 from the centre and the
      // others at most 0.32, so the origin of a piece stays inside its own cell.
      const float x = c.x + std::cos(angle) * offset;
      const float z = c.z + std::sin(angle) * offset;
      // Floating pieces take a fixed height, as the terrain under them is the bed of the pool. The
      // others sink 0.04 into the ground so that their feet show no gap on a slope.
      const float y = kind.floating ? 0.09f : terrain::terrain_height(shape, x, z) - 0.04f;
      const float yaw = two_pi * rng.next_f32();
      const float s = 0.8f + 0.4f * rng.next_f32();
      commands.spawn(engine::render::Mesh3d{kind.mesh}, engine::render::MeshMaterial3d{plain},
                     engine::transform::Transform{{x, y, z}, yaw_rotation(yaw), glm::vec3(s)}, map::MapTile{},
                     props::PropSurface{static_cast<std::uint8_t>(kind.floating ? 1 : 0)});
    }
  }
}

}  // namespace kestrune::visuals::decor
