#pragma once
// Internal: each text's glyphs drawn once into an image of its own, packed with the others into one
// coverage image, so a text costs one quad a frame instead of one per glyph (a software driver's
// set-up per quad is most of the UI's CPU time). Kept from frame to frame; an image is made again
// only when the glyphs, the font and size or the way their pens round to pixels change, so a text
// moving across the screen keeps drawing from the few images its positions within a pixel round to.
#include "engine/text/text_layout.hpp"

#include <glm/vec2.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

namespace engine::text {
class GlyphAtlas;
}

namespace engine::ui {

struct TextImage {
  std::uint16_t x = 0, y = 0, width = 0, height = 0;  // in the cache's pixels; width 0: nothing shows
  glm::ivec2 offset{0};  // from the whole pixel the run starts at to the image's top-left corner
};

class TextImageCache {
 public:
  TextImageCache();

  // Starts a frame. When the last frame ran out of room, images it did not use are dropped and the
  // rest packed again: only here, because a frame's quads point at images where they lie.
  void begin_frame();
  // The glyphs of `atlas` with their pens moved by `phase` (the run's position past a whole pixel)
  // and rounded to pixels, as one image, made on first use and shared by every run whose glyphs
  // round to the same pixels relative to each other. Nothing when it does not fit: the caller
  // draws the glyphs one by one.
  // `entry`, when given, receives the image's entry for touch().
  std::optional<TextImage> image(text::GlyphAtlas& atlas, std::span<const text::PlacedGlyph> glyphs,
                                 glm::vec2 phase, std::uint32_t* entry = nullptr);
  // Counts an entry as used this frame, as finding its image again would: for a caller that kept
  // what image() gave. Entries stay where they are while the epoch does.
  void touch(std::uint32_t entry) { entries_[entry].last_used = frame_; }

  int width() const { return width_; }
  int height() const { return height_; }
  const std::vector<std::uint8_t>& pixels() const { return pixels_; }
  // A process-wide unique number, so GPU copies can be keyed by it.
  std::uint64_t serial() const { return serial_; }
  // Grows whenever an image is added; a run that finds its image changes nothing.
  std::uint64_t generation() const { return generation_; }
  // Changes whenever images moved or the pixels grew: a copy must take every row again.
  std::uint64_t epoch() const { return epoch_; }
  // Rows above open_row() never change within an epoch; rows from it to used_rows() take new images.
  int open_row() const { return shelf_y_; }
  int used_rows() const { return shelf_y_ + shelf_height_; }
  std::size_t size() const { return entries_.size(); }

 private:
  // A glyph at its rounded pen, relative to the rounded pen of the run's first glyph.
  struct RoundedGlyph {
    std::uint32_t glyph = 0;
    glm::ivec2 pen{0};
  };
  static_assert(sizeof(RoundedGlyph) == 12, "runs are hashed and compared as bytes");
  struct Entry {
    std::uint64_t atlas = 0;
    std::vector<RoundedGlyph> glyphs;
    TextImage image;  // its offset from the first glyph's rounded pen
    std::uint64_t last_used = 0;
    std::uint64_t hash = 0;
  };
  // Fills rounded_ with the run's glyphs; false when a pen lies beyond rounding to a pixel.
  bool round_pens(std::span<const text::PlacedGlyph> glyphs, glm::vec2 phase, glm::ivec2& first_pen);
  std::optional<TextImage> make(text::GlyphAtlas& atlas, std::span<const RoundedGlyph> glyphs);
  bool place(int w, int h, int& x, int& y);
  void repack();

  std::vector<Entry> entries_;
  std::vector<RoundedGlyph> rounded_;  // the run being looked up, kept to spare an allocation a call
  std::unordered_multimap<std::uint64_t, std::uint32_t> index_;  // key hash to entry
  std::vector<std::uint8_t> pixels_;
  int width_ = 1024;
  int height_ = 128;
  int shelf_x_ = 0, shelf_y_ = 0, shelf_height_ = 0;
  std::uint64_t frame_ = 1;
  bool out_of_room_ = false;
  std::uint64_t generation_ = 1;
  std::uint64_t epoch_ = 1;
  std::uint64_t serial_ = 0;
};

}  // namespace engine::ui
