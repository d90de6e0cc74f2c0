// The window's context: SDL2 creates it on the window, the renderer draws to its back buffer.
#include "engine/log.hpp"
#include "engine/render/gpu_context.hpp"
#include "engine/window/window.hpp"

#include <SDL.h>

namespace engine::render {

namespace {

// Owns the GL context and deletes it, but only borrows the window, which must outlive this object
// because present() and surface_size() use it.
class SdlGlContext final : public GpuContext {
 public:
  SdlGlContext(SDL_Window* window, SDL_GLContext context) : window_(window), context_(context) {}
  ~SdlGlContext() override { SDL_GL_DeleteContext(context_); }
  void make_current() override {
    if (SDL_GL_GetCurrentContext() != context_) SDL_GL_MakeCurrent(window_, context_);
  }
  void present() override { SDL_GL_SwapWindow(window_); }
  glm::uvec2 surface_size() const override {
    // A minimized window reports zero by zero, whatever its drawable size says.
    if (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) return {0, 0};
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return {static_cast<unsigned>(std::max(w, 0)), static_cast<unsigned>(std::max(h, 0))};
  }
  bool set_vsync(bool on) override {
    // Interval -1 asks for adaptive sync, which swaps a late frame at once instead of waiting for
    // the next refresh; where the driver refuses it, plain sync with 1 is tried.
    if (on) return SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
    return SDL_GL_SetSwapInterval(0) == 0;
  }
  bool offscreen() const override { return false; }

 private:
  SDL_Window* window_;
  SDL_GLContext context_;
};

}  // namespace

std::unique_ptr<GpuContext> GpuContext::create_for_window(window::Window& window, std::string& error) {
  SDL_GLContext context = SDL_GL_CreateContext(window.native());
  if (!context) {
    error = std::string("no OpenGL 4.5 core context for the window: ") + SDL_GetError();
    return nullptr;
  }
  // The swap interval belongs to the current context, so this must come before set_vsync() below.
  SDL_GL_MakeCurrent(window.native(), context);
  auto gpu = std::make_unique<SdlGlContext>(window.native(), context);
  gpu->set_vsync(window.settings().present_mode == window::PresentMode::AutoVsync);
  return gpu;
}

}  // namespace engine::render
