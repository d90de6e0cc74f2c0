/*
 * Wraps one SDL window made for OpenGL. Window::create opens it from the settings, apply later
 * carries over just the settings that differ, and poll_events turns SDL's queue into input state
 * and a summary of window changes. SDL measures windows in screen units while the settings and
 * physical_size use pixels, so display_scale_factor converts between them. The stored settings,
 * focus and minimised flags are the state these methods share.
 */
#include "engine/window/window.hpp"

#include "engine/log.hpp"
#include "input/sdl_input.hpp"

#include <SDL.h>

namespace engine::window {

namespace {

std::shared_ptr<spdlog::logger> logger() { return log::get("engine::window"); }

}  // namespace

// Returns null with the reason in error on failure. On success the Window owns both the native
// window and one use of the SDL subsystems, which its destructor gives back.
std::unique_ptr<Window> Window::create(const WindowSettings& settings, std::string& error) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error = std::string("SDL video: ") + SDL_GetError();
    return nullptr;
  }
  // SDL reads these attributes when it creates the window, so they must be set before that. They
  // ask for an OpenGL 4.5 core context.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);  // the renderer draws into its own targets

  // High DPI lets the drawable have more pixels than the window has screen units.
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (!settings.decorations) flags |= SDL_WINDOW_BORDERLESS;
  if (settings.resizable) flags |= SDL_WINDOW_RESIZABLE;
  flags |= settings.visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
  if (settings.mode == WindowMode::BorderlessFullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  // The hint has to be in place before creation, because a visible window is shown right there.
  if (!settings.focused) SDL_SetHint(SDL_HINT_WINDOW_NO_ACTIVATION_WHEN_SHOWN, "1");
  const int x = settings.position ? settings.position->x : static_cast<int>(SDL_WINDOWPOS_UNDEFINED);
  const int y = settings.position ? settings.position->y : static_cast<int>(SDL_WINDOWPOS_UNDEFINED);
  SDL_Window* native =
      SDL_CreateWindow(settings.title.c_str(), x, y, static_cast<int>(settings.physical_size.x),
                       static_cast<int>(settings.physical_size.y), flags);
  if (!native) {
    error = std::string("SDL window: ") + SDL_GetError();
    // No Window exists yet to do this in its destructor, so the subsystems are given back by hand.
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return nullptr;
  }
  auto window = std::make_unique<Window>();
  window->window_ = native;
  window->settings_ = settings;
  // Focus events report changes only, so the starting state is read from the window itself.
  window->focused_ = (SDL_GetWindowFlags(native) & SDL_WINDOW_INPUT_FOCUS) != 0;
  return window;
}

Window::~Window() {
  if (window_) {
    // The native window must go before the video subsystem it belongs to.
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }
}

void Window::apply_present_mode() {
  // The swap interval belongs to the current OpenGL context, so without one there is nothing to
  // set.
  if (!SDL_GL_GetCurrentContext()) return;
  if (settings_.present_mode == PresentMode::AutoVsync) {
    // Adaptive vsync where the driver has it, else plain vsync.
    if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
  } else {
    SDL_GL_SetSwapInterval(0);
  }
}

// Compares the new settings with the old ones and calls SDL for the differences. The new ones are
// stored first because apply_present_mode reads them from settings_.
void Window::apply(const WindowSettings& s) {
  const WindowSettings old = settings_;
  settings_ = s;
  if (s.title != old.title) SDL_SetWindowTitle(window_, s.title.c_str());
  if (s.decorations != old.decorations) SDL_SetWindowBordered(window_, s.decorations ? SDL_TRUE : SDL_FALSE);
  if (s.resizable != old.resizable) SDL_SetWindowResizable(window_, s.resizable ? SDL_TRUE : SDL_FALSE);
  if (s.mode != old.mode) {
    if (SDL_SetWindowFullscreen(
            window_, s.mode == WindowMode::BorderlessFullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
      logger()->warn("window mode not changed: {}", SDL_GetError());
      // Keeping the old mode on failure means the next apply with the same request sees a
      // difference and tries again.
      settings_.mode = old.mode;
    }
  }
  // SDL takes screen units: 2560 pixels at a ratio of 2 become 1280. In fullscreen a new size is
  // stored but not applied.
  if (s.mode == WindowMode::Windowed && s.physical_size != old.physical_size) {
    const float ratio = display_scale_factor();
    SDL_SetWindowSize(window_, static_cast<int>(static_cast<float>(s.physical_size.x) / ratio),
                      static_cast<int>(static_cast<float>(s.physical_size.y) / ratio));
  }
  // Clearing the position leaves the window where it is.
  if (s.position != old.position && s.position) SDL_SetWindowPosition(window_, s.position->x, s.position->y);
  if (s.visible != old.visible) {
    if (s.visible)
      SDL_ShowWindow(window_);
    else
      SDL_HideWindow(window_);
  }
  if (s.present_mode != old.present_mode) apply_present_mode();
}

// A minimised window reports 0 by 0. If SDL gives no drawable size, the window size stands in for
// it.
glm::uvec2 Window::physical_size() const {
  if (minimized_) return {0, 0};
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  if (w <= 0 || h <= 0) SDL_GetWindowSize(window_, &w, &h);
  return {static_cast<unsigned>(std::max(w, 0)), static_cast<unsigned>(std::max(h, 0))};
}

float Window::display_scale_factor() const {
  int lw = 0, lh = 0, pw = 0, ph = 0;
  SDL_GetWindowSize(window_, &lw, &lh);
  SDL_GL_GetDrawableSize(window_, &pw, &ph);
  // Pixels per screen unit by width: 2560 over 1280 gives 2. A zero width falls back to 1.
  return lw > 0 && pw > 0 ? static_cast<float>(pw) / static_cast<float>(lw) : 1.0f;
}

float Window::scale_factor() const {
  return settings_.scale_factor_override.value_or(display_scale_factor());
}

// Drains the SDL queue. A quit or close is only reported, leaving the caller to decide, and the
// ratio is read once for the whole batch.
WindowChanges Window::poll_events(input::InputState& input) {
  WindowChanges changes;
  const float ratio = display_scale_factor();
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (e.type == SDL_QUIT) {
      changes.close_requested = true;
      continue;
    }
    if (e.type == SDL_WINDOWEVENT && e.window.windowID == SDL_GetWindowID(window_)) {
      switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          // Flagged only if the state really flips. Focus lost and regained within one poll still
          // counts as a change.
          changes.focus_changed |= !focused_;
          focused_ = true;
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          changes.focus_changed |= focused_;
          focused_ = false;
          // Keys held while focus leaves never see their release.
          input.keys.reset_all();
          input.mouse_buttons.reset_all();
          break;
        case SDL_WINDOWEVENT_MINIMIZED:
          minimized_ = true;
          changes.resized = true;
          break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
          minimized_ = false;
          changes.resized = true;
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED: changes.resized = true; break;
        case SDL_WINDOWEVENT_DISPLAY_CHANGED: changes.scale_changed = true; break;
        // With no position, picking stops treating the last point as hovered.
        case SDL_WINDOWEVENT_LEAVE: input.cursor_position.reset(); break;
        case SDL_WINDOWEVENT_CLOSE: changes.close_requested = true; break;
        default: break;
      }
      continue;
    }
    input::apply_sdl_event(e, input, ratio);
  }
  return changes;
}

}  // namespace engine::window
