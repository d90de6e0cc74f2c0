#include "engine/app/headless.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/transform/transform.hpp"
#include "engine/ui/painter.hpp"
#include "engine/ui/ui_plugin.hpp"
#include "render_fixture.hpp"

#include <gtest/gtest.h>

#include <functional>

using namespace engine;
using namespace engine::render;
using transform::Transform;
using transform::Visibility;

namespace {

class RenderPluginFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    app.add_plugins(app::HeadlessPlugins{}, RenderPlugin(RenderPlugin::Surface::Offscreen));
    ASSERT_TRUE(app.world().resource<RenderBackend>()->renderer) << "no offscreen GPU context";
    const RenderStores assets = *find_render_stores(app.world());
    target = assets.images.add(Image::target(96, 64));
    cube = assets.meshes.add(render_test::cube_mesh());
    StandardMaterial m;
    m.base_color = Color::linear(1, 0, 0);
    m.unlit = true;
    red = assets.materials.add(m);
    app.world().resource_mut<ClearColor>()->color = Color::black();
    Camera3d camera;
    camera.target = target;
    camera.tonemapping = Tonemapping::None;
    app.world().spawn(camera, Transform::from_xyz(0, 0, 4).looking_at(glm::vec3(0)));
    // Lights, so that unlit drawing is shown to ignore them.
    sun = app.world().spawn(DirectionalLight{}, Transform::from_xyz(0, 0, 0).looking_at(glm::vec3(0, -1, -1)));
    app.world().spawn(PointLight{}, Transform::from_xyz(0, 1, 1));
  }
  glm::ivec4 centre() {
    auto& backend = *app.world().resource_mut<RenderBackend>();
    const auto px = backend.renderer->read_pixels(target);
    const std::size_t i = (32 * 96 + 48) * 4;
    return {px[i], px[i + 1], px[i + 2], px[i + 3]};
  }
  app::App app;
  ecs::Entity sun;
  Handle<Image> target;
  Handle<Mesh> cube;
  Handle<StandardMaterial> red;
};

}  // namespace

TEST_F(RenderPluginFixture, DrawsVisibleMeshEntitiesInstanced) {
  const auto e = app.world().spawn(Mesh3d{cube}, MeshMaterial3d{red}, Transform::from_xyz(0, 0, 0));
  for (int i = 0; i < 9; ++i) {
    app.world().spawn(Mesh3d{cube}, MeshMaterial3d{red}, Transform::from_xyz(-2.0f + 0.5f * i, 1.5f, -3.0f));
  }
  app.update();
  EXPECT_EQ(centre(), glm::ivec4(255, 0, 0, 255));
  EXPECT_EQ(app.world().resource<RenderStats>()->last.draw_calls, 1u)
      << "ten entities, one mesh and material";

  app.world().insert(e, Visibility::hidden);
  app.update();
  EXPECT_EQ(centre(), glm::ivec4(0, 0, 0, 255));
}

// The draw list is made anew from the entities every frame: what changed since the last one is
// drawn as it now is, and the list holds on to no asset of its own.
TEST_F(RenderPluginFixture, EachFrameDrawsTheEntitiesAsTheyAreNow) {
  const RenderStores assets = *find_render_stores(app.world());
  StandardMaterial m;
  m.unlit = true;
  m.base_color = Color::linear(0, 1, 0);
  auto green = assets.materials.add(m);
  const assets::AssetId green_id = green.id();
  Mesh off_centre = render_test::cube_mesh(0.3f);
  for (glm::vec3& p : off_centre.positions) p.x += 1.5f;
  const auto e = app.world().spawn(Mesh3d{cube}, MeshMaterial3d{red}, Transform::from_xyz(0, 0, 0));
  app.update();
  ASSERT_EQ(centre(), glm::ivec4(255, 0, 0, 255));
  struct Step {
    const char* what;
    std::function<void()> change;
    glm::ivec4 centre;
  };
  const Step steps[] = {
      {"a new material", [&] { app.world().insert(e, MeshMaterial3d{green}); }, {0, 255, 0, 255}},
      {"the material changed in its store",
       [&] { assets.materials.get_mut(green)->base_color = Color::linear(0, 0, 1); }, {0, 0, 255, 255}},
      {"a new mesh", [&] { app.world().insert(e, Mesh3d{assets.meshes.add(off_centre)}); }, {0, 0, 0, 255}},
      {"back to the first mesh", [&] { app.world().insert(e, Mesh3d{cube}); }, {0, 0, 255, 255}},
      {"moved away", [&] { app.world().get_mut<Transform>(e)->translation.x = 3.0f; }, {0, 0, 0, 255}},
      {"moved back", [&] { app.world().get_mut<Transform>(e)->translation.x = 0.0f; }, {0, 0, 255, 255}},
      {"despawned", [&] { app.world().despawn(e); }, {0, 0, 0, 255}},
  };
  for (const Step& step : steps) {
    step.change();
    app.update();
    EXPECT_EQ(centre(), step.centre) << step.what;
  }
  green = {};
  app.update();
  app.update();
  EXPECT_FALSE(assets.materials.contains(green_id)) << "its last entity is gone, so is the material";
}

