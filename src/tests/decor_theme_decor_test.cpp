/*
 * Scatters decoration for a theme and checks what was placed. Most tests go through decorate,
 * which builds the theme's shape and palette, runs spawn_theme_decor inside a Run and leaves the
 * spawned entities in its list of pieces. The placement depends on theme, level and settings, so
 * two runs with equal inputs can be compared piece by piece. The last test uses a headless app
 * instead, because it needs a system to react to a changed setting.
 */
#include "visuals/decor/theme_decor.hpp"

#include "decor_fixture.hpp"

#include "graphics/photo_textures.hpp"
#include "visuals/decor/blocked_cells.hpp"

#include "engine/app/app.hpp"
#include "engine/app/headless.hpp"
#include "engine/app/schedules.hpp"

#include "visuals/terrain/height.hpp"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <cmath>
#include <set>
#include <string>

namespace {

using namespace decor_fixture;
using kestrune::save::GameSettings;
using kestrune::visuals::decor::spawn_theme_decor;
using kestrune::visuals::decor::theme_decor_kinds;

// "unknown" is no theme of its own: it falls back to the default list, as "verdant" does.
const std::vector<std::string> all_themes = {"sky",    "storm",   "graveyard", "hell",  "frost",
                                             "void",   "desert",  "volcano",   "swamp", "canyon",
                                             "crystal", "ruins",  "sunken",    "verdant", "unknown"};

// Runs the spawner with level 3 and default settings unless told otherwise. The lambda captures
// locals by reference, so Run has to call it before this function returns.
std::unique_ptr<Run> decorate(const std::string& theme, std::uint64_t level = 3, GameSettings settings = {}) {
  const auto shape = shape_for(theme);
  const auto palette = kestrune::visuals::theme_palette(theme);
  return std::make_unique<Run>([&](auto& commands, auto& meshes, auto& materials) {
    spawn_theme_decor(commands, meshes, materials, shape, palette, theme, level, settings);
  });
}

TEST(ThemeDecor, TheSameLevelThemeAndSettingsPlaceTheSamePieces) {
  for (const std::string theme : {"sky", "graveyard", "swamp"}) {
    for (const bool high : {true, false}) {
      GameSettings settings;
      settings.high_graphics = high;
      const auto a = decorate(theme, 5, settings);
      const auto b = decorate(theme, 5, settings);
      // The counts must agree before the loop indexes both lists with one counter.
      ASSERT_EQ(a->pieces.size(), b->pieces.size()) << theme;
      // Keeps the comparison from passing on an empty or nearly empty level.
      ASSERT_GT(a->pieces.size(), 50u);
      for (std::size_t i = 0; i < a->pieces.size(); ++i) EXPECT_TRUE(same_placement(a->pieces[i], b->pieces[i])) << i;
      // Another level of the same theme is dressed differently.
      const auto c = decorate(theme, 6, settings);
      // A different count is enough to tell the levels apart. The first pieces are compared only
      // when the counts match, and that count is known to be above 50, so the index is valid.
      EXPECT_FALSE(c->pieces.size() == a->pieces.size() && same_placement(c->pieces[0], a->pieces[0]));
    }
  }
}

TEST(ThemeDecor, KeepsOutOfThePlayAreaAndAwayFromThePathEnds) {
  // One shape serves for all themes in this test, which relies on shape_for giving them the same
  // play area and path ends.
  const auto shape = shape_for("");
  for (const std::string& theme : all_themes) {
    const auto run = decorate(theme);
    for (const Piece& p : run->pieces) {
      EXPECT_TRUE(p.map_tile);
      // Distance to the play area's rectangle: an axis on which the piece lies within the area
      // adds 0. A piece 0.6 past one side and 0.8 past the other is 1.0 away, and a piece inside
      // gets 0 and fails.
      const float dx = std::max(std::fabs(p.at.x) - shape.half_width, 0.0f);
      const float dz = std::max(std::fabs(p.at.z) - shape.half_depth, 0.0f);
      EXPECT_GE(std::sqrt(dx * dx + dz * dz), 0.9f) << theme;
      for (const glm::vec3& end : shape.path_ends) {
        // Measured on the ground plane, so the height of the piece or of the path end makes no
        // difference.
        EXPECT_GE(glm::length(glm::vec2(p.at.x - end.x, p.at.z - end.z)), 3.2f) << theme;
      }
      // The terrain reaches 9 beyond the play area; the pass stops 1.6 short of its edge, plus jitter.
      EXPECT_LE(std::fabs(p.at.x), shape.half_width + 9.0f - 1.6f + 0.75f);
    }
  }
}

TEST(ThemeDecor, UnknownThemesAndVerdantTakeTheDefaultList) {
  kestrune::visuals::decor::MeshStore meshes;
  // Theme names match exactly: a capital letter or a trailing space is enough to miss the theme
  // and get the default list.
  for (const std::string theme : {"verdant", "", "Verdant", "sky "}) {
    const auto kinds = theme_decor_kinds(theme, meshes);
    ASSERT_EQ(kinds.size(), 4u) << theme;
    EXPECT_EQ(kinds[0].weight, 3.0f);  // conifers
    EXPECT_EQ(kinds[1].weight, 2.0f);  // broadleaf trees
    EXPECT_EQ(kinds[2].sway, 0.06f);   // shrubs
    EXPECT_EQ(kinds[3].sway, 0.0f);    // mossy rocks
    for (const auto& k : kinds) EXPECT_EQ(k.meshes.size(), 3u);
  }
  // Equal kind lists are not enough; the two names must also lead to the same random choices and
  // positions.
  const auto verdant = decorate("verdant");
  const auto unknown = decorate("unknown");
  ASSERT_EQ(verdant->pieces.size(), unknown->pieces.size());
  for (std::size_t i = 0; i < verdant->pieces.size(); ++i) {
    EXPECT_TRUE(same_placement(verdant->pieces[i], unknown->pieces[i]));
  }
}

TEST(ThemeDecor, KindListsHaveTheirMeshCounts) {
  struct Case {
    std::string theme;
    std::size_t kinds;
    std::size_t meshes;  // three per builder kind, one per composite piece
  };
  // Swamp has 5 kinds and 11 meshes: three builder kinds with three meshes each, plus two
  // composite pieces with one each. Sky has 5 kinds and 15 meshes, so it has no composite piece.
  const Case cases[] = {{"sky", 5, 15}, {"graveyard", 5, 13}, {"hell", 4, 10}, {"frost", 3, 7},
                        {"void", 3, 7}, {"swamp", 5, 11},     {"canyon", 5, 15}, {"ruins", 5, 13}};
  for (const Case& c : cases) {
    // A fresh store for each case, so its size counts the meshes of that theme alone.
    kestrune::visuals::decor::MeshStore meshes;
    EXPECT_EQ(theme_decor_kinds(c.theme, meshes).size(), c.kinds) << c.theme;
    EXPECT_EQ(meshes.size(), c.meshes) << c.theme;
  }
}

TEST(ThemeDecor, GlowingKindsGetTheGlowMaterialAndNothingElse) {
  for (const std::string theme : {"hell", "volcano", "frost", "void", "crystal", "swamp", "sunken"}) {
    const auto run = decorate(theme);
    const auto palette = kestrune::visuals::theme_palette(theme);
    std::size_t glowing = 0;
    for (const Piece& p : run->pieces) {
      if (!p.glow) continue;
      ++glowing;
      // A glowing piece has its own material, so it must not ask for a prop surface. It also
      // carries no nature marker, no wind and no shadow.
      EXPECT_FALSE(p.prop_surface.has_value()) << theme;
      EXPECT_FALSE(p.nature) << theme;
      EXPECT_FALSE(p.wind.has_value()) << theme;
      EXPECT_FALSE(p.casts_shadow) << theme;
      EXPECT_EQ(p.material->base_color, palette.accent_color);
      // The emissive colour is the accent colour times 2.5, checked here on the green channel.
      EXPECT_FLOAT_EQ(p.material->emissive.g, palette.accent_color.g * 2.5f);
      EXPECT_FLOAT_EQ(p.material->perceptual_roughness, 0.3f);
    }
    // Without this, a theme that lost its glowing kind would pass, since the loop skips pieces
    // that don't glow.
    EXPECT_GT(glowing, 0u) << theme;
  }
}

TEST(ThemeDecor, CloudsAndVoidSpiresFloatAndBob) {
  for (const std::string theme : {"sky", "void"}) {
    const auto run = decorate(theme);
    const auto shape = shape_for(theme);
    std::size_t floating = 0;
    for (const Piece& p : run->pieces) {
      if (!p.bob) {
        // Pieces that don't float stand 0.05 below the terrain height at their own x and z.
        EXPECT_NEAR(p.at.y, kestrune::visuals::terrain::terrain_height(shape, p.at.x, p.at.z) - 0.05f, 1e-5f);
        continue;
      }
      ++floating;
      // The lift is counted from the same sunken height as standing pieces, so a floating one sits
      // 0.95 to 1.95 above the terrain itself.
      const float lift = p.at.y - (kestrune::visuals::terrain::terrain_height(shape, p.at.x, p.at.z) - 0.05f);
      EXPECT_GE(lift, 1.0f - 1e-5f);
      EXPECT_LT(lift, 2.0f + 1e-5f);
      // The bobbing swings around the spawn position, so the base must equal it or the piece would
      // jump away from where it was placed.
      EXPECT_EQ(p.bob->base, p.at);
      EXPECT_EQ(p.bob->amplitude, 0.25f);
      EXPECT_GE(p.bob->frequency, 0.25f);
      EXPECT_LT(p.bob->frequency, 0.45f);
      EXPECT_FALSE(p.prop_surface.has_value());
      EXPECT_FALSE(p.casts_shadow);
    }
    EXPECT_GT(floating, 5u) << theme;
  }
}

TEST(ThemeDecor, SceneryShadowsOffStopsEveryPieceCasting) {
  for (const std::string theme : {"verdant", "frost", "swamp"}) {
    GameSettings off;
    off.nature_shadows_enabled = false;
    const auto dark = decorate(theme, 2, off);
    for (const Piece& p : dark->pieces) EXPECT_FALSE(p.casts_shadow) << theme;
    std::size_t casting = 0;
    const auto lit = decorate(theme, 2);
    for (const Piece& p : lit->pieces) {
      // With the setting at its default, the nature pieces cast and the others don't.
      EXPECT_EQ(p.casts_shadow, p.nature) << theme;
      casting += p.casts_shadow;
    }
    EXPECT_GT(casting, 0u);
  }
}

TEST(ThemeDecor, OnlySwayingKindsGetWindAroundTheirRestRotation) {
  const auto run = decorate("swamp");
  std::set<float> strengths_seen;
  std::size_t reeds = 0;
  for (const Piece& p : run->pieces) {
    // Glowing pieces have neither wind nor shadow, which the glow test covers.
    if (p.glow) continue;
    // A swaying piece casts its shadow from its rest placement, so the wind leaves it cached.
    const engine::transform::Transform rest{p.at, p.rotation, p.scale};
    // A piece without wind must have no stored shadow matrix at all. With wind, the matrix must
    // equal the one made from position, rest rotation and scale.
    EXPECT_EQ(p.shadow_world, p.wind ? std::optional(rest.compute_matrix()) : std::nullopt);
    if (!p.wind) continue;
    EXPECT_EQ(p.wind->rest, p.rotation);
    EXPECT_GE(p.wind->phase, 0.0f);
    // 6.2832 lies just above two pi, so the phase covers one full turn.
    EXPECT_LT(p.wind->phase, 6.2832f);
    // Reeds sway 0.09, broadleaf trees 0.05, bare trees 0.015; each times 0.8 to 1.2.
    const float s = p.wind->strength;
    // The three bands are 0.072 to 0.108, 0.04 to 0.06 and 0.012 to 0.018. They don't overlap, so
    // a strength belongs to one kind; the 1e-6 allows for float rounding at the ends.
    const bool known = (s >= 0.09f * 0.8f - 1e-6f && s <= 0.09f * 1.2f + 1e-6f) ||
                       (s >= 0.05f * 0.8f - 1e-6f && s <= 0.05f * 1.2f + 1e-6f) ||
                       (s >= 0.015f * 0.8f - 1e-6f && s <= 0.015f * 1.2f + 1e-6f);
    EXPECT_TRUE(known) << s;
    if (!p.nature) ++reeds;  // reeds are the swamp's only plain kind without NatureProp
  }
  EXPECT_GT(reeds, 0u);
  // Rocks and mushrooms never sway.
  const auto desert = decorate("desert");
  for (const Piece& p : desert->pieces) EXPECT_FALSE(p.wind.has_value());
}

TEST(ThemeDecor, PlainPiecesAskForTheFirstPropSurface) {
  const auto ruins = decorate("ruins");
  for (const Piece& p : ruins->pieces) {
    // Must hold before the next line reads the value.
    ASSERT_TRUE(p.prop_surface.has_value());
    EXPECT_EQ(*p.prop_surface, 0u);
    EXPECT_FLOAT_EQ(p.material->perceptual_roughness, 0.9f);
    // The base colour stays white here, whereas glowing pieces take the palette's accent colour.
    EXPECT_EQ(p.material->base_color, engine::render::Color::white());
  }
}

TEST(ThemeDecor, HighGraphicsDecoratesMoreDensely) {
  GameSettings low;
  low.high_graphics = false;
  // Relies on high graphics being on in the default settings; only the sparse run overrides them.
  const double dense = static_cast<double>(decorate("verdant")->pieces.size());
  const double sparse = static_cast<double>(decorate("verdant", 3, low)->pieces.size());
  // About 2.3^2 / 1.5^2 = 2.35 times the candidate points.
  EXPECT_GT(dense / sparse, 1.9);
  EXPECT_LT(dense / sparse, 2.8);
}

}  // namespace

