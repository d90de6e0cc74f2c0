/*
 * Runs the start-up system that builds the tower part library in a headless app and checks what it
 * leaves behind: the meshes, the shared and per-tower materials, and the projectile styles. Each
 * test hands its own tower list to the fixture's run, which installs the plugins, stores and
 * configuration and then steps the app once, since the system sits in the start-up schedule. The
 * returned library holds handles, not assets, so checks on a material or mesh go back to the
 * stores of that same app. The asset folder is empty unless a test fills it, which forces the
 * fallback paths.
 */
#include "visuals/tower_models/build_tower_parts.hpp"

#include "meshgen_log_capture.hpp"
#include "visuals/tower_models/part_catalogue.hpp"

#include "engine/app/headless.hpp"
#include "engine/app/schedules.hpp"
#include "engine/assets/plugin.hpp"
#include "engine/render/render_plugin.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace kestrune::visuals::tower_models;
using engine::render::Color;
using engine::render::StandardMaterial;
namespace fs = std::filesystem;

// The id doubles as the name. The colour text is passed on unparsed, so a test can hand in a
// malformed one.
kr_sim::config::TowerConfig tower(std::string id, std::string color) {
  kr_sim::config::TowerConfig t;
  t.id = std::move(id);
  t.name = t.id;
  t.color_hex = std::move(color);
  return t;
}

// The game's eight kinds with their colours.
std::vector<kr_sim::config::TowerConfig> all_kinds() {
  return {tower("arbalest", "b98a4e"),      tower("catapult", "8c7b68"),   tower("frost_obelisk", "7fc8f0"),
          tower("arcane_spire", "a77bf0"),  tower("skyhunter", "5fa3c7"),  tower("plague_mortar", "8fbf4a"),
          tower("sun_lens", "f2c14e"),      tower("warding_beacon", "e8e2c8")};
}

// An app with an asset root of its own (no texture sets, icons only where a test writes them)
// that has run the start-up system once.
class BuildTowerParts : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder carries the test's name, so tests run side by side do not share files. Clearing
    // it first drops what an aborted run may have left.
    root_ = fs::temp_directory_path() /
            ("ov_tower_parts_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "assets");
  }
  void TearDown() override { fs::remove_all(root_); }

  // Call it once per test, after any files are written below the asset root, because the start-up
  // system reads them during the single update. The returned reference points into the app's world
  // and lives as long as the fixture.
  const TowerParts& run(std::vector<kr_sim::config::TowerConfig> towers) {
    auto config = std::make_shared<kr_sim::config::GameConfig>();
    config->towers = std::move(towers);
    app_.add_plugins(engine::app::HeadlessPlugins{});
    app_.add_plugins(engine::assets::AssetPlugin{root_ / "assets"});
    // Sets up the render asset stores without a renderer; material() and the tests look handles up
    // in them afterwards.
    engine::render::init_render_assets(app_);
    app_.insert_resource(kestrune::state::LoadedConfig{config});
    app_.add_systems(engine::app::Startup, engine::ecs::system(build_tower_parts, "build_tower_parts"));
    app_.update();
    const TowerParts* parts = app_.world().resource<TowerParts>();
    EXPECT_NE(parts, nullptr);
    return *parts;
  }
  const StandardMaterial& material(const MaterialHandle& h) {
    return *app_.world().resource<engine::assets::Assets<StandardMaterial>>()->get(h);
  }

  fs::path root_;
  engine::app::App app_;
};

