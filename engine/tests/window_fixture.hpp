#pragma once
// A real window on SDL's offscreen driver with the renderer on it, for the window tests.
#include <SDL.h>

#include "engine/app/headless.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/window/window_plugin.hpp"

namespace window_test {

// Vsync off, so frames never wait on a display that is not there.
inline void add_offscreen_window(engine::app::App& app, glm::uvec2 size) {
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  engine::window::WindowSettings settings;
  settings.physical_size = size;
  settings.present_mode = engine::window::PresentMode::AutoNoVsync;
  app.add_plugins(engine::app::HeadlessPlugins{}, engine::window::WindowPlugin(settings),
                  engine::render::RenderPlugin());
}

}  // namespace window_test
