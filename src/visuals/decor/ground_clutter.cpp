/*
 * Scatters small pieces over the whole play area on a jittered grid. The theme first selects a row
 * of colours and switches, from which the shared meshes and two materials are made; then a walk
 * over the grid moves each point at random, drops those on the path or on blocked cells, thins out
 * the rest and turns each survivor into a tuft, a pebble group or a glowing accent. One generator
 * seeded by the level drives it all, so the order and number of draws decide the layout, and the
 * graphics setting changes it through the grid step.
 */
#include "visuals/decor/ground_clutter.hpp"

#include "config/hex_color.hpp"
#include "map/map_grid.hpp"
#include "save/save_data.hpp"
#include "visuals/ambient_life/wind.hpp"
#include "visuals/decor/pieces.hpp"
#include "visuals/flora/rocks.hpp"
#include "visuals/mod/palette.hpp"
#include "visuals/mod/wyrand.hpp"
#include "visuals/props/prop_material.hpp"
#include "visuals/terrain/height.hpp"
#include "visuals/terrain/shape.hpp"
#include "visuals/textures/noise.hpp"

#include "engine/render/components.hpp"
#include "engine/transform/transform.hpp"

#include <cmath>
#include <numbers>
#include <optional>

namespace kestrune::visuals::decor {
namespace {

using engine::render::Color;

// One theme's clutter: the hex colours to parse and which kinds of piece may appear.
struct ClutterColors {
  std::string_view theme;
  const char* pebble;
  // Both none for the palette's second and third ground colours; `tufts` false for no tufts.
  const char* root;
  const char* tip;
  bool tufts;
  // Lets the highest random values become glowing accents; when false those values give pebbles.
  bool accents;
};

constexpr ClutterColors clutter_table[] = {
    {"sky", "#C8C4BA", nullptr, nullptr, true, false},
    {"storm", "#4A4E54", "#3A4438", "#5E6460", true, false},
    {"graveyard", "#6E6A64", "#5A6250", "#8A8670", true, false},
    {"ruins", "#8A8378", "#55663A", "#8A8456", true, false},
    {"desert", "#9C7A52", "#A88A4A", "#D8C080", true, false},
    {"canyon", "#8A5638", "#9C7A4A", "#D0B070", true, false},
    {"frost", "#9AAEC4", "#8FA7B0", "#E8F0F6", true, true},
    {"swamp", "#3E382E", "#4E5A30", "#8C8A4E", true, true},
    {"sunken", "#7A7E76", "#4A6A50", "#7E9A70", true, true},
    {"void", "#1C1928", nullptr, nullptr, false, true},
    {"hell", "#1E1918", nullptr, nullptr, false, true},
    {"volcano", "#2A2220", nullptr, nullptr, false, true},
    {"crystal", "#50507A", nullptr, nullptr, false, true},
};
constexpr ClutterColors default_clutter{"", "#77736A", nullptr, nullptr, true, false};

// Matches the whole name, case included. The result refers to constant data that lives as long as
// the program, so the caller can hold on to it.
const ClutterColors& clutter_colors(std::string_view theme) {
  for (const ClutterColors& c : clutter_table) {
    if (c.theme == theme) return c;
  }
  return default_clutter;
}

// Saturating: not a number gives 0, so no point indexes outside the masks.
std::int64_t cell_index(float c) { return textures::detail::saturate_i32(std::floor(c)); }

// Converts a world position, with the origin at the middle of the map, to a cell and looks it up
// in both masks. Positions off the grid count as free, so clutter may stand just beyond the edge.
bool on_path_or_blocked(const terrain::TerrainShape& shape, float px, float pz) {
  const std::int64_t i = cell_index((shape.half_width + px) / shape.cell_size);
  const std::int64_t j = cell_index((shape.half_depth + pz) / shape.cell_size);
  if (i < 0 || j < 0 || i >= static_cast<std::int64_t>(shape.width) || j >= static_cast<std::int64_t>(shape.depth)) {
    return false;
  }
  // The masks are stored column by column: with a depth of 8, column 2 and row 3 give 2 * 8 + 3 =
  // 19. The size tests below let a short or empty mask read as clear.
  const std::size_t at = static_cast<std::size_t>(i) * shape.depth + static_cast<std::size_t>(j);
  return (at < shape.path_mask.size() && shape.path_mask[at] != 0) ||
         (at < shape.blocked_mask.size() && shape.blocked_mask[at] != 0);
}

}  // namespace

void spawn_ground_clutter(engine::ecs::Commands& commands, MeshStore& meshes, MaterialStore& materials,
                          const terrain::TerrainShape& shape, const ThemePalette& palette, std::string_view theme,
                          std::uint64_t level, const save::GameSettings& settings) {
  constexpr float two_pi = 2.0f * std::numbers::pi_v<float>;
  const ClutterColors& colors = clutter_colors(theme);
  const auto pebbles = add_opaque_piece(meshes, pebble_cluster_mesh(config::parse_hex_color(colors.pebble)));
  // The tufts carry both windings of every blade, so culling back faces still shows them from
  // both sides; unculled, every blade face is set up and rasterised twice (and every pebble's far
  // side once), which the software rasteriser pays for per triangle.
  engine::render::StandardMaterial plain_spec = plain_material(0.95f);
  // Hundreds of small pieces: a second pass over their vertices costs more than their pixels.
  plain_spec.depth_prepass = false;
  const auto plain = materials.add(plain_spec);
  engine::render::StandardMaterial glow_spec = glow_material(palette.accent_color, 2.0f);
  glow_spec.depth_prepass = false;
  const auto glow = materials.add(glow_spec);
  std::vector<engine::assets::Handle<engine::render::Mesh>> tufts;
  if (colors.tufts) {
    // A missing colour in the table falls back to the palette, so these themes follow its ground
    // tones.
    const Color root = colors.root ? config::parse_hex_color(colors.root) : palette.ground_dark_color;
    const Color tip = colors.tip ? config::parse_hex_color(colors.tip) : palette.ground_patch_color;
    for (std::uint32_t seed = 0; seed < 3; ++seed) tufts.push_back(add_opaque_piece(meshes, flora::blade_tuft_mesh(root, tip, seed)));
  }
  const auto accent = add_opaque_piece(meshes, theme == "swamp" ? mushroom_cluster_mesh() : spire_cluster_mesh());

  // The piece count goes with the inverse square of the step: 1.05 gives about 2.3 times as many
  // points as 1.6.
  const float step = settings.high_graphics ? 1.05f : 1.6f;
  const float hw = shape.half_width;
  const float hd = shape.half_depth;
  Wyrand rng{level * 0x517CC1B727ull + 3};
  for (float z = -hd; z < hd; z += step) {
    for (float x = -hw; x < hw; x += step) {
      // The shift can be nearly a full step, which hides the grid and lets points of the last row
      // or column land past the edge.
      const float px = x + rng.next_f32() * step;
      const float pz = z + rng.next_f32() * step;
      // Tested before the remaining draws, so a rejected point uses up two random numbers, and one
      // dropped by the thinning below uses three.
      if (on_path_or_blocked(shape, px, pz)) continue;
      if (rng.next_f32() < 0.35f) continue;
      const float y = terrain::terrain_height(shape, px, pz);
      // One value selects the kind. With tufts, anything below 0.8 is a tuft; 0.85 gives pebbles,
      // and 0.95 an accent where the theme allows it, otherwise pebbles. Without tufts, everything
      // up to 0.93 becomes pebbles.
      const float u = rng.next_f32();
      engine::assets::Handle<engine::render::Mesh> mesh;
      float s = 1.0f;
      bool glowing = false;
      bool tuft = false;
      if (!tufts.empty() && u < 0.8f) {
        mesh = tufts[rng.below(tufts.size())];
        s = 0.8f + 0.6f * rng.next_f32();
        tuft = true;
      } else if (colors.accents && u > 0.93f) {
        mesh = accent;
        // The spire mesh is about one unit tall, so this brings it down to clutter size.
        s = 0.25f + 0.15f * rng.next_f32();
        glowing = true;
      } else {
        mesh = pebbles;
        s = 0.8f + 0.7f * rng.next_f32();
      }
      // Kept in a variable because a tuft's Wind must receive the same rotation as its Transform.
      const glm::quat rotation = yaw_rotation(two_pi * rng.next_f32());
      auto piece = commands.spawn(engine::render::Mesh3d{mesh}, engine::render::MeshMaterial3d{glowing ? glow : plain},
                                  engine::transform::Transform{{px, y, pz}, rotation, glm::vec3(s)},
                                  engine::render::NotShadowCaster{}, map::MapTile{});
      if (!glowing) piece.insert(props::PropSurface{static_cast<std::uint8_t>(tuft ? 1 : 0)});
      // The random phase keeps neighbouring tufts from swaying in step. It is drawn for tufts
      // alone, so changing a piece's kind also shifts the sequence for later points.
      if (tuft) piece.insert(ambient_life::Wind{rotation, 0.22f, two_pi * rng.next_f32()});
    }
  }
}

}  // namespace kestrune::visuals::decor
