#pragma once
// Internal: an sRGB colour target of its own for drawing the UI offscreen in tests and benchmarks.
#include "render/gl/gl_renderer.hpp"

#include <cstdint>
#include <vector>

namespace engine::render::gl {

class UiOffscreenTarget {
 public:
  UiOffscreenTarget(std::uint32_t width, std::uint32_t height);
  ~UiOffscreenTarget();
  UiOffscreenTarget(const UiOffscreenTarget&) = delete;
  UiOffscreenTarget& operator=(const UiOffscreenTarget&) = delete;

  void clear(Color color);
  OverlayTarget target() const { return {framebuffer_, width_, height_, true}; }
  // RGBA8 sRGB bytes, rows from the top.
  std::vector<std::uint8_t> read_pixels() const;
  // Waits for the GPU, so CPU timings end where the work was handed over.
  static void finish();

 private:
  GLuint framebuffer_ = 0, texture_ = 0;
  std::uint32_t width_, height_;
};

}  // namespace engine::render::gl
