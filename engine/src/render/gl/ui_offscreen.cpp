/*
 * Makes an sRGB texture with a framebuffer of fixed size, clears it, and copies its pixels back to
 * the CPU. The constructor and destructor pair up the GL objects, so a context must be current for
 * both. Drawing happens elsewhere through target(), between clear() and read_pixels().
 */
#include "render/gl/ui_offscreen.hpp"

#include <algorithm>

namespace engine::render::gl {

UiOffscreenTarget::UiOffscreenTarget(std::uint32_t width, std::uint32_t height)
    : width_(width), height_(height) {
  glCreateTextures(GL_TEXTURE_2D, 1, &texture_);
  glTextureStorage2D(texture_, 1, GL_SRGB8_ALPHA8, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
  glCreateFramebuffers(1, &framebuffer_);
  glNamedFramebufferTexture(framebuffer_, GL_COLOR_ATTACHMENT0, texture_, 0);
}

UiOffscreenTarget::~UiOffscreenTarget() {
  glDeleteFramebuffers(1, &framebuffer_);
  glDeleteTextures(1, &texture_);
}

void UiOffscreenTarget::clear(Color color) {
  // Cleared through the sRGB conversion, so the colour is given in linear terms.
  glEnable(GL_FRAMEBUFFER_SRGB);
  const float value[4] = {color.r, color.g, color.b, color.a};
  glClearNamedFramebufferfv(framebuffer_, GL_COLOR, 0, value);
}

std::vector<std::uint8_t> UiOffscreenTarget::read_pixels() const {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width_) * height_ * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
  // Rows must arrive without padding, since the vector has exactly width times height times 4
  // bytes.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, static_cast<GLsizei>(width_), static_cast<GLsizei>(height_), GL_RGBA, GL_UNSIGNED_BYTE,
               pixels.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  // GL's rows run from the bottom.
  const std::size_t row = static_cast<std::size_t>(width_) * 4;
  // Swaps rows from both ends inward; with height 5, rows 0 and 4 and then 1 and 3 trade places,
  // and row 2 stays.
  for (std::uint32_t y = 0; y < height_ / 2; ++y) {
    std::swap_ranges(pixels.begin() + static_cast<std::ptrdiff_t>(y * row),
                     pixels.begin() + static_cast<std::ptrdiff_t>((y + 1) * row),
                     pixels.begin() + static_cast<std::ptrdiff_t>((height_ - 1 - y) * row));
  }
  return pixels;
}

void UiOffscreenTarget::finish() { glFinish(); }

}  // namespace engine::render::gl
