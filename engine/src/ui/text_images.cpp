/*
 * Turns a run of placed glyphs into one coverage image and keeps it for later frames. A lookup
 * rounds the pens and searches for the same rounded run; on a miss it unites the glyphs' boxes,
 * reserves a place on a shelf and blends the glyphs in from the atlas. Between repacks, entries
 * and rows are only appended, so positions already handed out stay valid. Running out of room is
 * noted and answered at the next begin_frame(), which therefore has to come before the frame's
 * lookups.
 */
#include "ui/text_images.hpp"

#include "engine/hash.hpp"
#include "engine/text/glyph_atlas.hpp"

#include <glm/common.hpp>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>
#include <string_view>
#include <utility>

namespace engine::ui {
namespace {

constexpr int padding = 1;
constexpr int max_height = 4096;
constexpr std::size_t max_entries = 8192;  // empty runs take no room, so they are counted instead
constexpr float max_pen = 1e6f;            // beyond it a pen cannot be rounded to a pixel
std::atomic<std::uint64_t> next_serial{1};

// The view borrows the values' memory. T must have no padding bytes, or equal values could compare
// as different.
template <class T>
std::string_view bytes(std::span<const T> values) {
  return {reinterpret_cast<const char*>(values.data()), values.size_bytes()};
}

}  // namespace

TextImageCache::TextImageCache() : serial_(next_serial++) {
  pixels_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0);
}

// An entry used in the frame just ended survives: when frame_ becomes 10, one last used in 9 stays
// and one from 8 counts as unused. With nothing unused the repack is skipped, as it would have no
// entry to drop.
void TextImageCache::begin_frame() {
  ++frame_;
  if (!out_of_room_) return;
  out_of_room_ = false;
  const bool any_unused =
      std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.last_used + 1 < frame_; });
  if (any_unused) repack();
}

bool TextImageCache::round_pens(std::span<const text::PlacedGlyph> glyphs, glm::vec2 phase,
                                glm::ivec2& first_pen) {
  rounded_.clear();
  first_pen = glm::ivec2(0);
  for (const text::PlacedGlyph& g : glyphs) {
    const glm::vec2 pen = glm::round(g.pen + phase);
    // Written as a negated test so that a NaN pen, for which the comparisons are false, is refused
    // before the conversion to int.
    if (!(std::abs(pen.x) < max_pen && std::abs(pen.y) < max_pen)) return false;
    if (rounded_.empty()) first_pen = glm::ivec2(pen);
    // Pens at 10.4 and 18.7 with a phase of 0.2 round to 11 and 19 and are stored as 0 and 8, so
    // the same run elsewhere gives the same bytes.
    rounded_.push_back({g.glyph, glm::ivec2(pen) - first_pen});
  }
  return true;
}

std::optional<TextImage> TextImageCache::image(text::GlyphAtlas& atlas,
                                               std::span<const text::PlacedGlyph> glyphs, glm::vec2 phase,
                                               std::uint32_t* entry) {
  glm::ivec2 first_pen{0};
  if (!round_pens(glyphs, phase, first_pen)) return std::nullopt;
  const std::span<const RoundedGlyph> run = rounded_;
  const std::uint64_t hash = hash_words(std::hash<std::string_view>{}(bytes(run)), atlas.serial());
  const auto moved = [&](TextImage image) {
    image.offset += first_pen;
    return image;
  };
  const auto [first, last] = index_.equal_range(hash);
  for (auto it = first; it != last; ++it) {
    Entry& e = entries_[it->second];
    // Different runs can share a hash, so the bytes decide; the serial keeps equal glyph numbers
    // from different atlases apart.
    if (e.atlas == atlas.serial() && bytes(std::span<const RoundedGlyph>(e.glyphs)) == bytes(run)) {
      e.last_used = frame_;
      if (entry) *entry = it->second;
      return moved(e.image);
    }
  }
  if (entries_.size() >= max_entries) {
    // Asks the next begin_frame() to drop unused entries; until then new runs are refused while
    // known ones are still found.
    out_of_room_ = true;
    return std::nullopt;
  }
  const std::optional<TextImage> made = make(atlas, run);
  if (!made) return std::nullopt;
  if (entry) *entry = static_cast<std::uint32_t>(entries_.size());
  index_.emplace(hash, static_cast<std::uint32_t>(entries_.size()));
  entries_.push_back({atlas.serial(), {run.begin(), run.end()}, *made, frame_, hash});
  return moved(*made);
}

