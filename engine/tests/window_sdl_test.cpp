/*
 * Tests Window and the renderer directly, with no App around them. The fixture makes a new 320 by
 * 200 offscreen window without vsync for each test. One test applies changed settings and reads
 * them back from the window and from SDL; the other draws a frame to the window's surface and
 * switches vsync while the GL context lives.
 */
#include "engine/render/renderer.hpp"
#include "engine/window/window.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

using namespace engine;

namespace {

class WindowFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // SDL's offscreen driver gives a real window with a GL context and no display.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    window::WindowSettings s;
    s.title = "test";
    s.physical_size = {320, 200};
    s.present_mode = window::PresentMode::AutoNoVsync;
    std::string error;
    win = window::Window::create(s, error);
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use win
    // without checking it.
    ASSERT_TRUE(win) << error;
  }
  std::unique_ptr<window::Window> win;
};

}  // namespace

TEST_F(WindowFixture, SizeModeAndScaleFactor) {
  EXPECT_EQ(win->physical_size(), glm::uvec2(320, 200));
  EXPECT_FLOAT_EQ(win->scale_factor(), 1.0f);
  window::WindowSettings s = win->settings();
  s.scale_factor_override = 2.0f;
  s.physical_size = {400, 300};
  win->apply(s);
  EXPECT_FLOAT_EQ(win->scale_factor(), 2.0f);
  // The physical size stays as asked, 400 by 300: the scale factor of 2 does not multiply it.
  EXPECT_EQ(win->physical_size(), glm::uvec2(400, 300));
  s.mode = window::WindowMode::BorderlessFullscreen;
  win->apply(s);
  EXPECT_TRUE(SDL_GetWindowFlags(win->native()) & SDL_WINDOW_FULLSCREEN_DESKTOP);
  s.mode = window::WindowMode::Windowed;
  win->apply(s);
  EXPECT_FALSE(SDL_GetWindowFlags(win->native()) & SDL_WINDOW_FULLSCREEN_DESKTOP);
  input::InputState input;
  // Resizing and changing mode may have queued window events, and none of them may count as a
  // request to close.
  EXPECT_FALSE(win->poll_events(input).close_requested);
}

TEST_F(WindowFixture, RendersToTheWindowSurface) {
  std::string error;
  auto context = render::GpuContext::create_for_window(*win, error);
  ASSERT_TRUE(context) << error;
  EXPECT_FALSE(context->offscreen());
  auto renderer = render::Renderer::create(*context, error);
  ASSERT_TRUE(renderer) << error;
  render::RenderAssets assets;
  render::Frame frame;
  frame.camera.clear_color = render::Color::linear(1, 0, 0);
  const render::FrameStats stats = renderer->render(assets, frame);
  EXPECT_GE(stats.cpu_ms, 0.0);
  // Vsync can be switched at run time.
  window::WindowSettings s = win->settings();
  s.present_mode = window::PresentMode::AutoVsync;
  win->apply(s);
  // SDL reports the swap interval of the current GL context, so this check needs the context made
  // above.
  EXPECT_NE(SDL_GL_GetSwapInterval(), 0);
  s.present_mode = window::PresentMode::AutoNoVsync;
  win->apply(s);
  EXPECT_EQ(SDL_GL_GetSwapInterval(), 0);
  context->present();
}
