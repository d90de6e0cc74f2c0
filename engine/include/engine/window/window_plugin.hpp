#pragma once
// The window and input in the app: PrimaryWindow and InputState resources, refreshed from SDL's
// events in PreUpdate; settings written to PrimaryWindow are applied in Last.
#include "engine/app/app.hpp"
#include "engine/input/input.hpp"
#include "engine/window/window.hpp"

#include <memory>

namespace engine::window {

// Systems write `settings`; the rest mirrors the window and changes only when it does.
struct PrimaryWindow {
  WindowSettings settings;
  glm::uvec2 physical_size{0};  // (0, 0) while minimised
  float scale_factor = 1.0f;    // the override when set
  bool focused = false;

  bool minimized() const { return physical_size.x == 0 || physical_size.y == 0; }
  bool operator==(const PrimaryWindow& o) const {
    return physical_size == o.physical_size && scale_factor == o.scale_factor && focused == o.focused &&
           settings.mode == o.settings.mode && settings.present_mode == o.settings.present_mode &&
           settings.physical_size == o.settings.physical_size && settings.visible == o.settings.visible &&
           settings.title == o.settings.title && settings.decorations == o.settings.decorations &&
           settings.position == o.settings.position &&
           settings.scale_factor_override == o.settings.scale_factor_override;
  }
};

// Owns the SDL window, shared with the renderer's context so that neither outlives the other
// whatever order the resources are dropped in.
struct WindowHandle {
  std::shared_ptr<Window> window;
};

class WindowPlugin final : public app::Plugin {
 public:
  explicit WindowPlugin(WindowSettings settings = {}) : settings_(std::move(settings)) {}
  // Installs run_window_loop as the app's runner. A window that cannot be made is logged and
  // the app closes with an error exit.
  void build(app::App& app) override;

 private:
  WindowSettings settings_;
};

}  // namespace engine::window