TEST_F(BuildTowerParts, WithoutTheTowerTexturesStartUpWarnsOncePerSetAndCompletes) {
  // The capture has to exist before run, because the warnings are issued during start-up.
  kestrune::testing::LogCapture log("kestrune::visuals::textures");
  const TowerParts& parts = run({tower("arbalest", "b98a4e")});
  for (const char* set : {"stone_brick_wall_001", "castle_wall_varriation", "rough_wood", "weathered_planks"}) {
    EXPECT_EQ(log.count(std::string("warning|Texture set tower/") + set + " not found; using the procedural one"), 1u)
        << log.text();
  }
  // Four in total, one for each set named above, leaves no room for a further warning from this
  // logger.
  EXPECT_EQ(log.count("warning|"), 4u) << log.text();
  // Pins the size of the library: a part added or removed has to change this number too.
  EXPECT_EQ(parts.meshes.size(), 76u);
  // The painted stand-ins are in place: every set material has both maps.
  for (const MaterialHandle* m : {&parts.stone_mat, &parts.castle_stone_mat, &parts.wood_mat, &parts.planks_mat}) {
    ASSERT_TRUE(material(*m).base_color_texture);
    EXPECT_NE(app_.world().resource<engine::assets::Assets<engine::render::Image>>()->get(*material(*m).base_color_texture),
              nullptr);
    EXPECT_TRUE(material(*m).normal_map_texture);
  }
}

TEST_F(BuildTowerParts, EveryRegisteredMeshCarriesTangents) {
  const TowerParts& parts = run({tower("arbalest", "b98a4e")});
  const auto& meshes = *app_.world().resource<engine::assets::Assets<engine::render::Mesh>>();
  for (const PartRecipe& r : part_recipes()) {
    // The lookup goes by recipe name, so a recipe that was never registered fails here and not
    // only in the tangent check.
    const engine::render::Mesh* m = meshes.get(parts.meshes.at(r.name));
    ASSERT_NE(m, nullptr) << r.name;
    EXPECT_EQ(m->tangents.size(), m->positions.size()) << r.name;
  }
}

TEST_F(BuildTowerParts, OneAccentPerTowerInItsColourEvenWithoutItsIcon) {
  fs::create_directories(root_ / "assets" / "icons");
  // The icon exists but cannot be decoded, while the other two towers have no icon file at all.
  // The temporary stream closes at the end of the statement, so the text is on disk before run.
  std::ofstream(root_ / "assets" / "icons" / "tower_catapult.png") << "not a png";
  // The colours cover a leading hash, no hash, and five digits in place of six.
  const TowerParts& parts =
      run({tower("arbalest", "#ff0000"), tower("catapult", "00ff00"), tower("mangled", "12345")});
  ASSERT_EQ(parts.accents.size(), 3u);
  struct Case {
    const char* id;
    Color linear;
  };
  // A colour of the wrong length reads as white.
  for (const Case& c : {Case{"arbalest", {1, 0, 0, 1}}, Case{"catapult", {0, 1, 0, 1}}, Case{"mangled", {1, 1, 1, 1}}}) {
    const TowerAccent& a = tower_accent(parts, c.id);
    const StandardMaterial& charge = material(a.charge_glow_mat);
    // The glow is seven times the colour plus 1.5 on each tested channel: pure red gives 8.5 in
    // red and 1.5 in green. Channels of 0 and 1 are the same in sRGB and linear, so the table
    // needs no conversion.
    EXPECT_NEAR(charge.emissive.r, 7.0f * c.linear.r + 1.5f, 1e-5f) << c.id;
    EXPECT_NEAR(charge.emissive.g, 7.0f * c.linear.g + 1.5f, 1e-5f) << c.id;
    // The glass has no constant added, so the green catapult expects a red emission of 0.
    EXPECT_NEAR(material(a.glass_mat).emissive.r, 2.4f * c.linear.r, 1e-5f) << c.id;
    EXPECT_TRUE(material(a.emblem_mat).base_color_texture) << c.id;
    for (const MaterialHandle* m : {&a.glass_mat, &a.swirl_glass_mat, &a.banner_mat, &a.rune_stone_mat}) {
      EXPECT_NE(app_.world().resource<engine::assets::Assets<StandardMaterial>>()->get(*m), nullptr) << c.id;
    }
  }
  // An unknown id takes the first configured tower's accent, on every run.
  EXPECT_EQ(&tower_accent(parts, "sun_lens"), &tower_accent(parts, "arbalest"));
}

