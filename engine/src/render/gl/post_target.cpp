/*
 * Holds the GL names of a colour texture, an optional depth texture and the framebuffer that ties
 * them together, where 0 means none. ensure() makes them on demand and keeps them while the
 * request stays the same, bind() directs drawing into them, and release() returns the object to
 * its empty state. Moves hand the names over and leave zeros behind, so the source's release()
 * deletes nothing.
 */
#include "render/gl/post_target.hpp"

#include <utility>

namespace engine::render::gl {

PostTarget::PostTarget(PostTarget&& o) noexcept
    : texture_(std::exchange(o.texture_, 0)),
      depth_(std::exchange(o.depth_, 0)),
      framebuffer_(std::exchange(o.framebuffer_, 0)),
      width_(std::exchange(o.width_, 0)),
      height_(std::exchange(o.height_, 0)),
      format_(std::exchange(o.format_, 0)) {}

PostTarget& PostTarget::operator=(PostTarget&& o) noexcept {
  if (this != &o) {
    // Own objects go first, since overwriting their names would leak them; the self check above
    // keeps a self-move from deleting what it should keep.
    release();
    texture_ = std::exchange(o.texture_, 0);
    depth_ = std::exchange(o.depth_, 0);
    framebuffer_ = std::exchange(o.framebuffer_, 0);
    width_ = std::exchange(o.width_, 0);
    height_ = std::exchange(o.height_, 0);
    format_ = std::exchange(o.format_, 0);
  }
  return *this;
}

bool PostTarget::ensure(std::uint32_t width, std::uint32_t height, GLenum format, bool depth) {
  if (texture_ && width == width_ && height == height_ && format == format_ && (depth_ != 0) == depth) {
    return true;
  }
  // Storage from glTextureStorage2D is immutable, so a new size or format needs new textures.
  release();
  const auto w = static_cast<GLsizei>(width), h = static_cast<GLsizei>(height);
  glCreateTextures(GL_TEXTURE_2D, 1, &texture_);
  glTextureStorage2D(texture_, 1, format, w, h);
  glCreateFramebuffers(1, &framebuffer_);
  glNamedFramebufferTexture(framebuffer_, GL_COLOR_ATTACHMENT0, texture_, 0);
  if (depth) {
    glCreateTextures(GL_TEXTURE_2D, 1, &depth_);
    glTextureStorage2D(depth_, 1, GL_DEPTH_COMPONENT32F, w, h);
    glNamedFramebufferTexture(framebuffer_, GL_DEPTH_ATTACHMENT, depth_, 0);
  }
  width_ = width;
  height_ = height;
  format_ = format;
  return glCheckNamedFramebufferStatus(framebuffer_, GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

void PostTarget::release() {
  if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
  if (texture_) glDeleteTextures(1, &texture_);
  if (depth_) glDeleteTextures(1, &depth_);
  texture_ = depth_ = framebuffer_ = 0;
  width_ = height_ = 0;
  format_ = 0;
}

void PostTarget::bind() const {
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glViewport(0, 0, static_cast<GLsizei>(width_), static_cast<GLsizei>(height_));
}

}  // namespace engine::render::gl
