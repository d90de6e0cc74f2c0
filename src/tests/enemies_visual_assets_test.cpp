/*
 * Checks the meshes and materials that all enemy bars and particles share: their sizes, their
 * facing, their colours and how they follow the settings. Each test builds an AssetsFixture, which
 * runs the start-up frame, and then follows the handles in VisualAssets into the asset stores. The
 * tests that flip a setting run one more frame and expect the same handles with new contents,
 * because whatever has already been spawned keeps the handle it was given.
 */
#include "enemies/visual_assets.hpp"

#include "enemies/register.hpp"

#include "engine/app/app.hpp"
#include "engine/app/headless.hpp"
#include "engine/render/render_plugin.hpp"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

namespace {

using namespace kestrune::enemies;
using engine::render::Color;
using engine::render::Mesh;
using engine::render::StandardMaterial;

// The enemy registration in a headless app with the render stores, after its start-up frame.
struct AssetsFixture {
  engine::app::App app;
  // `settings` as loaded from the save before the first frame.
  explicit AssetsFixture(kestrune::save::GameSettings settings = {}) {
    app.add_plugins(engine::app::HeadlessPlugins{});
    engine::render::init_render_assets(app);
    // The settings go in before the registration and the first update, so the start-up work
    // already sees the caller's values.
    app.insert_resource(settings);
    register_enemies(app);
    app.update();
  }
  const VisualAssets& assets() { return *app.world().resource<VisualAssets>(); }
  // Looks the handle up in the store and returns a reference into it. The contents can change
  // under the same handle, so the tests call this again after an update instead of keeping the
  // reference.
  const Mesh& mesh(const engine::render::Handle<Mesh>& h) {
    return *app.world().resource<engine::assets::Assets<Mesh>>()->get(h);
  }
  const StandardMaterial& material(const engine::render::Handle<StandardMaterial>& h) {
    return *app.world().resource<engine::assets::Assets<StandardMaterial>>()->get(h);
  }
};

// Compares each channel with a small tolerance, alpha included, so a wrong transparency fails too.
void expect_color(Color actual, Color expected) {
  EXPECT_NEAR(actual.r, expected.r, 1e-6f);
  EXPECT_NEAR(actual.g, expected.g, 1e-6f);
  EXPECT_NEAR(actual.b, expected.b, 1e-6f);
  EXPECT_NEAR(actual.a, expected.a, 1e-6f);
}

TEST(VisualAssets, BarQuadsFaceForwardWithTheirSizes) {
  AssetsFixture f;
  struct Case {
    const char* name;
    const Mesh& mesh;
    // Half the width and height, as the quads are centred on the origin. The back is 1.1 by 0.17
    // and the fill 1.02 by 0.1, which leaves a dark rim of 0.04 at the sides and 0.035 above and
    // below.
    glm::vec2 half;
  };
  const Case cases[] = {{"back", f.mesh(f.assets().bar_mesh), {0.55f, 0.085f}},
                        {"fill", f.mesh(f.assets().fill_mesh), {0.51f, 0.05f}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto box = c.mesh.bounds();
    EXPECT_NEAR(box.min.x, -c.half.x, 1e-6f);
    EXPECT_NEAR(box.max.x, c.half.x, 1e-6f);
    EXPECT_NEAR(box.min.y, -c.half.y, 1e-6f);
    EXPECT_NEAR(box.max.y, c.half.y, 1e-6f);
    // The quads are flat, so the depth is compared exactly.
    EXPECT_EQ(box.min.z, 0.0f);
    EXPECT_EQ(box.max.z, 0.0f);
    // Counter-clockwise seen from +Z, where a camera-turned bar has its viewer.
    const auto& p = c.mesh.positions;
    for (std::size_t t = 0; t < c.mesh.indices.size(); t += 3) {
      // The cross product of two edges points towards the side from which the corners run
      // counter-clockwise. For (0,0), (1,0), (1,1) its z is 1 * 1 - 0 * 1 = 1, so the triangle
      // faces +Z; swapping two corners would give -1.
      const glm::vec3 n = glm::cross(p[c.mesh.indices[t + 1]] - p[c.mesh.indices[t]],
                                     p[c.mesh.indices[t + 2]] - p[c.mesh.indices[t]]);
      EXPECT_GT(n.z, 0.0f);
    }
  }
}

TEST(VisualAssets, TheParticleIsAUnitSphere) {
  AssetsFixture f;
  const Mesh& sphere = f.mesh(f.assets().particle_mesh);
  // An icosahedron with each edge cut into n parts has 10 * n * n + 2 distinct vertices. Here n is
  // 6, which gives 362; corners stored once per triangle would give more.
  EXPECT_EQ(sphere.vertex_count(), 10u * 6u * 6u + 2u);
  for (const glm::vec3& v : sphere.positions) EXPECT_NEAR(glm::length(v), 1.0f, 1e-5f);
}

TEST(VisualAssets, LowEffectsCoarsenTheParticleSphereInPlace) {
  AssetsFixture f;
  const auto handle = f.assets().particle_mesh;
  struct Step {
    bool high_effects;
    std::size_t vertices;
  };
  // Off comes first, since the fixture starts with the fine sphere: 362 vertices fall to 42 and
  // then return to 362, so the switch is shown to work both ways.
  for (const Step s : {Step{false, 10u * 2u * 2u + 2u}, Step{true, 10u * 6u * 6u + 2u}}) {
    f.app.world().resource_mut<kestrune::save::GameSettings>()->high_effects = s.high_effects;
    f.app.update();
    EXPECT_EQ(f.assets().particle_mesh, handle) << "the particles already out keep theirs";
    const Mesh& sphere = f.mesh(handle);
    EXPECT_EQ(sphere.vertex_count(), s.vertices) << "high effects " << s.high_effects;
    // The coarse sphere must keep radius 1 as well, or particles would change size with the
    // setting.
    for (const glm::vec3& v : sphere.positions) EXPECT_NEAR(glm::length(v), 1.0f, 1e-5f);
  }
}

TEST(VisualAssets, SavedLowEffectsGiveTheCoarseSphereFromTheFirstFrame) {
  kestrune::save::GameSettings low;
  low.high_effects = false;
  AssetsFixture f(low);
  // 10 * 2 * 2 + 2 = 42, with no update after the start-up frame.
  EXPECT_EQ(f.mesh(f.assets().particle_mesh).vertex_count(), 42u);
}

TEST(VisualAssets, BackIsDarkAndSeeThroughFillsGlowInThePalette) {
  AssetsFixture f;
  const StandardMaterial& back = f.material(f.assets().bar_material);
  EXPECT_EQ(back.alpha_mode, engine::render::AlphaMode::Blend);
  EXPECT_TRUE(back.unlit);
  expect_color(back.base_color, Color::srgb(0.05f, 0.04f, 0.04f, 0.85f));
  expect_color(back.emissive, Color::black());
  // The argument is the colour-blind switch; the entries run healthy, warning, critical, in the
  // same order as the fill materials.
  const auto palette = fill_palette(false);
  for (std::size_t i = 0; i < 3; ++i) {
    const StandardMaterial& fill = f.material(f.assets().fill_materials[i]);
    EXPECT_EQ(fill.alpha_mode, engine::render::AlphaMode::Opaque);
    EXPECT_TRUE(fill.unlit);
    expect_color(fill.base_color, palette[i]);
    // The glow is the fill's own colour at 1.5 times its strength, so it has to change whenever
    // the base colour does.
    expect_color(fill.emissive, palette[i].scaled_rgb(1.5f));
  }
}

TEST(VisualAssets, TheColourBlindSwitchRepaintsTheFillsInPlace) {
  AssetsFixture f;
  const auto handles = f.assets().fill_materials;
  struct Step {
    bool color_blind;
    Color healthy, warning, critical;
  };
  // Switching on and then off again proves that the normal colours come back and are not lost in
  // the repaint.
  const Step steps[] = {
      {true, Color::srgb(0.3f, 0.62f, 1.0f), Color::srgb(0.95f, 0.9f, 0.25f), Color::srgb(0.95f, 0.45f, 0.0f)},
      {false, Color::srgb(0.35f, 0.9f, 0.3f), Color::srgb(0.98f, 0.78f, 0.2f), Color::srgb(0.95f, 0.25f, 0.2f)},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.color_blind);
    f.app.world().resource_mut<kestrune::save::GameSettings>()->color_blind = s.color_blind;
    f.app.update();
    EXPECT_EQ(f.assets().fill_materials, handles);
    const Color expected[] = {s.healthy, s.warning, s.critical};
    for (std::size_t i = 0; i < 3; ++i) {
      // The handles taken before the switch are used here, so this is what a bar spawned earlier
      // would show.
      expect_color(f.material(handles[i]).base_color, expected[i]);
      expect_color(f.material(handles[i]).emissive, expected[i].scaled_rgb(1.5f));
    }
  }
}

TEST(VisualAssets, SettingsSavedWithTheSwitchOnColourTheFirstFrame) {
  kestrune::save::GameSettings settings;
  settings.color_blind = true;
  AssetsFixture f(settings);
  // No update follows the fixture's start-up frame, so the blue must come from the saved settings
  // and not from a later repaint.
  expect_color(f.material(f.assets().fill_materials[fill_healthy]).base_color, Color::srgb(0.3f, 0.62f, 1.0f));
}

}  // namespace