// One expected projectile style. A null charge_of means the table makes no claim about the
// material.
struct StyleRow {
  std::uint8_t variant;
  const char* mesh;
  float scale;
  bool lit;
  bool tumbles;
  const char* charge_of;  // the kind whose charge glow the projectile wears, if any
};

TEST_F(BuildTowerParts, ProjectileStylesByVariant) {
  const TowerParts& parts = run(all_kinds());
  // Variants run in threes, one shape per group, so variant / 3 picks the shape: 11 / 3 = 3 is the
  // orb. Variant 11 breaks with 9 and 10 by being lit and naming no charge glow.
  const StyleRow rows[] = {
      {0, "proj_bolt", 1.0f, false, false, nullptr},        {1, "proj_bolt", 1.35f, false, false, nullptr},
      {2, "proj_bolt", 1.0f, false, false, nullptr},        {3, "proj_stone", 1.0f, false, true, nullptr},
      {4, "proj_stone", 1.1f, true, true, nullptr},         {5, "proj_stone", 1.45f, false, true, nullptr},
      {6, "proj_shard", 1.0f, false, false, "frost_obelisk"}, {7, "proj_shard", 1.0f, false, false, "frost_obelisk"},
      {8, "proj_shard", 1.4f, false, false, "frost_obelisk"}, {9, "proj_orb", 1.0f, false, false, "arcane_spire"},
      {10, "proj_orb", 1.0f, false, false, "arcane_spire"}, {11, "proj_orb", 1.3f, true, false, nullptr},
      {12, "proj_spear", 1.0f, false, false, nullptr},      {13, "proj_spear", 1.0f, false, false, nullptr},
      {14, "proj_spear", 1.3f, true, false, nullptr},       {15, "proj_vial", 1.5f, false, true, "plague_mortar"},
      {16, "proj_vial", 1.5f, false, true, "plague_mortar"}, {17, "proj_vial", 1.5f, false, true, "plague_mortar"},
  };
  for (const StyleRow& r : rows) {
    const ProjectileStyle& s = projectile_style(parts, r.variant);
    EXPECT_EQ(s.mesh, parts.meshes.at(r.mesh)) << int(r.variant);
    EXPECT_EQ(s.scale, glm::vec3(r.scale)) << int(r.variant);
    EXPECT_EQ(s.lit, r.lit) << int(r.variant);
    EXPECT_EQ(s.tumbles, r.tumbles) << int(r.variant);
    if (r.charge_of) {
      EXPECT_EQ(s.material, tower_accent(parts, r.charge_of).charge_glow_mat) << int(r.variant);
    }
  }
  EXPECT_EQ(projectile_style(parts, 4).material, parts.ember_mat);
  EXPECT_EQ(projectile_style(parts, 0).material, parts.plain_mat);
  // Addresses are compared, so variants past the table must return the very entry of variant 0,
  // not an equal copy.
  for (std::uint8_t v = 18; v <= 23; ++v) EXPECT_EQ(&projectile_style(parts, v), &projectile_style(parts, 0));
}

TEST_F(BuildTowerParts, WithoutAKindItsProjectilesGlowWhite) {
  // Neither frost_obelisk nor arcane_spire is configured, and variants 6 to 10 borrow their glow
  // from those two. The plague_mortar is present, so variant 15 still wears its accent.
  const TowerParts& parts = run({tower("arbalest", "b98a4e"), tower("plague_mortar", "8fbf4a")});
  for (std::uint8_t v : {6, 7, 8, 9, 10}) {
    const StandardMaterial& m = material(projectile_style(parts, v).material);
    EXPECT_TRUE(m.unlit) << int(v);
    EXPECT_EQ(m.emissive, Color::linear(3.0f, 3.0f, 3.0f)) << int(v);
  }
  EXPECT_EQ(projectile_style(parts, 15).material, tower_accent(parts, "plague_mortar").charge_glow_mat);
}

}  // namespace
