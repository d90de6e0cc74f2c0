/*
 * Runs the App's own loop on an offscreen window and checks what each frame saw against a script
 * fixed by frame number. The play system runs in Update: it first records the frame's state in the
 * Script resource, then changes a setting or pushes an SDL event. When the quit event has ended
 * the loop, the test reads the records back, using the frame number as index. Two further tests
 * cover a run for which no window can be made and a window with no camera.
 */
#include "engine/app/headless.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/time/time.hpp"
#include "engine/transform/transform.hpp"
#include "engine/window/window_plugin.hpp"
#include "engine/window/window_runner.hpp"
#include "render_fixture.hpp"
#include "window_fixture.hpp"

#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

using namespace engine;

namespace {

// What a scripted run saw, frame by frame.
struct Seen {
  std::uint32_t frame = 0;
  std::uint32_t draw_calls = 0;  // of the previous frame
  bool minimized = false;
  int swap_interval = 0;
  std::chrono::nanoseconds delta{0};
};
struct Script {
  std::vector<Seen> seen;
};

// Puts a made-up window event in SDL's queue without touching the native window. SDL copies the
// event, so the local may go out of scope, and the window ID tells which window it is for.
void push_window_event(SDL_Window* window, Uint8 event) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = event;
  e.window.windowID = SDL_GetWindowID(window);
  SDL_PushEvent(&e);
}

// Events pushed in frame N are pumped in frame N+1's PreUpdate.
void play(ecs::Res<app::FrameCount> frames, ecs::Res<render::RenderStats> stats,
          ecs::ResMut<window::PrimaryWindow> primary, ecs::Res<window::WindowHandle> handle,
          ecs::Res<time::RealTime> real, ecs::ResMut<Script> script) {
  const std::uint32_t frame = frames->value;
  // Recorded before the switch acts, so whatever a frame does can show in the next record at the
  // earliest: vsync set in frame 2 is looked for in seen[3].
  script->seen.push_back(
      {frame, stats->last.draw_calls, primary->minimized(), SDL_GL_GetSwapInterval(), real->delta()});
  SDL_Window* native = handle->window->native();
  switch (frame) {
    case 2: primary->settings.present_mode = window::PresentMode::AutoVsync; break;
    case 4: push_window_event(native, SDL_WINDOWEVENT_MINIMIZED); break;
    case 7: push_window_event(native, SDL_WINDOWEVENT_RESTORED); break;
    case 9: {
      SDL_Event quit{};
      quit.type = SDL_QUIT;
      SDL_PushEvent(&quit);
      break;
    }
    default: break;
  }
}

}  // namespace

TEST(WindowRunner, DrawsEachFrameSkipsWhileMinimisedAndReturnsOnClose) {
  app::App app;
  window_test::add_offscreen_window(app, {160, 120});
  ASSERT_TRUE(app.world().resource<render::RenderBackend>()->renderer) << "no renderer on the window";
  const render::RenderStores assets = *render::find_render_stores(app.world());
  app.world().spawn(render::Mesh3d{assets.meshes.add(render_test::cube_mesh())},
                    render::MeshMaterial3d{assets.materials.add(render::StandardMaterial{})},
                    transform::Transform{});
  app.world().spawn(render::Camera3d{}, transform::Transform::from_xyz(0, 1, 4).looking_at(glm::vec3(0)));
  app.init_resource<Script>();
  app.add_systems(app::Update, &play);

  const app::AppExit exit = app.run();
  EXPECT_TRUE(exit.is_success());
  const auto& seen = app.world().resource<Script>()->seen;
  // Frames 0 to 10 make 11 records: the quit is pumped in frame 10, whose Update still runs.
  ASSERT_EQ(seen.size(), 11u) << "the quit pushed in frame 9 ends the loop after frame 10";
  EXPECT_EQ(seen[1].draw_calls, 1u);
  EXPECT_EQ(seen[1].swap_interval, 0) << "no vsync at first";
  EXPECT_NE(seen[3].swap_interval, 0) << "vsync switched on at run time";
  // The minimise event pushed in frame 4 is pumped in frame 5, and the restore pushed in frame 7
  // only in frame 8, so frames 5, 6 and 7 see a minimised window.
  for (std::uint32_t f = 5; f <= 7; ++f) {
    SCOPED_TRACE(f);
    EXPECT_TRUE(seen[f].minimized);
    if (f == 5) continue;  // its draw calls and delta are of the frame before
    EXPECT_EQ(seen[f].draw_calls, 0u) << "nothing drawn while minimised";
    EXPECT_GE(seen[f].delta, window::minimized_frame_interval / 2) << "updates slow down";
  }
  EXPECT_FALSE(seen[8].minimized);
  // Frame 9 is the first that can show this, since seen[8] holds the draw calls of frame 7, which
  // was still minimised.
  EXPECT_EQ(seen[9].draw_calls, 1u) << "drawing resumes once restored";
}

TEST(WindowRunner, ReturnsAnErrorWhenNoWindowCanBeMade) {
  // The hint holds for the whole process, so a test that needs a window has to set the driver
  // again, as add_offscreen_window does.
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "no-such-video-driver");
  app::App app;
  app.add_plugins(app::HeadlessPlugins{}, window::WindowPlugin{});
  EXPECT_FALSE(app.run().is_success());
}

TEST(WindowRunner, AWindowWithoutCameraShowsTheClearColour) {
  app::App app;
  window_test::add_offscreen_window(app, {64, 48});
  ASSERT_TRUE(app.world().resource<render::RenderBackend>()->renderer) << "no renderer on the window";
  app.insert_resource(render::ClearColor{render::Color::linear(0, 0, 1)});
  app.update();
  std::uint8_t pixel[4] = {};
  // Reads the one pixel at the middle of the 64 by 48 window.
  glReadPixels(32, 24, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  // Tone mapped, so not pure blue, but blue and drawn.
  EXPECT_GT(pixel[2], 150);
  EXPECT_LT(pixel[0], pixel[2] / 2);
  EXPECT_LT(pixel[1], pixel[2] / 2);
  EXPECT_EQ(pixel[3], 255);
}