namespace {

// The settings' scenery-shadow switch reaches a decorated level at once: nature pieces stop (and
// start again) casting, blocked-cell pieces and clutter keep what they had.
TEST(ThemeDecor, TheSceneryShadowSwitchActsOnADecoratedLevel) {
  engine::app::App app;
  app.add_plugins(engine::app::HeadlessPlugins{});
  app.insert_resource(GameSettings{});
  app.add_systems(engine::app::Update, kestrune::graphics::apply_scenery_shadows);
  const auto shape = shape_for("graveyard");
  const auto palette = kestrune::visuals::theme_palette("graveyard");
  kestrune::visuals::decor::MeshStore meshes;
  kestrune::visuals::decor::MaterialStore materials;
  engine::ecs::CommandQueue queue;
  engine::ecs::Commands commands(app.world(), queue);
  spawn_theme_decor(commands, meshes, materials, shape, palette, "graveyard", 1, GameSettings{});
  // Blocked-cell pieces carry no nature marker, so they form the group that the switch must leave
  // alone.
  kestrune::visuals::decor::spawn_blocked_cell_decor(commands, meshes, materials, shape, palette, "graveyard", 1);
  // The spawners only record commands; the entities exist once the queue has been applied to the
  // world.
  queue.apply(app.world());
  // Lets the shadow system run once with the setting on, so the counts below start from a settled
  // state.
  app.update();
  // Counts drawn entities that still cast, with or without the nature marker. Casting is the
  // absence of NotShadowCaster, and the query is rebuilt on each call, so it sees the world as it
  // is then.
  auto casting = [&](bool nature) {
    std::size_t n = 0;
    engine::ecs::QueryState<engine::ecs::Entity, const engine::render::Mesh3d&> drawn(app.world());
    for (auto [e, mesh] : drawn.query(app.world())) {
      if (app.world().has<kestrune::map::NatureProp>(e) == nature && !app.world().has<engine::render::NotShadowCaster>(e)) ++n;
    }
    return n;
  };
  const std::size_t nature = casting(true);
  const std::size_t blocked = casting(false);
  ASSERT_GT(nature, 0u);
  // With no caster in this group, the later check that it stays unchanged would prove nothing.
  ASSERT_GT(blocked, 0u);
  app.world().resource_mut<GameSettings>()->nature_shadows_enabled = false;
  app.update();
  EXPECT_EQ(casting(true), 0u);
  EXPECT_EQ(casting(false), blocked);
  app.world().resource_mut<GameSettings>()->nature_shadows_enabled = true;
  app.update();
  // The full count must return: a piece left with its NotShadowCaster marker would lower it.
  EXPECT_EQ(casting(true), nature);
}

}  // namespace
