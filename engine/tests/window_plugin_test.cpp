/*
 * Builds an App with the window and render plugins on an offscreen window and checks that state
 * passes both ways between the world's resources and the native window. The first update must draw
 * the spawned cube and leave the window's size in PrimaryWindow. A mode then written to
 * PrimaryWindow's settings must reach the SDL window after the second update.
 */
#include "engine/app/headless.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/transform/transform.hpp"
#include "render_fixture.hpp"
#include "window_fixture.hpp"
#include "engine/window/window_plugin.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

using namespace engine;

TEST(WindowPlugin, MirrorsTheWindowAndAppliesWrittenSettings) {
  app::App app;
  window_test::add_offscreen_window(app, {320, 240});
  ASSERT_TRUE(app.world().resource<window::WindowHandle>()) << "no window";
  ASSERT_TRUE(app.world().resource<render::RenderBackend>()->renderer) << "no renderer on the window";
  // A small scene drawn to the window's surface.
  const render::RenderStores assets = *render::find_render_stores(app.world());
  const auto cube = assets.meshes.add(render_test::cube_mesh());
  const auto material = assets.materials.add(render::StandardMaterial{});
  app.world().spawn(render::Mesh3d{cube}, render::MeshMaterial3d{material}, transform::Transform{});
  app.world().spawn(render::Camera3d{}, transform::Transform::from_xyz(0, 1, 4).looking_at(glm::vec3(0)));
  app.world().spawn(render::DirectionalLight{}, transform::Transform{});
  app.world().spawn(render::PointLight{}, transform::Transform::from_xyz(0, 2, 0));
  app.update();
  // One mesh is spawned, so one draw call is expected: the camera and the two lights add none to
  // this count.
  EXPECT_EQ(app.world().resource<render::RenderStats>()->last.draw_calls, 1u);
  const auto* primary = app.world().resource<window::PrimaryWindow>();
  EXPECT_EQ(primary->physical_size, glm::uvec2(320, 240));
  EXPECT_TRUE(app.world().resource<input::InputState>());

  // Only the resource is written here; the next update has to apply it, so the check below asks
  // SDL for the native window's flags.
  app.world().resource_mut<window::PrimaryWindow>()->settings.mode = window::WindowMode::BorderlessFullscreen;
  app.update();
  SDL_Window* native = app.world().resource<window::WindowHandle>()->window->native();
  EXPECT_TRUE(SDL_GetWindowFlags(native) & SDL_WINDOW_FULLSCREEN_DESKTOP);
}