// The interface goes over the last camera of the frame only: with the scene drawn into an image
// and a scene-less camera after it, the image holds no interface.
TEST_F(RenderPluginFixture, InterfaceDrawsOverTheLastCameraOnly) {
  app.add_plugins(ui::UiPlugin{});
  app.insert_resource(ui::UiTarget{{96, 64}, 1});
  ui::Node full;
  full.width = ui::Val::percent(100);
  full.height = ui::Val::percent(100);
  app.world().spawn(full, ui::BackgroundColor{Color::linear(0, 1, 0)});
  app.world().spawn(Mesh3d{cube}, MeshMaterial3d{red}, Transform::from_xyz(0, 0, 0));
  auto& backend = *app.world().resource_mut<RenderBackend>();
  const auto& tree = app.world().resource_mut<ui::UiContext>()->tree();
  const auto id = ui::attach_to_renderer(*backend.renderer, tree, [](const auto&) { return nullptr; });
  ASSERT_NE(id, 0u);

  app.update();
  EXPECT_EQ(centre(), glm::ivec4(0, 255, 0, 255)) << "one camera: the interface over the scene";

  const Handle<Image> window_like = find_render_stores(app.world())->images.add(Image::target(96, 64));
  app.world().spawn(Camera2d{window_like, true, 1});
  app.update();
  EXPECT_EQ(centre(), glm::ivec4(255, 0, 0, 255)) << "the scene image holds only the scene";
  const auto px = app.world().resource_mut<RenderBackend>()->renderer->read_pixels(window_like);
  const std::size_t i = (32 * 96 + 48) * 4;
  EXPECT_EQ(glm::ivec4(px[i], px[i + 1], px[i + 2], px[i + 3]), glm::ivec4(0, 255, 0, 255));
  ui::detach_from_renderer(*app.world().resource_mut<RenderBackend>()->renderer, id);
}

