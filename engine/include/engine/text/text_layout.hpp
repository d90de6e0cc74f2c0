#pragma once
// Text layout: a string shaped once with HarfBuzz, then broken into lines at "\n" and at word
// boundaries for any width, aligned per line and measured for the UI layout.
#include "engine/text/font.hpp"

#include <glm/vec2.hpp>

#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

namespace engine::text {

enum class TextAlign : std::uint8_t { Left, Center, Right };

inline constexpr float unbounded = std::numeric_limits<float>::infinity();

// A glyph placed on its baseline, relative to the top-left corner of the text's box, in pixels.
struct PlacedGlyph {
  std::uint32_t glyph = 0;
  glm::vec2 pen{0};
};

struct TextLayout {
  std::vector<PlacedGlyph> glyphs;
  glm::vec2 size{0};  // the lines' extent: the widest line by the sum of the line heights
  int line_count = 0;
};

// A string shaped in one font at one pixel size. Shaping happens once here; breaking into
// lines and measuring are cheap and may be repeated for every width the layout asks about.
class ShapedText {
 public:
  ShapedText() = default;
  // line_height is a factor of the pixel size.
  ShapedText(FontLibrary& fonts, std::string_view text, FontId font, float pixel_size,
             float line_height = 1.2f);

  // The size of the text broken at wrap_width (unbounded: only at "\n").
  glm::vec2 measure(float wrap_width) const;
  // The glyphs broken at wrap_width and aligned per line inside a box of box_width
  // (unbounded: inside the widest line).
  TextLayout layout(float wrap_width, TextAlign align, float box_width = unbounded) const;

  float min_content_width() const { return min_content_width_; }  // the widest word
  float max_content_width() const { return max_content_width_; }  // the widest unbroken paragraph
  FontId font() const { return font_; }
  float pixel_size() const { return pixel_size_; }
  float line_height() const { return line_height_; }

 private:
  struct Glyph {
    std::uint32_t glyph;
    float advance;
    glm::vec2 offset;
  };
  // A word and the spaces after it: the line may break after the spaces.
  struct Segment {
    std::uint32_t first_glyph;
    std::uint32_t word_glyphs;   // glyphs of the word itself
    std::uint32_t space_glyphs;  // then the spaces after it
    float word_width;
    float space_width;
  };
  struct Paragraph {
    std::uint32_t first_segment;
    std::uint32_t segment_count;
  };
  struct Line {
    std::uint32_t first_segment;
    std::uint32_t segment_count;
    float width;
  };
  template <class OnLine>
  int break_lines(float wrap_width, OnLine&& on_line) const;

  std::vector<Glyph> glyphs_;
  std::vector<Segment> segments_;
  std::vector<Paragraph> paragraphs_;
  FontId font_;
  float pixel_size_ = 0;
  float line_height_ = 0;  // in pixels
  float baseline_ = 0;     // from a line's top to its baseline
  float min_content_width_ = 0;
  float max_content_width_ = 0;
};

}  // namespace engine::text
