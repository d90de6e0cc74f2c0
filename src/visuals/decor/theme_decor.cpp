/*
 * Scatters a theme's scenery around the play area. A theme id selects a list of weighted specs,
 * each spec becomes a kind holding finished mesh handles, and the spawner walks a grid, choosing a
 * kind for each cell it keeps. One random stream, seeded from the level, feeds every choice in the
 * walk. Adding, removing or reordering a draw therefore moves everything placed after it.
 */
#include "visuals/decor/theme_decor.hpp"

#include "config/hex_color.hpp"
#include "map/map_grid.hpp"
#include "save/save_data.hpp"
#include "visuals/animate/spin_bob.hpp"
#include "visuals/ambient_life/wind.hpp"
#include "visuals/decor/layered_rock.hpp"
#include "visuals/decor/pieces.hpp"
#include "visuals/flora/broadleaf.hpp"
#include "visuals/flora/rocks.hpp"
#include "visuals/flora/ruins.hpp"
#include "visuals/flora/trees.hpp"
#include "visuals/mod/palette.hpp"
#include "visuals/mod/wyrand.hpp"
#include "visuals/props/prop_material.hpp"
#include "visuals/terrain/height.hpp"

#include "engine/render/components.hpp"
#include "engine/transform/transform.hpp"

#include <cmath>
#include <numbers>

