#pragma once
// A GPU context the renderer draws with: offscreen (EGL, no display) or a window's.
#include <glm/vec2.hpp>

#include <memory>
#include <string>

namespace engine::window {
class Window;
}

namespace engine::render {

class GpuContext {
 public:
  virtual ~GpuContext() = default;
  virtual void make_current() = 0;
  // Shows the surface's back buffer; nothing offscreen.
  virtual void present() = 0;
  // Size of the default surface in physical pixels; (0, 0) offscreen.
  virtual glm::uvec2 surface_size() const = 0;
  // Changes the present mode; false when the surface cannot (offscreen).
  virtual bool set_vsync(bool on) = 0;
  virtual bool offscreen() const = 0;

  // An OpenGL 4.5 core context on EGL's surfaceless platform, made current. Null with a
  // message in `error` when the platform has none.
  static std::unique_ptr<GpuContext> create_offscreen(std::string& error);
  // An OpenGL 4.5 core context on the window, made current, with the window's present mode.
  static std::unique_ptr<GpuContext> create_for_window(window::Window& window, std::string& error);
};

}  // namespace engine::render
