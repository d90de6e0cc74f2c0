/*
 * Shapes a text with HarfBuzz once and then breaks the result into lines as often as needed,
 * without shaping again. The constructor turns the text into glyphs, groups them into segments (a
 * word and the spaces after it) and lists one paragraph per line of the source text. measure and
 * layout both take their lines from break_lines, so for one wrap width they agree on the size.
 * Both are const and read what the constructor stored, so a new text, font or size needs a new
 * object.
 */
#include "engine/text/text_layout.hpp"

#include "text/font_face.hpp"

#include <algorithm>
#include <cmath>

namespace engine::text {
namespace {

constexpr float wrap_tolerance = 0.01f;  // a text measured at its own width must not break

bool is_space(char c) { return c == ' ' || c == '\t'; }

}  // namespace

ShapedText::ShapedText(FontLibrary& fonts, std::string_view text, FontId font, float pixel_size,
                       float line_height)
    : font_(font) {
  const Font& face = fonts.get(font);
  const int key = size_key(pixel_size);
  pixel_size_ = size_from_key(key);
  line_height_ = pixel_size_ * line_height;
  const FontMetrics metrics = face.metrics(key);
  // Centres ascender plus descender in the line, the descender counted as a positive depth: line
  // height 24, ascender 15 and descender 5 leave 2 above and put the baseline at 17.
  baseline_ = (line_height_ - (metrics.ascender + metrics.descender)) * 0.5f + metrics.ascender;
  if (text.empty()) return;

  hb_font_t* shaper = face.shaper(key);
  hb_buffer_t* buffer = hb_buffer_create();
  std::size_t start = 0;
  // The equal case matters for a text ending in a newline: an "a" and a newline reach start 2 at
  // size 2 and still get their empty last paragraph.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

    Paragraph paragraph{static_cast<std::uint32_t>(segments_.size()), 0};
    if (!line.empty()) {
      hb_buffer_clear_contents(buffer);
      // Each line is added on its own, so the clusters HarfBuzz reports are byte offsets into
      // `line`, as the space test below needs.
      hb_buffer_add_utf8(buffer, line.data(), static_cast<int>(line.size()), 0,
                         static_cast<int>(line.size()));
      hb_buffer_guess_segment_properties(buffer);
      hb_shape(shaper, buffer, nullptr, 0);
      unsigned count = 0;
      const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
      const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
      Segment segment{static_cast<std::uint32_t>(glyphs_.size()), 0, 0, 0, 0};
      float paragraph_width = 0;
      for (unsigned i = 0; i < count; ++i) {
        const bool space = infos[i].cluster < line.size() && is_space(line[infos[i].cluster]);
        const float advance = static_cast<float>(positions[i].x_advance) / 64.0f;
        // A word glyph after spaces opens the next segment, which keeps word glyphs ahead of space
        // glyphs within each one; layout walks them in that order.
        if (!space && segment.space_glyphs > 0) {
          segments_.push_back(segment);
          segment = Segment{static_cast<std::uint32_t>(glyphs_.size()), 0, 0, 0, 0};
        }
        glyphs_.push_back({infos[i].codepoint,
                           advance,
                           {static_cast<float>(positions[i].x_offset) / 64.0f,
                            static_cast<float>(-positions[i].y_offset) / 64.0f}});
        if (space) {
          ++segment.space_glyphs;
          segment.space_width += advance;
        } else {
          ++segment.word_glyphs;
          segment.word_width += advance;
        }
        paragraph_width += advance;
      }
      segments_.push_back(segment);
      paragraph.segment_count = static_cast<std::uint32_t>(segments_.size()) - paragraph.first_segment;
      for (std::uint32_t s = paragraph.first_segment; s < segments_.size(); ++s) {
        min_content_width_ = std::max(min_content_width_, segments_[s].word_width);
      }
      // Spaces at the very end of a paragraph never count towards its width.
      max_content_width_ = std::max(max_content_width_, paragraph_width - segments_.back().space_width);
    }
    paragraphs_.push_back(paragraph);
    start = end + 1;
  }
  hb_buffer_destroy(buffer);
}

template <class OnLine>
int ShapedText::break_lines(float wrap_width, OnLine&& on_line) const {
  int lines = 0;
  for (const Paragraph& paragraph : paragraphs_) {
    Line line{paragraph.first_segment, 0, 0};
    float pending_space = 0;
    for (std::uint32_t s = paragraph.first_segment; s < paragraph.first_segment + paragraph.segment_count;
         ++s) {
      const Segment& segment = segments_[s];
      const float candidate = line.width + pending_space + segment.word_width;
      // The first segment stays whatever its width, so an overlong word overflows rather than
      // leaving an empty line before it. With wrap width 100, a word of 60, a space of 5 and a
      // word of 40 make 105 and break before the second word.
      if (line.segment_count > 0 && candidate > wrap_width + wrap_tolerance) {
        on_line(line, lines++);
        line = Line{s, 1, segment.word_width};
      } else {
        ++line.segment_count;
        line.width = candidate;
      }
      pending_space = segment.space_width;
    }
    // Also reached with no segments, which gives a blank paragraph its line of height.
    on_line(line, lines++);
  }
  return lines;
}

glm::vec2 ShapedText::measure(float wrap_width) const {
  // A lone newline has no glyphs but two paragraphs, so it passes this test and measures two lines
  // high.
  if (glyphs_.empty() && paragraphs_.size() <= 1) return {0, 0};
  float width = 0;
  const int lines =
      break_lines(wrap_width, [&](const Line& line, int) { width = std::max(width, line.width); });
  return {width, static_cast<float>(lines) * line_height_};
}

TextLayout ShapedText::layout(float wrap_width, TextAlign align, float box_width) const {
  TextLayout result;
  if (glyphs_.empty() && paragraphs_.size() <= 1) return result;
  std::vector<Line> lines;
  break_lines(wrap_width, [&](const Line& line, int) { lines.push_back(line); });
  float widest = 0;
  for (const Line& line : lines) widest = std::max(widest, line.width);
  // An unbounded box would push centred and right-aligned lines to infinity, so they align within
  // the widest line instead.
  const float box = std::isfinite(box_width) ? box_width : widest;
  result.glyphs.reserve(glyphs_.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Line& line = lines[i];
    float x = 0;
    if (align == TextAlign::Center) x = (box - line.width) * 0.5f;
    if (align == TextAlign::Right) x = box - line.width;
    const float baseline = static_cast<float>(i) * line_height_ + baseline_;
    for (std::uint32_t s = line.first_segment; s < line.first_segment + line.segment_count; ++s) {
      const Segment& segment = segments_[s];
      for (std::uint32_t g = segment.first_glyph; g < segment.first_glyph + segment.word_glyphs; ++g) {
        result.glyphs.push_back({glyphs_[g].glyph, glm::vec2(x, baseline) + glyphs_[g].offset});
        x += glyphs_[g].advance;
      }
      for (std::uint32_t g = 0; g < segment.space_glyphs; ++g) {
        x += glyphs_[segment.first_glyph + segment.word_glyphs + g].advance;
      }
    }
  }
  result.size = {widest, static_cast<float>(lines.size()) * line_height_};
  result.line_count = static_cast<int>(lines.size());
  return result;
}

}  // namespace engine::text
