#pragma once
// One window over SDL2, with our own settings type. The window owns SDL's video subsystem.
#include "engine/input/input.hpp"

#include <glm/vec2.hpp>

#include <memory>
#include <optional>
#include <string>

struct SDL_Window;

namespace engine::window {

enum class WindowMode : std::uint8_t {
  Windowed,
  // Borderless full screen on the monitor that holds the window now.
  BorderlessFullscreen,
};

enum class PresentMode : std::uint8_t { AutoVsync, AutoNoVsync };

struct WindowSettings {
  std::string title = "Ostra Vane";
  glm::uvec2 physical_size{1280, 720};
  // Replaces the display's scale factor wherever the scale factor is asked for.
  std::optional<float> scale_factor_override;
  // None lets the system place the window.
  std::optional<glm::ivec2> position;
  bool decorations = true;
  bool focused = true;  // take focus at creation
  bool resizable = true;
  bool visible = true;
  WindowMode mode = WindowMode::Windowed;
  PresentMode present_mode = PresentMode::AutoVsync;
};

// What changed in the window during one poll.
struct WindowChanges {
  bool resized = false;
  bool focus_changed = false;
  bool scale_changed = false;
  bool close_requested = false;
  bool any() const { return resized || focus_changed || scale_changed || close_requested; }
};

class Window {
 public:
  // Creates the window (ready for an OpenGL 4.5 core context). Null with a message on failure.
  static std::unique_ptr<Window> create(const WindowSettings& settings, std::string& error);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Brings the window to `settings`, touching only what differs. The present mode is applied
  // to the current GL context, if any.
  void apply(const WindowSettings& settings);
  const WindowSettings& settings() const { return settings_; }

  // Drawable size in physical pixels; (0, 0) while minimised.
  glm::uvec2 physical_size() const;
  float display_scale_factor() const;
  // The override when set, else the display's.
  float scale_factor() const;
  bool focused() const { return focused_; }
  bool minimized() const { return minimized_; }

  // Drains the event queue: window events update this window, input events `input`.
  WindowChanges poll_events(input::InputState& input);

  SDL_Window* native() const { return window_; }

  // Use create().
  Window() = default;

 private:
  void apply_present_mode();

  SDL_Window* window_ = nullptr;
  WindowSettings settings_;
  bool focused_ = false;
  bool minimized_ = false;
};

}  // namespace engine::window
