#pragma once
// A glyph atlas: the rasterised glyphs of one font at one pixel size, packed into one
// single-channel coverage image that grows as glyphs are added.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace engine::text {

// Where a glyph lies in its atlas and how it sits on the pen position, in pixels.
struct AtlasGlyph {
  std::uint16_t x = 0, y = 0, width = 0, height = 0;
  float left = 0;  // from the pen position to the bitmap's left edge
  float top = 0;   // from the baseline up to the bitmap's top edge
};

class GlyphRasteriser;

class GlyphAtlas {
 public:
  explicit GlyphAtlas(std::unique_ptr<GlyphRasteriser> rasteriser);
  ~GlyphAtlas();
  GlyphAtlas(const GlyphAtlas&) = delete;
  GlyphAtlas& operator=(const GlyphAtlas&) = delete;

  // The glyph's place, rasterising it on first use. A glyph that does not fit or fails to
  // render comes back empty (width 0) and draws nothing.
  const AtlasGlyph& glyph(std::uint32_t glyph_index);

  int width() const { return width_; }
  int height() const { return height_; }
  const std::vector<std::uint8_t>& pixels() const { return pixels_; }
  // Grows by one whenever the pixels change, so a GPU copy knows when to upload again.
  std::uint64_t generation() const { return generation_; }
  // A process-wide unique number for this atlas, so GPU copies can be keyed by it.
  std::uint64_t serial() const { return serial_; }

 private:
  bool place(int w, int h, int& x, int& y);

  std::unique_ptr<GlyphRasteriser> rasteriser_;
  std::unordered_map<std::uint32_t, AtlasGlyph> glyphs_;
  std::vector<std::uint8_t> pixels_;
  int width_ = 1024;
  int height_ = 128;
  int shelf_x_ = 0, shelf_y_ = 0, shelf_height_ = 0;
  std::uint64_t generation_ = 1;
  std::uint64_t serial_ = 0;
};

}  // namespace engine::text
