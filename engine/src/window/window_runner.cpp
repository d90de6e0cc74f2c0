#include "engine/window/window_runner.hpp"

#include "engine/window/window_plugin.hpp"

#include <thread>

namespace engine::window {

app::AppExit run_window_loop(app::App& app) {
  for (;;) {
    const auto start = std::chrono::steady_clock::now();
    app.update();
    if (auto exit = app.should_exit()) return *exit;
    // Nothing is presented while minimised, so nothing else would pace the loop.
    const auto* primary = app.world().resource<PrimaryWindow>();
    if (primary && primary->minimized()) std::this_thread::sleep_until(start + minimized_frame_interval);
  }
}

}  // namespace engine::window
