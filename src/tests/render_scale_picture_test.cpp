#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/interface_surface.hpp"
#include "engine/mesh/shapes.hpp"
#include "engine/render/components.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/ui/ui_plugin.hpp"
#include "render_scale/render_scale.hpp"

namespace kestrune::render_scale {
namespace {

using namespace engine::prelude;
using namespace engine::render;

// The whole scene view drawn offscreen: the main camera into the scene image at half scale, the
// interface camera into an image standing in for the window, with the scene node and a panel on it.
TEST(ScenePicture, TheWindowShowsTheSceneImageBehindTheInterface) {
  App app;
  app.add_plugins(HeadlessPlugins{}, RenderPlugin(RenderPlugin::Surface::Offscreen), engine::ui::UiPlugin{});
  ASSERT_TRUE(app.world().resource<RenderBackend>()->renderer) << "no offscreen GPU context";
  save::GameSettings settings;
  settings.render_scale = 0.5f;
  app.insert_resource(settings);
  engine::window::PrimaryWindow window;
  window.physical_size = {160, 90};
  app.insert_resource(window);
  app.insert_resource(engine::ui::UiTarget{{160, 90}, 1});
  app.world().resource_mut<ClearColor>()->color = Color::black();

  auto stores = *find_render_stores(app.world());
  StandardMaterial red;
  red.base_color = Color::linear(1, 0, 0);
  red.unlit = true;
  app.world().spawn(Mesh3d{stores.meshes.add(engine::mesh::box(glm::vec3(1.0f)))},
                    MeshMaterial3d{stores.materials.add(red)}, Transform::from_xyz(0, 0, 0));
  Camera3d camera;
  camera.tonemapping = Tonemapping::None;
  app.world().spawn(camera, input::MainCamera{}, Transform::from_xyz(0, 0, 4).looking_at(glm::vec3(0)));
  engine::ui::Node panel;
  panel.width = engine::ui::Val::px(40);
  panel.height = engine::ui::Val::px(20);
  app.world().spawn(panel, engine::ui::BackgroundColor{Color::linear(0, 0, 1)});

  app.add_systems(Startup, chain(setup_scene_view, app::attach_interface));
  app.add_systems(Update, update_scene_view);
  app.update();

  // Offscreen there is no window: the interface camera draws into an image of the window's size.
  const Handle<Image> shown = stores.images.add(Image::target(160, 90));
  QueryState<Camera2d&> interface_cameras(app.world());
  for (auto camera2d : interface_cameras.query(app.world())) camera2d->target = shown;
  app.update();
  app.update();

  const SceneImage& scene = *app.world().resource<SceneImage>();
  EXPECT_EQ(glm::uvec2(scene.width, scene.height), glm::uvec2(80, 45));
  auto& renderer = *app.world().resource_mut<RenderBackend>()->renderer;
  const auto scene_pixels = renderer.read_pixels(scene.image);
  const auto window_pixels = renderer.read_pixels(shown);
  ASSERT_EQ(scene_pixels.size(), 80u * 45u * 4u);
  ASSERT_EQ(window_pixels.size(), 160u * 90u * 4u);
  auto at = [](const std::vector<std::uint8_t>& px, std::uint32_t width, std::uint32_t x, std::uint32_t y) {
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
    return glm::ivec3(px[i], px[i + 1], px[i + 2]);
  };
  if (const char* dir = std::getenv("OV_RENDER_TEST_PNG")) {
    write_png((std::filesystem::path(dir) / "scene_view_window.png").string(), 160, 90, window_pixels);
    write_png((std::filesystem::path(dir) / "scene_view_image.png").string(), 80, 45, scene_pixels);
  }
  // The scene image holds the cube and no panel; the window shows the cube stretched, the panel over it.
  EXPECT_EQ(at(scene_pixels, 80, 40, 22), glm::ivec3(255, 0, 0));
  EXPECT_EQ(at(scene_pixels, 5, 5, 5), glm::ivec3(0, 0, 0));
  EXPECT_EQ(at(window_pixels, 160, 80, 45), glm::ivec3(255, 0, 0));
  EXPECT_EQ(at(window_pixels, 160, 10, 10), glm::ivec3(0, 0, 255));
  EXPECT_EQ(at(window_pixels, 160, 150, 80), glm::ivec3(0, 0, 0));
}

}  // namespace
}  // namespace kestrune::render_scale
