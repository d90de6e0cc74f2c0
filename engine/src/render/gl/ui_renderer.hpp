#pragma once
// Internal: draws a UI draw list with OpenGL, batch by batch, uploading glyph atlases, images and
// gradient ramps as they change. Needs a current OpenGL 4.5 context for its whole life.
#include "render/gl/gl_renderer.hpp"
#include "render/gl/gl_resources.hpp"
#include "render/gl/shader.hpp"
#include "ui/draw_list.hpp"

#include <memory>
#include <string>
#include <unordered_map>

namespace engine::render::gl {

class UiRenderer {
 public:
  // Null with a message when the shader does not build.
  static std::unique_ptr<UiRenderer> create(std::string& error);
  ~UiRenderer();

  // Draws over what the target holds. Render-target images come from `renderer` when given.
  void draw(const ui::UiDrawList& list, const OverlayTarget& target, const GlRenderer* renderer = nullptr);
  std::uint32_t draw_calls() const { return draw_calls_; }

  UiRenderer() = default;

 private:
  struct AtlasTexture {
    GLuint texture = 0;
    int width = 0, height = 0;
    std::uint64_t generation = 0;
    std::uint64_t epoch = 0;  // text images: the layout the copy holds
    int open_row = 0;         // text images: rows from here may have changed since the copy
  };
  GLuint texture_for(const ui::UiTexture& texture, const GlRenderer* renderer);
  GLuint text_images_for(const ui::TextImageCache& cache);
  void upload_ramps(const ui::UiDrawList& list);

  Program program_;
  GLuint vao_ = 0;
  Buffer instances_;
  GLuint sampler_ = 0;
  GLuint ramp_texture_ = 0;
  int ramp_rows_ = 0;      // rows the texture holds
  int uploaded_rows_ = 0;  // rows of the cache already in it
  std::uint64_t ramp_epoch_ = 0;
  GpuTexture white_;
  std::unordered_map<std::uint64_t, AtlasTexture> atlases_;
  std::unordered_map<std::uint64_t, AtlasTexture> text_images_;
  struct ImageTexture {
    GpuTexture gpu;
    const Image* source = nullptr;
    std::uint32_t width = 0, height = 0;
  };
  std::unordered_map<assets::AssetId, ImageTexture> images_;
  GLint target_location_ = -1, ramp_rows_location_ = -1, encode_location_ = -1, first_location_ = -1;
  std::uint32_t draw_calls_ = 0;
};

}  // namespace engine::render::gl
