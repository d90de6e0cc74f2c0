/*
 * Checks the path from a string to placed lines: shaping fixes the glyphs and their widths, then
 * measure and layout break them at a given width. Expected widths are themselves measured from
 * shorter strings, so the tests hold no font-specific numbers. Heights are exact, because a line
 * is 1.2 times the pixel size, or 24 px at the fixture's default of 20.
 */
#include "engine/text/text_layout.hpp"

#include "engine/text/glyph_atlas.hpp"

#include <gtest/gtest.h>

#include <string>

namespace engine::text {
namespace {

class TextLayoutTest : public ::testing::Test {
 protected:
  ShapedText shape(std::string_view s, float px = 20, FontId font = default_font) {
    return ShapedText(fonts, s, font, px);
  }
  // GoogleTest builds the fixture anew for each test, so a font opened here by one test is unknown
  // to the others.
  FontLibrary fonts;
};

TEST_F(TextLayoutTest, EmptyTextHasNoSizeAndLinesStackByLineHeight) {
  EXPECT_EQ(shape("").measure(unbounded), glm::vec2(0, 0));
  const glm::vec2 one = shape("Wave").measure(unbounded);
  EXPECT_GT(one.x, 20.0f);
  EXPECT_FLOAT_EQ(one.y, 24.0f);  // 1.2 x 20 px
  EXPECT_FLOAT_EQ(shape("Wave\nWave").measure(unbounded).y, 48.0f);
  EXPECT_FLOAT_EQ(shape("Wave\n").measure(unbounded).y, 48.0f);  // a trailing break makes an empty line
  // The carriage return must not add to the width of the line it ends.
  EXPECT_FLOAT_EQ(shape("Wave\r\nWave").measure(unbounded).x, one.x);
}

TEST_F(TextLayoutTest, WordsWrapAtTheWidthAndNeverInsideAWord) {
  const float aaa = shape("aaa").measure(unbounded).x;
  const ShapedText text = shape("aaa aaa aaa");
  const float two_words = shape("aaa aaa").measure(unbounded).x;
  struct Case {
    float width;
    int lines;
    float measured_width;
  };
  // A limit one pixel short of two words pushes the second word down, and the third cannot join it
  // either: three lines, 72 px high, as wide as one word.
  const Case cases[] = {
      {text.max_content_width(), 1, text.max_content_width()},  // its own width keeps one line
      {two_words, 2, two_words},
      {two_words - 1, 3, aaa},
      {text.min_content_width(), 3, aaa},
      {1, 3, aaa},  // narrower than a word: one word a line, overflowing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    const glm::vec2 size = text.measure(c.width);
    EXPECT_FLOAT_EQ(size.y, 24.0f * static_cast<float>(c.lines));
    // The measured width is that of the widest line, not the limit passed in, so a limit of 1
    // still reports the full word.
    EXPECT_NEAR(size.x, c.measured_width, 0.01f);
    EXPECT_EQ(text.layout(c.width, TextAlign::Left).line_count, c.lines);
  }
  EXPECT_NEAR(text.min_content_width(), aaa, 0.01f);
}

TEST_F(TextLayoutTest, SpacesAtALineEndDoNotCount) {
  // Only trailing spaces are dropped; leading ones push the word to the right and stay in the
  // width.
  EXPECT_FLOAT_EQ(shape("Gold   ").measure(unbounded).x, shape("Gold").measure(unbounded).x);
  EXPECT_GT(shape("   Gold").measure(unbounded).x, shape("Gold").measure(unbounded).x);
}

TEST_F(TextLayoutTest, LinesAlignInsideTheBox) {
  const ShapedText text = shape("ab\nabcdef");
  const float narrow = shape("ab").measure(unbounded).x;
  const float wide = text.max_content_width();
  struct Case {
    TextAlign align;
    float box;
    float first_line_x;
    float second_line_x;
  };
  // Without a box the widest line serves as one, so the second line stays at 0. With a box of 300
  // both lines shift.
  const Case cases[] = {
      {TextAlign::Left, unbounded, 0, 0},
      {TextAlign::Center, unbounded, (wide - narrow) / 2, 0},
      {TextAlign::Right, unbounded, wide - narrow, 0},
      {TextAlign::Center, 300, (300 - narrow) / 2, (300 - wide) / 2},
      {TextAlign::Right, 300, 300 - narrow, 300 - wide},
  };
  for (const Case& c : cases) {
    // Wrapping width and alignment box are separate arguments: unbounded wrapping leaves the
    // newline as the only break, whatever the box.
    const TextLayout layout = text.layout(unbounded, c.align, c.box);
    // Two glyphs and six, none for the newline, so index 2 is the first glyph of the second line.
    // The checks below rely on that.
    ASSERT_EQ(layout.glyphs.size(), 8u);
    EXPECT_NEAR(layout.glyphs[0].pen.x, c.first_line_x, 0.01f);
    EXPECT_NEAR(layout.glyphs[2].pen.x, c.second_line_x, 0.01f);
    EXPECT_GT(layout.glyphs[2].pen.y, layout.glyphs[0].pen.y + 20);  // the next baseline, one line down
  }
}

TEST_F(TextLayoutTest, TheGameFontsHaveTheGlyphsOfItsTexts) {
  const std::string root = OV_SOURCE_DIR;
  for (const char* file : {"Cinzel-Bold.ttf", "Cinzel-Black.ttf", "Inter-Medium.ttf", "Inter-Bold.ttf"}) {
    SCOPED_TRACE(file);
    const FontLoad font = fonts.open(root + "/assets/fonts/" + file);
    ASSERT_TRUE(font.ok()) << font.error;
    for (const char* s : {"·", "—", "…", "‹", "›", "%", "+"}) {
      const TextLayout layout = shape(s, 16, font.id).layout(unbounded, TextAlign::Left);
      // Several of these characters take more than one byte in UTF-8, so a single glyph also shows
      // that the bytes were decoded together.
      ASSERT_EQ(layout.glyphs.size(), 1u) << s;
      EXPECT_NE(layout.glyphs[0].glyph, 0u) << s;  // not the missing-glyph box
    }
  }
}

TEST_F(TextLayoutTest, SizesAreKeptInQuarterPixels) {
  // 13.3 x 4 = 53.2 rounds to 53 quarters, which is 13.25; 13.26 x 4 = 53.04 lands on the same 53.
  EXPECT_FLOAT_EQ(shape("a", 13.3f).pixel_size(), 13.25f);
  EXPECT_EQ(shape("a", 13.3f).measure(unbounded), shape("a", 13.26f).measure(unbounded));
}

}  // namespace
}  // namespace engine::text
