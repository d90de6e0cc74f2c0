/*
 * Checks the sky dome and the sea plane around a level, both in how they are built and in how they
 * change per frame. The build tests spawn through deferred commands and then look up the entity's
 * mesh and material in the asset stores. The frame tests run one system in a headless app:
 * update_sky carries the clear colour into the dome's material, and animate_liquid moves the sea's
 * texture offset with game time.
 */
#include "visuals/environment/sky_liquid.hpp"

#include <gtest/gtest.h>

#include "engine/render/components.hpp"
#include "engine/render/render_plugin.hpp"

namespace kestrune::visuals::environment {
namespace {

using namespace engine::prelude;

terrain::TerrainShape shape_of(float half_width, float half_depth) {
  terrain::TerrainShape shape;
  shape.half_width = half_width;
  shape.half_depth = half_depth;
  return shape;
}

// Bare asset stores, enough to call spawn_liquid_plane without an app.
struct Stores {
  engine::assets::Assets<engine::render::Mesh> meshes;
  engine::assets::Assets<engine::render::StandardMaterial> materials;
  engine::assets::Assets<engine::render::Image> images;
};

// The shading is a colour factor that may pass 1. It is bluish and darker at the zenith, warm and
// brighter at the horizon on the sun's side, and plain white at the horizon away from it. The
// second position lies about 300 out at an angle of roughly 0.7 from +z, which is where the
// sunlight comes from.
TEST(HeightShading, ZenithHorizonAndTheSunsSide) {
  struct Case {
    glm::vec3 position;
    glm::vec4 color;
  } cases[] = {
      {{0, 300, 0}, {0.52f, 0.66f, 0.92f, 1}},
      {{192.65f, 0, 229.45f}, {1.22f, 1.14f, 1.04f, 1}},
      {{0, 0, -300}, {1, 1, 1, 1}},
      {{0, -300, 0}, {1, 1, 1, 1}},  // a pole: no direction, no glow
  };
  for (const Case& c : cases) {
    const glm::vec4 got = height_shading(c.position);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], c.color[i], 1e-3f) << c.position.x << "," << c.position.z;
  }
}

// The sea of each liquid: its placement, flow, repeat and look.
TEST(LiquidPlane, EachKindItsHeightFlowRepeatAndMaterial) {
  // The repeat is the plane's size over the size of one texture tile: 118 / 6 is about 19.7 tiles
  // for water, 118 / 14 about 8.4 for lava and clouds. Water has only a normal map, clouds only a
  // colour texture, lava both. Clouds lie at -2.4, well below the other two.
  struct Case {
    LiquidKind kind;
    float height;
    glm::vec2 flow, repeat;
    engine::render::AlphaMode alpha;
    bool normal_map, color_texture;
  } cases[] = {
      {LiquidKind::Water,
       0.08f,
       {0.012f, 0.007f},
       {118.0f / 6.0f, 102.0f / 6.0f},
       engine::render::AlphaMode::Blend,
       true,
       false},
      {LiquidKind::Lava,
       0.08f,
       {0.004f, 0.002f},
       {118.0f / 14.0f, 102.0f / 14.0f},
       engine::render::AlphaMode::Opaque,
       true,
       true},
      {LiquidKind::Clouds,
       -2.4f,
       {0.006f, 0.002f},
       {118.0f / 14.0f, 102.0f / 14.0f},
       engine::render::AlphaMode::Blend,
       false,
       true},
  };
  for (const Case& c : cases) {
    // A new world and new stores for each kind, so the count of one below cannot include an
    // earlier plane.
    World world;
    CommandQueue queue;
    Commands commands(world, queue);
    Stores stores;
    spawn_liquid_plane(commands, stores.meshes, stores.materials, stores.images, shape_of(20, 12),
                       PaletteLiquid{engine::render::Color::white(), c.kind});
    // Spawns are only queued until this call; a query before it would find nothing.
    queue.apply(world);
    // Asking for NotShadowCaster as well makes the count of one prove that the sea casts no
    // shadow.
    QueryState<const LiquidSurface&, const Transform&, const engine::render::Mesh3d&,
               const engine::render::MeshMaterial3d&, const engine::render::NotShadowCaster&>
        q(world);
    ASSERT_EQ(q.query(world).count(), 1u);
    for (auto [surface, transform, mesh, material_ref, no_shadow] : q.query(world)) {
      EXPECT_EQ(transform.translation.y, c.height);
      EXPECT_EQ(surface.flow, c.flow);
      const auto& m = *stores.materials.get(std::get<0>(material_ref.material));
      // The matrix is indexed by column: [0][0] and [1][1] hold the scale, [2] the offset that
      // animate_liquid writes.
      EXPECT_NEAR(m.uv_transform[0][0], c.repeat.x, 1e-4f);
      EXPECT_NEAR(m.uv_transform[1][1], c.repeat.y, 1e-4f);
      EXPECT_EQ(m.alpha_mode, c.alpha);
      EXPECT_EQ(m.normal_map_texture.has_value(), c.normal_map);
      EXPECT_EQ(m.base_color_texture.has_value(), c.color_texture);
      const auto bounds = stores.meshes.get(mesh.mesh)->bounds();
      // The sea reaches 39 past the shape on each side: 2 × (20 + 39) = 118 and 2 × (12 + 39) =
      // 102.
      EXPECT_NEAR(bounds.max.x - bounds.min.x, 118.0f, 1e-3f);
      EXPECT_NEAR(bounds.max.z - bounds.min.z, 102.0f, 1e-3f);
      // Normal mapping needs tangents on the mesh.
      EXPECT_FALSE(stores.meshes.get(mesh.mesh)->tangents.empty());
    }
  }
  EXPECT_NEAR(118.0f / 6.0f, 19.67f, 0.01f);
}