// Without motion effects too, a caster that moves is drawn over the kept depth of the still ones,
// and one that casts from a ShadowTransform is a still caster however its drawn placement moves.
TEST_F(RenderPluginFixture, MovingCastersLeaveTheStillShadowsKept) {
  app.world().get_mut<DirectionalLight>(sun)->shadows_enabled = true;
  const RenderStores assets = *find_render_stores(app.world());
  StandardMaterial grey;
  grey.base_color = Color::srgb(0.7f, 0.7f, 0.7f);
  const auto lit = assets.materials.add(grey);
  app.world().spawn(Mesh3d{assets.meshes.add(render_test::plane_mesh(4))}, MeshMaterial3d{lit},
                    Transform::from_xyz(0, -1, 0));
  const auto mover = app.world().spawn(Mesh3d{cube}, MeshMaterial3d{lit}, Transform::from_xyz(-1, 0, 0));
  const Transform rest = Transform::from_xyz(1, 0, 0);
  const auto swayer =
      app.world().spawn(Mesh3d{cube}, MeshMaterial3d{lit}, rest, ShadowTransform{rest.compute_matrix()});
  const auto last = [&] { return app.world().resource<RenderStats>()->last; };
  for (int i = 0; i < 3; ++i) app.update();  // new casters count as moving in their first frame
  EXPECT_EQ(last().shadow_cascades_drawn, 0u);
  for (int i = 1; i <= 3; ++i) {
    SCOPED_TRACE(i);
    app.world().get_mut<Transform>(mover)->translation.x = -1.0f + 0.1f * static_cast<float>(i);
    app.world().get_mut<Transform>(swayer)->rotation = glm::angleAxis(0.05f * static_cast<float>(i), glm::vec3(0, 0, 1));
    app.update();
    if (i == 1) {
      EXPECT_EQ(last().shadow_cascades_drawn, 1u) << "the mover leaves the still depth once";
      continue;
    }
    EXPECT_EQ(last().shadow_cascades_drawn, 0u) << "the still casters' depth is kept";
    EXPECT_EQ(last().shadow_vertices, 36u) << "only the moving cube is drawn again, over a copy";
  }
  app.update();  // it stopped: a still caster at its new place
  app.update();
  EXPECT_EQ(last().shadow_vertices, 0u);
}

// What a draw's entity carries besides its mesh says how it is drawn in the very frame it is
// carried: each of these components, added and taken away again in any order, and a new entity in
// a despawned one's place, which inherits none of them.
TEST_F(RenderPluginFixture, EachFrameDrawsWithTheComponentsEachEntityHasNow) {
  app.world().get_mut<DirectionalLight>(sun)->shadows_enabled = true;
  app.world().resource_mut<RendererSettings>()->shadow_cache = false;  // every caster drawn every frame
  ecs::World& world = app.world();
  ecs::Entity seen = world.spawn(Mesh3d{cube}, MeshMaterial3d{red}, Transform::from_xyz(0, 0, 0));
  // Beside the view, casting no shadow, so it is told apart by its culling alone.
  const auto beside =
      world.spawn(Mesh3d{cube}, MeshMaterial3d{red}, Transform::from_xyz(8, 0, 0), NotShadowCaster{});
  const auto last = [&] { return app.world().resource<RenderStats>()->last; };
  app.update();
  const std::uint64_t casting = last().shadow_vertices;
  ASSERT_GT(casting, 0u);
  ASSERT_EQ(last().culled, 1u);
  const glm::mat4 far_away = glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, -5000));
  struct Step {
    const char* what;
    std::function<void()> change;
    std::uint32_t culled;
    bool casts;
  };
  const Step steps[] = {
      {"culling turned off", [&] { world.insert(beside, NoFrustumCulling{}); }, 0, true},
      {"no longer a caster", [&] { world.insert(seen, NotShadowCaster{}); }, 0, false},
      {"culled again", [&] { world.remove<NoFrustumCulling>(beside); }, 1, false},
      {"a caster again", [&] { world.remove<NotShadowCaster>(seen); }, 1, true},
      {"casting from far away", [&] { world.insert(seen, ShadowTransform{far_away}); }, 1, false},
      {"casting from its place", [&] { world.remove<ShadowTransform>(seen); }, 1, true},
      {"a receiver no more", [&] { world.insert(seen, NotShadowReceiver{}); }, 1, true},
      {"every mark at once",
       [&] { world.insert_all(seen, NotShadowCaster{}, NoFrustumCulling{}, ShadowTransform{far_away}); }, 1,
       false},
      {"a new entity in its place",
       [&] {
         const std::uint32_t index = seen.index;
         world.despawn(seen);
         seen = world.spawn(Mesh3d{cube}, MeshMaterial3d{red}, Transform::from_xyz(0, 0, 0));
         ASSERT_EQ(seen.index, index) << "the fixture needs the index used again";
       },
       1, true},
  };
  for (const Step& step : steps) {
    step.change();
    app.update();
    EXPECT_EQ(last().culled, step.culled) << step.what;
    EXPECT_EQ(last().shadow_vertices, step.casts ? casting : 0u) << step.what;
  }
}
