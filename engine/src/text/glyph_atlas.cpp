/*
 * Packs rendered glyphs into one growing coverage image and remembers where each went. glyph
 * renders on first request, asks place for a spot and copies the pixels in; later requests are
 * answered from glyphs_.
 */
#include "engine/text/glyph_atlas.hpp"

#include "text/font_face.hpp"

#include <algorithm>
#include <atomic>

namespace engine::text {
namespace {

constexpr int padding = 1;  // keeps linear filtering from bleeding between glyphs
constexpr int max_height = 4096;
std::atomic<std::uint64_t> next_serial{1};

}  // namespace

GlyphAtlas::GlyphAtlas(std::unique_ptr<GlyphRasteriser> rasteriser)
    : rasteriser_(std::move(rasteriser)), serial_(next_serial++) {
  pixels_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0);
}

GlyphAtlas::~GlyphAtlas() = default;

// Fills shelves from left to right and starts a new one below the tallest glyph when a row is
// full. With padding 1, a glyph 10 wide on an empty shelf takes columns 1 to 10 and the next
// starts at 12.
bool GlyphAtlas::place(int w, int h, int& x, int& y) {
  if (w + padding > width_) return false;
  if (shelf_x_ + w + padding > width_) {
    shelf_y_ += shelf_height_;
    shelf_x_ = 0;
    shelf_height_ = 0;
  }
  while (shelf_y_ + h + padding > height_) {
    if (height_ * 2 > max_height) return false;
    height_ *= 2;
    // The width never changes here, so added rows leave existing glyphs at their positions.
    pixels_.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0);
  }
  x = shelf_x_ + padding;
  y = shelf_y_ + padding;
  shelf_x_ += w + padding;
  shelf_height_ = std::max(shelf_height_, h + padding);
  return true;
}

const AtlasGlyph& GlyphAtlas::glyph(std::uint32_t glyph_index) {
  if (auto found = glyphs_.find(glyph_index); found != glyphs_.end()) return found->second;
  AtlasGlyph entry;
  std::vector<std::uint8_t> coverage;
  int w = 0, h = 0;
  int x = 0, y = 0;
  if (rasteriser_->render(glyph_index, coverage, w, h, entry.left, entry.top) && w > 0 && h > 0 &&
      place(w, h, x, y)) {
    for (int row = 0; row < h; ++row) {
      std::copy_n(coverage.begin() + static_cast<std::ptrdiff_t>(row) * w, w,
                  pixels_.begin() + static_cast<std::ptrdiff_t>(y + row) * width_ + x);
    }
    entry.x = static_cast<std::uint16_t>(x);
    entry.y = static_cast<std::uint16_t>(y);
    entry.width = static_cast<std::uint16_t>(w);
    entry.height = static_cast<std::uint16_t>(h);
    ++generation_;
  }
  // Glyphs that are blank, fail to render or find no room are stored too, so they are not tried
  // again.
  return glyphs_.emplace(glyph_index, entry).first->second;
}

}  // namespace engine::text