namespace kestrune::visuals::decor {
namespace {

using engine::render::Color;
using engine::render::Mesh;

// Each value needs its own case in build_piece, and those whose builder takes no seed must also be
// listed in composite().
enum class Piece : std::uint8_t {
  broadleaf, conifer, column, rock, blobs, crystals, bare_tree, headstone, cross, crypt,
  obelisk, spires, cactus, reeds, mushrooms, layered_rock, shrub,
};

constexpr const char* moss = "#4E6B34";
constexpr const char* white = "#FFFFFF";

// The tables fill this by position, so the field order is the column order. Swapping two floats or
// two flags would still compile and quietly change every theme.
struct KindSpec {
  Piece piece;
  // The builder's colours; none where the builder takes fewer (a rock without a cap).
  const char* first;
  const char* second;
  // Variants count up from here. The two desert rocks start at 1 and 11, so they use seeds 1 to 3
  // and 11 to 13 and share none.
  std::uint32_t first_seed;
  // Weight is relative to the theme's own sum, not a percentage. The sky weights add up to 7, so
  // its broadleaf with 2 takes about 29 percent of the pieces.
  float scale_min, scale_max, sway, weight;
  bool glow, nature, floating;
};

// The list must hold at least one kind, because the spawner indexes into it without an emptiness
// check.
struct ThemeKinds {
  std::string_view theme;
  std::vector<KindSpec> kinds;
};

// These keep the flag columns narrow; N stands only in the nature column.
constexpr bool N = true;
constexpr bool no = false;

// Built on the first call and kept for the rest of the program, so references and pointers into it
// stay valid. The ids are matched as exact text.
const std::vector<ThemeKinds>& theme_tables() {
  static const std::vector<ThemeKinds> tables = {
      {"sky",
       {{Piece::broadleaf, "#4E8A3E", nullptr, 1, 0.8f, 1.2f, 0.05f, 2.0f, no, N, no},
        {Piece::conifer, "#2E5A32", "#62904A", 1, 0.8f, 1.2f, 0.05f, 1.5f, no, N, no},
        {Piece::column, "#D2CCBE", nullptr, 1, 0.9f, 1.3f, 0.0f, 1.0f, no, N, no},
        {Piece::rock, "#B4B0A6", moss, 1, 0.6f, 1.3f, 0.0f, 1.0f, no, N, no},
        {Piece::blobs, nullptr, nullptr, 1, 0.8f, 1.6f, 0.0f, 1.5f, no, no, true}}},
      {"storm",
       {{Piece::conifer, "#1E2E28", "#3A4A44", 1, 0.8f, 1.3f, 0.06f, 2.5f, no, N, no},
        {Piece::crystals, "#3A3E44", nullptr, 1, 0.9f, 1.7f, 0.0f, 2.0f, no, N, no},
        {Piece::rock, "#4A4E54", nullptr, 1, 0.7f, 1.6f, 0.0f, 2.0f, no, N, no},
        {Piece::bare_tree, "#2E2A26", nullptr, 1, 0.9f, 1.4f, 0.02f, 1.0f, no, N, no}}},
      {"graveyard",
       {{Piece::bare_tree, "#3E3830", nullptr, 1, 0.9f, 1.5f, 0.015f, 2.5f, no, N, no},
        {Piece::headstone, "#7E7C78", nullptr, 1, 0.9f, 1.3f, 0.0f, 2.0f, no, N, no},
        {Piece::cross, "#6C6A66", nullptr, 1, 0.9f, 1.2f, 0.0f, 1.2f, no, N, no},
        {Piece::crypt, nullptr, nullptr, 1, 0.9f, 1.2f, 0.0f, 0.35f, no, N, no},
        {Piece::conifer, "#26332B", "#4A5444", 1, 0.8f, 1.2f, 0.05f, 1.2f, no, N, no}}},
      {"hell",
       {{Piece::crystals, "#1E1A1A", nullptr, 1, 0.9f, 1.8f, 0.0f, 2.5f, no, N, no},
        {Piece::obelisk, "#1C1818", nullptr, 1, 0.9f, 1.4f, 0.0f, 0.7f, no, N, no},
        {Piece::rock, "#2C2624", nullptr, 1, 0.8f, 1.7f, 0.0f, 2.0f, no, N, no},
        {Piece::rock, white, nullptr, 21, 0.4f, 0.7f, 0.0f, 0.8f, true, no, no}}},
      {"frost",
       {{Piece::conifer, "#24402F", "#F2F6FA", 1, 0.8f, 1.3f, 0.05f, 3.0f, no, N, no},
        {Piece::rock, "#AFC0D4", "#F4F8FC", 1, 0.7f, 1.5f, 0.0f, 1.5f, no, N, no},
        {Piece::spires, nullptr, nullptr, 1, 0.6f, 1.1f, 0.0f, 1.0f, true, no, no}}},
      {"void",
       {{Piece::crystals, "#221E30", nullptr, 1, 0.8f, 1.6f, 0.0f, 2.5f, no, N, no},
        {Piece::rock, "#1D1A28", nullptr, 1, 0.8f, 1.6f, 0.0f, 2.0f, no, N, no},
        {Piece::spires, nullptr, nullptr, 1, 0.5f, 0.9f, 0.0f, 1.2f, true, no, true}}},
      {"desert",
       {{Piece::rock, "#B98552", nullptr, 1, 0.7f, 1.6f, 0.0f, 3.0f, no, N, no},
        {Piece::rock, "#9C6B40", nullptr, 11, 1.2f, 2.2f, 0.0f, 2.0f, no, N, no},
        {Piece::cactus, "#4E7A36", nullptr, 1, 0.8f, 1.2f, 0.0f, 1.5f, no, N, no}}},
      {"volcano",
       {{Piece::rock, "#2B2321", nullptr, 1, 0.8f, 1.8f, 0.0f, 3.0f, no, N, no},
        {Piece::crystals, "#231C1B", nullptr, 1, 0.8f, 1.5f, 0.0f, 2.0f, no, N, no},
        {Piece::rock, white, nullptr, 21, 0.4f, 0.7f, 0.0f, 0.8f, true, no, no}}},
      {"swamp",
       {{Piece::bare_tree, "#4A4234", nullptr, 1, 0.9f, 1.5f, 0.015f, 2.5f, no, N, no},
        {Piece::broadleaf, "#3E4E2A", nullptr, 1, 0.9f, 1.3f, 0.05f, 1.5f, no, N, no},
        {Piece::reeds, "#6B7440", "#5A4028", 1, 0.9f, 1.4f, 0.09f, 2.5f, no, no, no},
        {Piece::mushrooms, nullptr, nullptr, 1, 1.2f, 2.0f, 0.0f, 0.8f, true, no, no},
        {Piece::rock, "#4E5040", moss, 1, 0.6f, 1.2f, 0.0f, 1.0f, no, N, no}}},
      {"canyon",
       {{Piece::layered_rock, nullptr, nullptr, 1, 1.0f, 1.8f, 0.0f, 1.5f, no, N, no},
        {Piece::rock, "#9A5C3A", nullptr, 1, 0.8f, 1.8f, 0.0f, 3.0f, no, N, no},
        {Piece::crystals, "#8A4E32", nullptr, 1, 0.8f, 1.4f, 0.0f, 1.0f, no, N, no},
        {Piece::shrub, "#6E6E3E", nullptr, 1, 0.6f, 1.0f, 0.06f, 1.0f, no, N, no},
        {Piece::cactus, "#4E7A36", nullptr, 1, 0.8f, 1.1f, 0.0f, 0.4f, no, N, no}}},
      {"crystal",
       {{Piece::rock, "#48486A", nullptr, 1, 0.7f, 1.6f, 0.0f, 2.5f, no, N, no},
        {Piece::spires, nullptr, nullptr, 1, 0.8f, 1.6f, 0.0f, 2.0f, true, no, no},
        {Piece::crystals, "#3A3858", nullptr, 1, 0.7f, 1.2f, 0.0f, 1.0f, no, N, no}}},
      {"ruins",
       {{Piece::column, "#B8B0A0", moss, 1, 0.9f, 1.5f, 0.0f, 2.5f, no, N, no},
        {Piece::rock, "#8A8378", moss, 1, 0.6f, 1.3f, 0.0f, 1.5f, no, N, no},
        {Piece::broadleaf, "#4E6A34", nullptr, 1, 0.8f, 1.2f, 0.05f, 1.5f, no, N, no},
        {Piece::shrub, "#4E6430", nullptr, 1, 0.7f, 1.1f, 0.06f, 1.5f, no, N, no},
        {Piece::obelisk, "#7A746C", nullptr, 1, 0.8f, 1.2f, 0.0f, 0.4f, no, N, no}}},
      {"sunken",
       {{Piece::column, "#9C9C92", moss, 1, 0.9f, 1.4f, 0.0f, 2.0f, no, N, no},
        {Piece::rock, "#5E6A5A", moss, 1, 0.7f, 1.5f, 0.0f, 2.0f, no, N, no},
        {Piece::broadleaf, "#35553F", nullptr, 1, 0.8f, 1.2f, 0.05f, 1.0f, no, N, no},
        {Piece::reeds, "#5E7A50", "#4A3A28", 1, 0.8f, 1.2f, 0.09f, 1.2f, no, no, no},
        {Piece::spires, nullptr, nullptr, 1, 0.6f, 1.1f, 0.0f, 0.7f, true, no, no}}},
  };
  return tables;
}

// Used for each theme without a table of its own. The weights add up to 8, so conifers make up
// three eighths of the pieces.
const std::vector<KindSpec>& default_kinds() {
  static const std::vector<KindSpec> kinds = {
      {Piece::conifer, "#23452A", "#4E7A36", 1, 0.8f, 1.3f, 0.05f, 3.0f, no, N, no},
      {Piece::broadleaf, "#3E6A2A", nullptr, 1, 0.8f, 1.2f, 0.05f, 2.0f, no, N, no},
      {Piece::shrub, "#355E26", nullptr, 1, 0.8f, 1.3f, 0.06f, 2.0f, no, N, no},
      {Piece::rock, "#6E6A62", moss, 1, 0.6f, 1.2f, 0.0f, 1.0f, no, N, no},
  };
  return kinds;
}

Color color(const char* hex) { return config::parse_hex_color(hex); }

// Null is a valid input here and means the builder gets no second colour, as for a rock without a
// cap.
std::optional<Color> maybe_color(const char* hex) {
  if (!hex) return std::nullopt;
  return color(hex);
}

// A seeded builder's mesh; composite pieces ignore the seed.
Mesh build_piece(const KindSpec& k, std::uint32_t seed) {
  // Cases that call color() directly do not check for null. A table row must therefore give a
  // first colour wherever its case reads one, and both colours for conifers and reeds.
  switch (k.piece) {
    case Piece::broadleaf: return flora::broadleaf_tree_mesh(color(k.first), seed);
    case Piece::conifer: return flora::conifer_mesh(color(k.first), color(k.second), seed);
    case Piece::column: return flora::ruined_column_mesh(color(k.first), maybe_color(k.second), seed);
    case Piece::rock: return flora::rock_mesh(color(k.first), maybe_color(k.second), seed);
    case Piece::blobs: return flora::blob_cluster_mesh(seed);
    case Piece::crystals: return flora::crystal_cluster_mesh(color(k.first), seed);
    case Piece::bare_tree: return flora::bare_tree_mesh(color(k.first), seed);
    case Piece::headstone: return flora::headstone_mesh(color(k.first), seed);
    case Piece::cross: return flora::stone_cross_mesh(color(k.first), seed);
    case Piece::cactus: return flora::cactus_mesh(color(k.first), seed);
    case Piece::shrub: return flora::shrub_mesh(color(k.first), seed);
    case Piece::layered_rock: return layered_rock_mesh(seed);
    case Piece::crypt: return crypt_mesh();
    case Piece::obelisk: return spike_obelisk_mesh(color(k.first));
    case Piece::spires: return spire_cluster_mesh();
    case Piece::reeds: return reed_clump_mesh(color(k.first), color(k.second));
    case Piece::mushrooms: return mushroom_cluster_mesh();
  }
  // Not reached by any listed value. Leaving out a default lets the compiler warn when a new value
  // has no case.
  return {};
}

// Must match the cases of build_piece that drop the seed. A piece left out here would have the
// same mesh built and stored three times.
bool composite(Piece p) {
  return p == Piece::crypt || p == Piece::obelisk || p == Piece::spires || p == Piece::reeds ||
         p == Piece::mushrooms;
}

}  // namespace

// Builds the meshes anew on every call, so calling it twice for one theme adds a second set of
// them to the store.
std::vector<DecorKind> theme_decor_kinds(std::string_view theme, MeshStore& meshes) {
  // Starts at the default list and is redirected on a match, so an unknown id needs no separate
  // branch.
  const std::vector<KindSpec>* specs = &default_kinds();
  for (const ThemeKinds& t : theme_tables()) {
    if (t.theme == theme) specs = &t.kinds;
  }
  std::vector<DecorKind> kinds;
  kinds.reserve(specs->size());
  for (const KindSpec& spec : *specs) {
    // Filled by position, with the mesh list left empty for the loop below; the order must follow
    // the fields of DecorKind.
    DecorKind kind{{}, spec.scale_min, spec.scale_max, spec.sway, spec.weight, spec.glow, spec.nature, spec.floating};
    const std::uint32_t variants = composite(spec.piece) ? 1 : 3;
    // A first seed of 21 gives meshes with seeds 21, 22 and 23; a composite piece runs the loop
    // once.
    for (std::uint32_t v = 0; v < variants; ++v) kind.meshes.push_back(add_opaque_piece(meshes, build_piece(spec, spec.first_seed + v)));
    kinds.push_back(std::move(kind));
  }
  return kinds;
}

// Each grid cell is jittered, tested against the play rectangle, thinned at random and tested
// against the path ends. Only a survivor goes on to draw a kind, scale, height, turn and mesh.
// Rejected cells use fewer draws, so the order of the tests is part of the layout.
void spawn_theme_decor(engine::ecs::Commands& commands, MeshStore& meshes, MaterialStore& materials,
                       const terrain::TerrainShape& shape, const ThemePalette& palette, std::string_view theme,
                       std::uint64_t level, const save::GameSettings& settings) {
  constexpr float two_pi = 2.0f * std::numbers::pi_v<float>;
  const std::vector<DecorKind> kinds = theme_decor_kinds(theme, meshes);
  // All pieces share these two materials, so a kind can differ from its neighbours only through
  // its mesh and its glow flag.
  const auto plain = materials.add(plain_material(0.9f));
  engine::render::StandardMaterial glowing = glow_material(palette.accent_color, 2.5f);
  glowing.perceptual_roughness = 0.3f;
  const auto glow = materials.add(glowing);
  // Runs parallel to kinds: the index picked from the weights is used directly as the index of the
  // kind.
  std::vector<float> weights;
  float total = 0.0f;
  for (const DecorKind& k : kinds) {
    weights.push_back(k.weight);
    total += k.weight;
  }
  // The finer step gives about 2.35 times as many cells. It also changes how many draws are made,
  // so the two settings give different layouts, not one layout thinned out.
  const float step = settings.high_graphics ? 1.5f : 2.3f;
  const float hw = shape.half_width;
  const float hd = shape.half_depth;
  // Leaves room for the jitter. With a half width of 10 the grid ends at 17.4, the coarse step
  // shifts a piece by at most 1.15, and its centre stays within 18.55, short of the edge at 19.
  const float ex = (hw + 9.0f) - 1.6f;
  const float ez = (hd + 9.0f) - 1.6f;
  // Only the level enters the seed; theme and settings act through the draws they cause. Level 0
  // still gets a nonzero seed, 17.
  Wyrand rng{level * 0x9E3779B9ull + 17};
  for (float z = -ez; z < ez; z += step) {
    for (float x = -ex; x < ex; x += step) {
      // Shifts the point by up to half a step each way, which hides the grid. Both draws come
      // before any test, so every cell uses at least two.
      const float px = x + (rng.next_f32() - 0.5f) * step;
      const float pz = z + (rng.next_f32() - 0.5f) * step;
      // Distance outside the rectangle on each axis, zero within its span. With a half width of
      // 10, a point at 10.5 beside the long edge is 0.5 away and skipped. At a corner, 0.7 on both
      // axes gives 0.99 and is kept.
      const float dx = std::max(std::fabs(px) - hw, 0.0f);
      const float dz = std::max(std::fabs(pz) - hd, 0.0f);
      if (std::sqrt(dx * dx + dz * dz) < 0.9f) continue;
      // Thins out a quarter of the remaining cells, so that gaps break up the even spacing.
      if (rng.next_f32() < 0.25f) continue;
      bool near_end = false;
      for (const glm::vec3& end : shape.path_ends) {
        // Measured on the ground plane only; the height of the path end plays no part.
        near_end = near_end || std::sqrt((px - end.x) * (px - end.x) + (pz - end.z) * (pz - end.z)) < 3.2f;
      }
      if (near_end) continue;
      // The draw is scaled by the sum because the weights are not normalised: for frost it runs
      // from 0 to 5.5. If no index comes back, the first kind is used.
      const DecorKind& kind = kinds[pick_weighted(rng.next_f32() * total, weights).value_or(0)];
      const float s = kind.scale_min + (kind.scale_max - kind.scale_min) * rng.next_f32();
      // Sinks the base slightly into the ground. A floating kind takes one more draw for its lift,
      // so the number of draws also depends on the kind.
      float y = terrain::terrain_height(shape, px, pz) - 0.05f;
      if (kind.floating) y += 1.0f + rng.next_f32();
      const glm::quat rotation = yaw_rotation(two_pi * rng.next_f32());
      const auto& mesh = kind.meshes[rng.below(kind.meshes.size())];
      const glm::vec3 at{px, y, pz};
      const engine::transform::Transform placed{at, rotation, glm::vec3(s)};
      auto piece = commands.spawn(engine::render::Mesh3d{mesh},
                                  engine::render::MeshMaterial3d{kind.glow ? glow : plain}, placed, map::MapTile{});
      if (!kind.glow && !kind.floating) piece.insert(props::PropSurface{0});
      if (kind.nature) {
        piece.insert(map::NatureProp{});
        // The setting is read only while spawning and uses no draw, so switching it leaves the
        // layout unchanged.
        if (!settings.nature_shadows_enabled) piece.insert(engine::render::NotShadowCaster{});
      } else {
        // Clouds, spires, reeds and other kinds without the nature flag cast no shadow, whatever
        // the setting.
        piece.insert(engine::render::NotShadowCaster{});
      }
      if (kind.sway > 0.0f) {
        // Strength is drawn before phase. A sway of 0.05 becomes 0.04 to 0.06, and the random
        // phase keeps neighbours from moving in step.
        const float u1 = rng.next_f32();
        const float u2 = rng.next_f32();
        piece.insert(ambient_life::Wind{rotation, kind.sway * (0.8f + 0.4f * u1), two_pi * u2});
        piece.insert(ambient_life::rest_shadow(placed));
      }
      // No table row sets both sway and floating, so no piece carries Wind and Bob together.
      if (kind.floating) {
        const float u1 = rng.next_f32();
        const float u2 = rng.next_f32();
        piece.insert(animate::Bob{at, 0.25f, 0.25f + 0.2f * u1, two_pi * u2});
      }
    }
  }
}

}  // namespace kestrune::visuals::decor
