#pragma once
// A texture that post-processing draws into, with its framebuffer. Move-only; freed on drop.
#include <epoxy/gl.h>

#include <cstdint>

namespace engine::render::gl {

class PostTarget {
 public:
  PostTarget() = default;
  PostTarget(PostTarget&& o) noexcept;
  PostTarget& operator=(PostTarget&& o) noexcept;
  PostTarget(const PostTarget&) = delete;
  PostTarget& operator=(const PostTarget&) = delete;
  ~PostTarget() { release(); }

  // (Re)creates the texture when its size or format differs. `depth` adds a depth attachment.
  // False when the framebuffer is incomplete.
  bool ensure(std::uint32_t width, std::uint32_t height, GLenum format, bool depth = false);
  void release();
  // Binds the framebuffer and sets the viewport to the whole texture.
  void bind() const;

  GLuint texture() const { return texture_; }
  GLuint depth() const { return depth_; }
  GLuint framebuffer() const { return framebuffer_; }
  std::uint32_t width() const { return width_; }
  std::uint32_t height() const { return height_; }
  bool allocated() const { return texture_ != 0; }

 private:
  GLuint texture_ = 0, depth_ = 0, framebuffer_ = 0;
  std::uint32_t width_ = 0, height_ = 0;
  GLenum format_ = 0;
};

}  // namespace engine::render::gl
