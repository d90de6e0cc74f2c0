// Post-processing components on camera entities reach the renderer and change at run time.
#include "engine/app/headless.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/transform/transform.hpp"
#include "render/gl/gl_renderer.hpp"
#include "render/gl/post_chain.hpp"
#include "render_fixture.hpp"

#include <gtest/gtest.h>

using namespace engine;
using namespace engine::render;
using transform::Transform;

namespace {

class PostComponentsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    app.add_plugins(app::HeadlessPlugins{}, RenderPlugin(RenderPlugin::Surface::Offscreen));
    ASSERT_TRUE(app.world().resource<RenderBackend>()->renderer) << "no offscreen GPU context";
    const RenderStores assets = *find_render_stores(app.world());
    target = assets.images.add(Image::target(192, 128));
    StandardMaterial m;
    m.base_color = Color::linear(6, 6, 6);
    m.unlit = true;
    app.world().spawn(Mesh3d{assets.meshes.add(render_test::cube_mesh(0.5f))},
                      MeshMaterial3d{assets.materials.add(m)}, Transform::from_xyz(0, 0, 0));
    app.world().resource_mut<ClearColor>()->color = Color::black();
    Camera3d camera;
    camera.target = target;
    this->camera = app.world().spawn(camera, Transform::from_xyz(0, 0, 6).looking_at(glm::vec3(0)));
  }
  // Luma of a pixel left of the cube.
  int beside_cube() {
    auto& backend = *app.world().resource_mut<RenderBackend>();
    const auto px = backend.renderer->read_pixels(target);
    const std::size_t i = (64 * 192 + 76) * 4;
    return px[i + 1];
  }
  std::size_t post_textures() {
    return app.world().resource_mut<RenderBackend>()->renderer->backend().post().texture_count();
  }
  app::App app;
  Handle<Image> target;
  ecs::Entity camera;
};

}  // namespace

TEST_F(PostComponentsFixture, EffectComponentsAreAppliedAndRemovedAtRunTime) {
  app.update();
  const int plain = beside_cube();
  EXPECT_EQ(post_textures(), 0u);

  app.world().insert(camera, Bloom{});
  app.update();
  EXPECT_GT(beside_cube(), plain + 10) << "bloom glows beyond the cube";

  app.world().remove<Bloom>(camera);
  app.update();
  EXPECT_EQ(beside_cube(), plain);
  EXPECT_EQ(post_textures(), 0u);
}

TEST_F(PostComponentsFixture, TemporalResetIsUsedForOneFrame) {
  app.world().insert(camera, TemporalAntiAliasing{true});
  app.update();
  EXPECT_FALSE(app.world().get<TemporalAntiAliasing>(camera)->reset);
}
