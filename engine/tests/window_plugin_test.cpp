#include "engine/app/headless.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/window/window_plugin.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

using namespace engine;

TEST(WindowPlugin, MirrorsTheWindowAndAppliesWrittenSettings) {
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  app::App app;
  window::WindowSettings settings;
  settings.physical_size = {320, 240};
  settings.present_mode = window::PresentMode::AutoNoVsync;
  app.add_plugins(app::HeadlessPlugins{}, window::WindowPlugin(settings), render::RenderPlugin());
  ASSERT_TRUE(app.world().resource<window::WindowHandle>()) << "no window";
  ASSERT_TRUE(app.world().resource<render::RenderBackend>()->renderer) << "no renderer on the window";
  app.update();
  const auto* primary = app.world().resource<window::PrimaryWindow>();
  EXPECT_EQ(primary->physical_size, glm::uvec2(320, 240));
  EXPECT_TRUE(app.world().resource<input::InputState>());

  app.world().resource_mut<window::PrimaryWindow>()->settings.mode = window::WindowMode::BorderlessFullscreen;
  app.update();
  SDL_Window* native = app.world().resource<window::WindowHandle>()->window->native();
  EXPECT_TRUE(SDL_GetWindowFlags(native) & SDL_WINDOW_FULLSCREEN_DESKTOP);
}
