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
    // A fatal failure in SetUp keeps the test body from running, so without a GPU context no test
    // goes on to use a null renderer.
    ASSERT_TRUE(app.world().resource<RenderBackend>()->renderer) << "no offscreen GPU context";
    const RenderStores assets = *find_render_stores(app.world());
    // beside_cube() and middle_row index the pixels by this width of 192 and height of 128; change
    // them together.
    target = assets.images.add(Image::target(192, 128));
    StandardMaterial m;
    m.base_color = Color::linear(6, 6, 6);
    m.unlit = true;
    cube_material = assets.materials.add(m);
    app.world().spawn(Mesh3d{assets.meshes.add(render_test::cube_mesh(0.5f))}, MeshMaterial3d{cube_material},
                      Transform::from_xyz(0, 0, 0));
    app.world().resource_mut<ClearColor>()->color = Color::black();
    Camera3d camera;
    camera.target = target;
    // The local Camera3d hides the member of the same name, hence this->.
    this->camera = app.world().spawn(camera, Transform::from_xyz(0, 0, 6).looking_at(glm::vec3(0)));
  }
  // Luma of a pixel left of the cube.
  int beside_cube() {
    auto& backend = *app.world().resource_mut<RenderBackend>();
    const auto px = backend.renderer->read_pixels(target);
    // Row 64 is the middle of 128 and column 76 lies 20 pixels left of the centre. At four bytes a
    // pixel the offset is (12288 + 76) * 4 = 49456; the green byte after it serves as luma because
    // the scene is grey.
    const std::size_t i = (64 * 192 + 76) * 4;
    return px[i + 1];
  }
  std::size_t post_textures() {
    return app.world().resource_mut<RenderBackend>()->renderer->backend().post().texture_count();
  }
  app::App app;
  Handle<Image> target;
  Handle<StandardMaterial> cube_material;
  ecs::Entity camera;
};

}  // namespace

TEST_F(PostComponentsFixture, EffectComponentsAreAppliedAndRemovedAtRunTime) {
  // Effects are seen by the renderer during update(), so each change to the camera's components is
  // followed by one before pixels or textures are read.
  app.update();
  const int plain = beside_cube();
  EXPECT_EQ(post_textures(), 0u);

  app.world().insert(camera, Bloom{});
  app.update();
  EXPECT_GT(beside_cube(), plain + 10) << "bloom glows beyond the cube";

  app.world().remove<Bloom>(camera);
  app.update();
  // Removal must restore the very same value, so no glow from the previous frame may linger.
  EXPECT_EQ(beside_cube(), plain);
  EXPECT_EQ(post_textures(), 0u);
}

TEST_F(PostComponentsFixture, TemporalResetIsUsedForOneFrame) {
  app.world().insert(camera, TemporalAntiAliasing{true});
  app.update();
  // The update has to write back to the component in the world: the flag asked for a reset, and
  // left set it would ask again in the next frame.
  EXPECT_FALSE(app.world().get<TemporalAntiAliasing>(camera)->reset);
}

TEST_F(PostComponentsFixture, MovedEntitiesBlurUnderMotionBlur) {
  ecs::Entity cube = ecs::Entity::placeholder();
  ecs::QueryState<ecs::Entity, const Mesh3d&> meshes(app.world());
  // SetUp spawns a single entity with a mesh, so the last one found is the cube.
  for (auto [e, mesh] : meshes.query(app.world())) cube = e;
  // Dim enough that a mix with the background shows after tone mapping.
  find_render_stores(app.world())->materials.get_mut(cube_material)->base_color =
      Color::linear(0.6f, 0.6f, 0.6f);
  auto middle_row = [&] {
    auto& backend = *app.world().resource_mut<RenderBackend>();
    const auto px = backend.renderer->read_pixels(target);
    // Copies row 64 as bytes 49152 up to 49920, which is 192 pixels of four bytes, so it can be
    // compared after later updates.
    return std::vector<std::uint8_t>(px.begin() + 64 * 192 * 4, px.begin() + 65 * 192 * 4);
  };
  app.update();
  const auto sharp = middle_row();

  app.world().insert(camera, MotionBlur{});
  // The cube is put aside first and brought back to the origin in the next frame. The blurred
  // picture then shows it where the sharp one did, and differences between the rows come from the
  // blur rather than from a new position.
  app.world().insert(cube, Transform::from_xyz(0.6f, 0, 0));
  app.update();  // the first frame with motion vectors has no previous placement yet
  app.world().insert(cube, Transform::from_xyz(0, 0, 0));
  app.update();
  const auto blurred = middle_row();
  int changed = 0;
  for (std::size_t i = 0; i < sharp.size(); i += 4)
    changed += std::abs(int(sharp[i + 1]) - int(blurred[i + 1])) > 10;
  EXPECT_GE(changed, 3) << "the cube moved by 0.6 this frame";

  app.update();  // it did not move since
  // Motion blur is still on the camera here: with no movement it must give the sharp row back byte
  // for byte.
  EXPECT_EQ(middle_row(), sharp);
}