TEST(SkyDome, AnUnlitSphereShadedByHeightThatFollowsTheClearColour) {
  App app;
  app.add_plugins(HeadlessPlugins{});
  engine::render::init_render_assets(app);
  app.insert_resource(engine::render::ClearColor{engine::render::Color::srgb(0.2f, 0.4f, 0.6f)});
  app.add_systems(Update, system(update_sky, "update_sky"));
  World& world = app.world();
  {
    CommandQueue queue;
    Commands commands(world, queue);
    spawn_sky_dome(commands, *world.resource_mut<engine::assets::Assets<engine::render::Mesh>>(),
                   *world.resource_mut<engine::assets::Assets<engine::render::StandardMaterial>>());
    // The dome must exist before the first update, or update_sky would have nothing to colour.
    queue.apply(world);
  }
  app.update();
  QueryState<const engine::render::MeshMaterial3d&, const engine::render::Mesh3d&, const SkyDome&,
             const engine::render::NotShadowReceiver&>
      q(world);
  ASSERT_EQ(q.query(world).count(), 1u);
  for (auto [material_ref, mesh, dome, receiver] : q.query(world)) {
    const auto& m = *world.resource<engine::assets::Assets<engine::render::StandardMaterial>>()->get(
        std::get<0>(material_ref.material));
    EXPECT_TRUE(m.unlit);
    // At a radius of 300 the dome lies beyond the themes' fog ends, such as 120 on "desert", so
    // fog would cover it in one flat colour.
    EXPECT_FALSE(m.fog_enabled);
    // The camera is inside the sphere and sees its back faces, which culling could remove.
    EXPECT_EQ(m.cull_mode, engine::render::CullMode::None);
    EXPECT_EQ(m.base_color, engine::render::Color::srgb(0.2f, 0.4f, 0.6f));
    const auto& sphere = *world.resource<engine::assets::Assets<engine::render::Mesh>>()->get(mesh.mesh);
    // One colour per vertex carries the height shading, while the material's base colour carries
    // the sky colour.
    EXPECT_EQ(sphere.colors.size(), sphere.positions.size());
    EXPECT_NEAR(sphere.bounds().max.y, 300.0f, 1e-3f);
  }
  // A new clear colour reaches the dome.
  world.resource_mut<engine::render::ClearColor>()->color = engine::render::Color::black();
  app.update();
  for (auto [material_ref, mesh, dome, receiver] : q.query(world)) {
    const auto& m = *world.resource<engine::assets::Assets<engine::render::StandardMaterial>>()->get(
        std::get<0>(material_ref.material));
    EXPECT_EQ(m.base_color, engine::render::Color::black());
  }
}

TEST(AnimateLiquid, TheOffsetFollowsTheGameClock) {
  // The offset is flow × t plus a sway of 0.01 × (sin 0.3t, cos 0.23t). At t = 0 the cosine is 1,
  // so y starts at 0.01 and not at zero.
  EXPECT_EQ(liquid_offset({0.012f, 0.007f}, 0.0f), glm::vec2(0.0f, 0.01f));
  const glm::vec2 later = liquid_offset({0.012f, 0.007f}, 10.0f);
  EXPECT_NEAR(later.x, 0.12f + 0.01f * std::sin(3.0f), 1e-6f);
  EXPECT_NEAR(later.y, 0.07f + 0.01f * std::cos(2.3f), 1e-6f);

  App app;
  app.add_plugins(HeadlessPlugins{});
  engine::render::init_render_assets(app);
  app.insert_resource(TimeUpdateStrategy::manual_duration(seconds(0.5)));
  app.add_systems(Update, system(animate_liquid, "animate_liquid"));
  World& world = app.world();
  auto& materials = *world.resource_mut<engine::assets::Assets<engine::render::StandardMaterial>>();
  auto handle = materials.add({});
  world.spawn(LiquidSurface{{0.012f, 0.007f}}, engine::render::MeshMaterial3d{handle});
  for (int i = 0; i < 5; ++i) app.update();
  // The time is read back instead of assumed to be 5 × 0.5 s, so the check does not depend on how
  // the first frame is counted.
  const float t = world.resource<Time>()->elapsed_secs();
  EXPECT_GT(t, 0.0f);
  const auto& m = *world.resource<engine::assets::Assets<engine::render::StandardMaterial>>()->get(handle);
  EXPECT_FLOAT_EQ(m.uv_transform[2][0], liquid_offset({0.012f, 0.007f}, t).x);
  // Paused: the sea stands still.
  world.resource_mut<VirtualTime>()->pause();
  // A copy of the number: m refers into the store and would show any later change.
  const float before = m.uv_transform[2][0];
  for (int i = 0; i < 3; ++i) app.update();
  EXPECT_EQ(world.resource<engine::assets::Assets<engine::render::StandardMaterial>>()
                ->get(handle)
                ->uv_transform[2][0],
            before);
}

}  // namespace
}  // namespace kestrune::visuals::environment