std::optional<TextImage> TextImageCache::make(text::GlyphAtlas& atlas, std::span<const RoundedGlyph> glyphs) {
  struct Piece {
    text::AtlasGlyph glyph;
    glm::ivec2 at;
  };
  std::vector<Piece> pieces;
  pieces.reserve(glyphs.size());
  glm::ivec2 lo{INT_MAX}, hi{INT_MIN};
  for (const RoundedGlyph& g : glyphs) {
    const text::AtlasGlyph a = atlas.glyph(g.glyph);  // a copy: the next glyph may grow the atlas
    if (a.width == 0) continue;
    const glm::ivec2 at = g.pen + glm::ivec2(static_cast<int>(a.left), -static_cast<int>(a.top));
    lo = glm::min(lo, at);
    hi = glm::max(hi, at + glm::ivec2(a.width, a.height));
    pieces.push_back({a, at});
  }
  // A run of blanks gets a zero-width image, which is cached as an entry but takes no pixels.
  if (pieces.empty()) return TextImage{};
  const glm::ivec2 size = hi - lo;
  int x = 0, y = 0;
  if (!place(size.x, size.y, x, y)) return std::nullopt;

  // Where glyphs overlap, coverage adds up as the blending of one glyph over another would.
  const std::vector<std::uint8_t>& source = atlas.pixels();
  for (const Piece& p : pieces) {
    const glm::ivec2 to = glm::ivec2(x, y) + p.at - lo;
    for (int row = 0; row < p.glyph.height; ++row) {
      const std::uint8_t* from =
          source.data() +
          static_cast<std::size_t>(p.glyph.y + row) * static_cast<std::size_t>(atlas.width()) + p.glyph.x;
      std::uint8_t* out =
          pixels_.data() + static_cast<std::size_t>(to.y + row) * static_cast<std::size_t>(width_) + to.x;
      for (int col = 0; col < p.glyph.width; ++col) {
        const int d = out[col], s = from[col];
        // Coverage 128 over 128 gives 128 + 128 - 64 = 192, and 255 over 255 stays 255, so the
        // result fits a byte.
        out[col] = static_cast<std::uint8_t>(d + s - (d * s + 127) / 255);
      }
    }
  }
  ++generation_;
  return TextImage{static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y),
                   static_cast<std::uint16_t>(size.x), static_cast<std::uint16_t>(size.y), lo};
}

bool TextImageCache::place(int w, int h, int& x, int& y) {
  // An image too large even for an empty sheet leaves out_of_room_ alone, since no repack could
  // make it fit.
  if (w + padding > width_ || h + padding > max_height) return false;
  if (shelf_x_ + w + padding > width_) {
    shelf_y_ += shelf_height_;
    shelf_x_ = 0;
    shelf_height_ = 0;
  }
  while (shelf_y_ + h + padding > height_) {
    if (height_ * 2 > max_height) {
      out_of_room_ = true;
      return false;
    }
    height_ *= 2;
    pixels_.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0);
    ++epoch_;
  }
  // Two images 10 wide on a fresh shelf land at x 1 and 12, which leaves column 11 blank between
  // them.
  x = shelf_x_ + padding;
  y = shelf_y_ + padding;
  shelf_x_ += w + padding;
  shelf_height_ = std::max(shelf_height_, h + padding);
  return true;
}

void TextImageCache::repack() {
  std::erase_if(entries_, [&](const Entry& e) { return e.last_used + 1 < frame_; });
  // Tallest first packs the shelves tightest.
  std::stable_sort(entries_.begin(), entries_.end(),
                   [](const Entry& a, const Entry& b) { return a.image.height > b.image.height; });
  const std::vector<std::uint8_t> old = std::exchange(pixels_, {});
  pixels_.assign(old.size(), 0);
  shelf_x_ = shelf_y_ = shelf_height_ = 0;
  std::vector<Entry> kept;
  kept.reserve(entries_.size());
  index_.clear();
  for (Entry& e : entries_) {
    TextImage& image = e.image;
    if (image.width > 0) {
      int x = 0, y = 0;
      // An entry that finds no room is dropped here, and its image is made afresh when next asked
      // for.
      if (!place(image.width, image.height, x, y)) continue;
      for (int row = 0; row < image.height; ++row) {
        std::memcpy(
            pixels_.data() + static_cast<std::size_t>(y + row) * static_cast<std::size_t>(width_) + x,
            old.data() + static_cast<std::size_t>(image.y + row) * static_cast<std::size_t>(width_) + image.x,
            image.width);
      }
      image.x = static_cast<std::uint16_t>(x);
      image.y = static_cast<std::uint16_t>(y);
    }
    index_.emplace(e.hash, static_cast<std::uint32_t>(kept.size()));
    kept.push_back(std::move(e));
  }
  entries_ = std::move(kept);
  out_of_room_ = false;
  // Entry numbers have changed as well as positions, so numbers kept for touch() expire with the
  // old epoch.
  ++epoch_;
  ++generation_;
}

}  // namespace engine::ui
