/*
 * Scatters ground clutter over the fixture level for different themes and checks where it lands,
 * how it is set up and how it looks. clutter() runs the pass, and kind_of() sorts the resulting
 * pieces into tufts, pebbles and accents by their glow and wind, since the pieces carry no label.
 * Most tests read the spawned components without a GPU; the last one renders single pieces and is
 * skipped where no GPU context can be made.
 */
#include "visuals/decor/ground_clutter.hpp"

#include "decor_fixture.hpp"

#include "config/hex_color.hpp"
#include "visuals/terrain/height.hpp"

#include "engine/render/renderer.hpp"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace {

using namespace decor_fixture;
using kestrune::save::GameSettings;
using kestrune::visuals::decor::spawn_ground_clutter;

// The settings are a parameter because the graphics level changes how much is scattered. The pass
// runs inside Run's constructor, so the locals captured by reference are still alive.
std::unique_ptr<Run> clutter(const std::string& theme, std::uint64_t level = 2, GameSettings settings = {},
                             const kestrune::map::MapGrid& grid = small_grid()) {
  const auto shape = shape_for(theme, grid);
  const auto palette = kestrune::visuals::theme_palette(theme);
  return std::make_unique<Run>([&](auto& commands, auto& meshes, auto& materials) {
    spawn_ground_clutter(commands, meshes, materials, shape, palette, theme, level, settings);
  });
}

// The order matters: the values serve as indices into the seen counters of a test below.
enum class Kind { tuft, pebbles, accent };

Kind kind_of(const Piece& p) {
  // Glow is tested first, so an emitting piece is an accent whether or not it has wind.
  if (p.glow) return Kind::accent;
  return p.wind ? Kind::tuft : Kind::pebbles;
}

TEST(GroundClutter, StaysOffThePathAndTheBlockedCells) {
  const auto grid = small_grid();
  for (const std::string theme : {"verdant", "graveyard", "hell", "swamp"}) {
    const auto run = clutter(theme);
    ASSERT_GT(run->pieces.size(), 40u);
    for (const Piece& p : run->pieces) {
      EXPECT_TRUE(p.map_tile);
      // Turns a world position back into a cell, the reverse of the fixture's centring. An x of
      // -11 gives (12 - 11) / 2 = 0.5, which is column 0.
      const float cx = (12.0f + p.at.x) / 2.0f;
      const float cz = (8.0f + p.at.z) / 2.0f;
      // Points in the margin outside the map have no cell to look up. Skipping them also keeps
      // negative values from being converted to an unsigned index.
      if (cx < 0 || cz < 0 || cx >= 12 || cz >= 8) continue;
      // Demanding 0 rules out the road's two end cells as well as the road and the blocked cells.
      EXPECT_EQ(grid.cells[std::size_t(cx)][std::size_t(cz)], 0u) << theme << " " << p.at.x << ", " << p.at.z;
    }
  }
}

TEST(GroundClutter, TuftsSwayAndAskForTheSecondPropSurfacePebblesTheFirstAccentsNeither) {
  for (const std::string theme : {"verdant", "frost", "swamp"}) {
    const auto run = clutter(theme);
    int seen[3] = {0, 0, 0};
    for (const Piece& p : run->pieces) {
      EXPECT_FALSE(p.casts_shadow);
      EXPECT_FALSE(p.nature);
      switch (kind_of(p)) {
        case Kind::tuft:
          EXPECT_EQ(p.prop_surface, std::optional<std::uint8_t>(1));
          EXPECT_EQ(p.wind->strength, 0.22f);
          // The sway's rest pose has to be the rotation the tuft was spawned with, compared
          // exactly.
          EXPECT_EQ(p.wind->rest, p.rotation);
          EXPECT_GE(p.scale.x, 0.8f);
          EXPECT_LT(p.scale.x, 1.4f);
          break;
        case Kind::pebbles:
          EXPECT_EQ(p.prop_surface, std::optional<std::uint8_t>(0));
          EXPECT_GE(p.scale.x, 0.8f);
          EXPECT_LT(p.scale.x, 1.5f);
          break;
        case Kind::accent:
          EXPECT_FALSE(p.prop_surface.has_value());
          EXPECT_GE(p.scale.x, 0.25f);
          EXPECT_LT(p.scale.x, 0.4f);
          break;
      }
      ++seen[int(kind_of(p))];
      // Accents have a material of their own, so these two values are asked of tufts and pebbles
      // alone.
      if (!p.glow) {
        EXPECT_FLOAT_EQ(p.material->perceptual_roughness, 0.95f);
        EXPECT_EQ(p.material->cull_mode, engine::render::CullMode::Back);
      }
      // Hundreds of small pieces: kept out of the depth prepass (measured in decor_bench).
      EXPECT_FALSE(p.material->depth_prepass);
      const auto shape = shape_for(theme);
      // Clutter stands exactly at terrain height, so the same function on the same shape must give
      // the identical value and no tolerance is needed.
      EXPECT_EQ(p.at.y, kestrune::visuals::terrain::terrain_height(shape, p.at.x, p.at.z));
    }
    EXPECT_GT(seen[0], seen[1]) << theme;  // 80 % of kept points are tufts
    EXPECT_GT(seen[1], 0) << theme;
    // Of these three themes verdant must have no accents, while frost and swamp must have some.
    EXPECT_EQ(seen[2] > 0, theme != "verdant") << theme;
  }
}

