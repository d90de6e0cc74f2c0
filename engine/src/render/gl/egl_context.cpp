// The offscreen context: EGL on Mesa's surfaceless platform, no display or window needed.
#include "engine/log.hpp"
#include "engine/render/gpu_context.hpp"

#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <fmt/format.h>

namespace engine::render {

namespace {

#ifndef EGL_PLATFORM_SURFACELESS_MESA
// Needed only where the EGL headers do not declare the token; it selects the platform in
// eglGetPlatformDisplayEXT below.
#define EGL_PLATFORM_SURFACELESS_MESA 0x31DD
#endif

// Owns the context but not the display. There is no surface behind it, so present does nothing and
// the size is 0 by 0: whatever is drawn has to go into framebuffer objects.
class EglContext final : public GpuContext {
 public:
  EglContext(EGLDisplay display, EGLContext context) : display_(display), context_(context) {}
  ~EglContext() override {
    // Released first, because EGL defers the destruction of a context for as long as it is current
    // on a thread.
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display_, context_);
    // No eglTerminate: it unloads the driver, whose remaining allocations then show up as
    // leaks from an unknown module; the display is process-wide and cheap to keep.
  }
  void make_current() override { eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_); }
  void present() override {}
  glm::uvec2 surface_size() const override { return {0, 0}; }
  bool set_vsync(bool) override { return false; }
  bool offscreen() const override { return true; }

 private:
  EGLDisplay display_;
  EGLContext context_;
};

}  // namespace

// Returns a context that is already current on the calling thread, or null with the reason in
// `error`.
std::unique_ptr<GpuContext> GpuContext::create_offscreen(std::string& error) {
  EGLDisplay display = EGL_NO_DISPLAY;
  // Asked on EGL_NO_DISPLAY because this is a client extension, which can be queried before any
  // display exists.
  if (epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless")) {
    display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  }
  // Reached when the extension is missing or gave no display.
  if (display == EGL_NO_DISPLAY) display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
  if (display == EGL_NO_DISPLAY) {
    error = "no EGL display (is Mesa installed?)";
    return nullptr;
  }
  EGLint major = 0, minor = 0;
  if (!eglInitialize(display, &major, &minor)) {
    error = fmt::format("eglInitialize failed (0x{:x})", eglGetError());
    return nullptr;
  }
  // Chooses what eglCreateContext makes on this thread; EGL's default is OpenGL ES.
  if (!eglBindAPI(EGL_OPENGL_API)) {
    error = "EGL has no desktop OpenGL";
    eglTerminate(display);
    return nullptr;
  }
  const EGLint config_attribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  // When nothing matches, `count` stays 0 and the context is created without a config, which is
  // enough because no EGL surface is ever made from it.
  eglChooseConfig(display, config_attribs, &config, 1, &count);
  const EGLint context_attribs[] = {EGL_CONTEXT_MAJOR_VERSION,
                                    4,
                                    EGL_CONTEXT_MINOR_VERSION,
                                    5,
                                    EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                    EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                    EGL_NONE};
  EGLContext context =
      eglCreateContext(display, count > 0 ? config : EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, context_attribs);
  if (context == EGL_NO_CONTEXT) {
    error = fmt::format("no OpenGL 4.5 core context on EGL (0x{:x})", eglGetError());
    eglTerminate(display);
    return nullptr;
  }
  // Also has to come before the log line below, as glGetString needs a current context.
  if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
    error = fmt::format("eglMakeCurrent without a surface failed (0x{:x})", eglGetError());
    eglDestroyContext(display, context);
    eglTerminate(display);
    return nullptr;
  }
  log::get("engine::render")
      ->info("offscreen context: {} ({})", reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
             reinterpret_cast<const char*>(glGetString(GL_VERSION)));
  return std::make_unique<EglContext>(display, context);
}

}  // namespace engine::render
