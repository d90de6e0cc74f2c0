#pragma once
// The frame loop of an app with a window; WindowPlugin installs it as the app's runner.
#include "engine/app/app.hpp"

#include <chrono>

namespace engine::window {

// While the window is minimised the app keeps updating (clocks, simulation) at most this often
// and draws nothing.
inline constexpr std::chrono::milliseconds minimized_frame_interval{100};

// Runs frames until an AppExit is written (a close request writes one) and returns it. Each
// frame: PreUpdate pumps the window's events into InputState, the schedules update, the Render
// schedule draws and presents; vsync (PresentMode) paces the loop when it is on.
app::AppExit run_window_loop(app::App& app);

}  // namespace engine::window