TEST(GroundClutter, DarkGlowingThemesHaveNoTuftsAndFewAccents) {
  for (const std::string theme : {"void", "hell", "volcano", "crystal"}) {
    GameSettings settings;
    const auto run = clutter(theme, 9, settings);
    int pebbles = 0, accents = 0;
    for (const Piece& p : run->pieces) {
      EXPECT_NE(kind_of(p), Kind::tuft) << theme;
      (kind_of(p) == Kind::accent ? accents : pebbles) += 1;
    }
    // Converted before dividing, as whole numbers would round the share down to 0. With 5 accents
    // and 95 pebbles it is 0.05, inside the limits.
    const double share = double(accents) / double(accents + pebbles);
    EXPECT_GT(share, 0.02) << theme;
    EXPECT_LT(share, 0.15) << theme;
    // The accent is the spire cluster, whose material glows in the palette's accent colour.
    const auto palette = kestrune::visuals::theme_palette(theme);
    for (const Piece& p : run->pieces) {
      if (p.glow) {
        // The emission is twice the accent colour; the red channel stands for all three.
        EXPECT_FLOAT_EQ(p.material->emissive.r, palette.accent_color.r * 2.0f);
      }
    }
  }
}

TEST(GroundClutter, TuftColoursFollowThePaletteInSkyAndUnlistedThemes) {
  struct Case {
    std::string theme;
    std::optional<std::string> root;  // none: the palette's second ground colour
  };
  const Case cases[] = {{"sky", std::nullopt}, {"verdant", std::nullopt}, {"storm", "#3A4438"}, {"desert", "#A88A4A"}};
  for (const Case& c : cases) {
    const auto run = clutter(c.theme);
    const auto palette = kestrune::visuals::theme_palette(c.theme);
    // Themes with a listed root colour use it, and the others fall back to the palette's darker
    // ground colour.
    const auto root = c.root ? kestrune::config::parse_hex_color(*c.root) : palette.ground_dark_color;
    // A tuft's first vertex is a blade root: the root colour times 0.72.
    std::size_t tufts = 0;
    for (const Piece& p : run->pieces) {
      if (kind_of(p) != Kind::tuft) continue;
      const auto* mesh = run->meshes.get(p.mesh_id);
      // Confirms that this is the tuft mesh before its first vertex colour is read.
      ASSERT_EQ(mesh->vertex_count(), 66u);
      EXPECT_NEAR(mesh->colors[0].g, root.g * 0.72f, 1e-6f) << c.theme;
      ++tufts;
    }
    // Guards against an empty pass: without a tuft the loop above would have checked nothing.
    EXPECT_GT(tufts, 0u) << c.theme;
  }
}

TEST(GroundClutter, TheSameLevelThemeAndSettingsGiveTheSameClutter) {
  // Repeats the comparison for both graphics levels, since each scatters a different number of
  // pieces.
  for (const bool high : {true, false}) {
    GameSettings settings;
    settings.high_graphics = high;
    const auto a = clutter("ruins", 4, settings);
    const auto b = clutter("ruins", 4, settings);
    ASSERT_EQ(a->pieces.size(), b->pieces.size());
    for (std::size_t i = 0; i < a->pieces.size(); ++i) EXPECT_TRUE(same_placement(a->pieces[i], b->pieces[i]));
  }
  GameSettings low;
  low.high_graphics = false;
  // Default settings must give more than twice the pieces of the low graphics level for the same
  // theme and level.
  EXPECT_GT(clutter("ruins", 4)->pieces.size(), 2 * clutter("ruins", 4, low)->pieces.size());
}

// The clutter's material culls back faces, yet tufts and pebbles look as they do with none culled,
// from either side: the blades carry both windings and the pebbles are closed.
TEST(GroundClutter, PiecesLookTheSameFromEitherSideAsWithNoFacesCulled) {
  using namespace engine::render;
  // Verdant has tufts and pebbles but no accents, so it supplies both kinds examined here.
  const auto run = clutter("verdant");
  std::string error;
  auto context = GpuContext::create_offscreen(error);
  if (!context) GTEST_SKIP() << "no offscreen GPU context: " << error;
  auto renderer = Renderer::create(*context, error);
  ASSERT_TRUE(renderer) << error;
  for (const Kind kind : {Kind::tuft, Kind::pebbles}) {
    const auto piece = std::find_if(run->pieces.begin(), run->pieces.end(),
                                    [&](const Piece& p) { return kind_of(p) == kind; });
    ASSERT_NE(piece, run->pieces.end());
    RenderAssets assets;
    const auto mesh = assets.meshes.add(*run->meshes.get(piece->mesh_id));
    // A copy that differs in its cull mode alone, so a difference between the two pictures can
    // come from nothing else.
    StandardMaterial no_culling = *piece->material;
    no_culling.cull_mode = CullMode::None;
    const auto clutter_material = assets.materials.add(*piece->material);
    const auto reference_material = assets.materials.add(no_culling);
    const auto target = assets.images.add(Image::target(96, 96));
    // Flips the eye in x and z but not in height, from (0.3, 0.5, 0.9) to (-0.3, 0.5, -0.9), which
    // shows the piece from the opposite side.
    for (const float side : {1.0f, -1.0f}) {
      const auto look = [&](const Handle<StandardMaterial>& material) {
        Frame f;
        // lookAt() gives the world-to-camera matrix, and the frame wants the camera's place in the
        // world, hence the inverse.
        f.camera.world = glm::inverse(glm::lookAt(glm::vec3(0.3f * side, 0.5f, 0.9f * side),
                                                  glm::vec3(0, 0.1f, 0), glm::vec3(0, 1, 0)));
        f.ambient.brightness = 500.0f;
        f.target = target;
        f.suns.push_back({DirectionalLight{}, glm::normalize(glm::vec3(-0.3f, -1.0f, -0.4f))});
        // The scale makes small pieces fill enough of the 96 by 96 picture for the coverage check
        // below.
        f.draws.push_back({mesh, material, glm::scale(glm::mat4(1.0f), glm::vec3(kind == Kind::tuft ? 1.5f : 3.0f))});
        renderer->render(assets, f);
        return renderer->read_pixels(target);
      };
      // Both looks draw into the same target, so look() reads the pixels back before the next one
      // overwrites them.
      const auto culled = look(clutter_material);
      const auto reference = look(reference_material);
      ASSERT_EQ(culled.size(), reference.size());
      int covered = 0, differing = 0;
      for (std::size_t i = 0; i < culled.size(); i += 4) {
        // Takes the first pixel as background and counts those that differ from it in red or
        // green.
        covered += reference[i] != reference[0] || reference[i + 1] != reference[1];
        // Counts colour channels, not pixels, and lets a difference of up to 2 pass as rounding.
        for (std::size_t c = 0; c < 3; ++c) differing += std::abs(culled[i + c] - reference[i + c]) > 2;
      }
      const char* name = kind == Kind::tuft ? "tuft" : "pebbles";
      // Two empty pictures would also match, so the piece must cover more than 300 of the 9,216
      // pixels for the comparison to mean something.
      EXPECT_GT(covered, 300) << name << " side " << side;
      EXPECT_EQ(differing, 0) << name << " side " << side;
    }
  }
}

}  // namespace
