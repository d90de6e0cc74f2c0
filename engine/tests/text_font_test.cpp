/*
 * Checks how fonts enter a FontLibrary and how an atlas turns their glyphs into pixels. A load
 * yields an id or an error, the id selects the face that ShapedText shapes with, and the glyph
 * index from a layout is what the atlas is asked for. Each test builds its own library, so ids and
 * atlas contents start afresh.
 */
#include "engine/text/font.hpp"

#include "engine/text/glyph_atlas.hpp"
#include "engine/text/text_layout.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace engine::text {
namespace {

TEST(Font, BadFilesReportAndFallBackToTheDefaultFont) {
  FontLibrary fonts;
  ASSERT_EQ(fonts.size(), 1u);  // the built-in font is always there
  const FontLoad missing = fonts.open("/nonexistent/font.ttf");
  EXPECT_FALSE(missing.ok());
  EXPECT_NE(missing.error.find("/nonexistent/font.ttf"), std::string::npos);
  const std::uint8_t junk[] = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_FALSE(fonts.add(junk, "junk").ok());
  EXPECT_FALSE(fonts.add({}, "empty").ok());
  // open and add hand back an error to inspect, while load turns the same failure into the default
  // font's id. None of them may leave an entry behind.
  EXPECT_EQ(fonts.load("/nonexistent/font.ttf"), default_font);
  EXPECT_EQ(fonts.size(), 1u);
  // An unknown id resolves to the default font instead of failing.
  EXPECT_EQ(ShapedText(fonts, "abc", FontId{99}, 16).measure(unbounded),
            ShapedText(fonts, "abc", default_font, 16).measure(unbounded));
}

TEST(Font, FilesLoadUnderNewIds) {
  FontLibrary fonts;
  const FontLoad inter = fonts.open(std::string(OV_SOURCE_DIR) + "/assets/fonts/Inter-Bold.ttf");
  ASSERT_TRUE(inter.ok()) << inter.error;
  EXPECT_EQ(inter.id.index, 1u);
  // Differing widths show that the id selects the loaded face, since a silent fallback would
  // measure the same.
  EXPECT_NE(ShapedText(fonts, "Gold", inter.id, 16).measure(unbounded).x,
            ShapedText(fonts, "Gold", default_font, 16).measure(unbounded).x);
}

TEST(GlyphAtlas, GlyphsRasteriseOnceAndTheAtlasGrowsWhenFull) {
  FontLibrary fonts;
  GlyphAtlas& atlas = fonts.atlas(default_font, 120);
  EXPECT_EQ(&atlas, &fonts.atlas(default_font, 120.1f));  // the same quarter pixel
  const TextLayout layout = ShapedText(fonts, "W", default_font, 120).layout(unbounded, TextAlign::Left);
  const AtlasGlyph w = atlas.glyph(layout.glyphs[0].glyph);
  EXPECT_GT(w.width, 60);
  EXPECT_GT(w.top, 60.0f);
  // An unmoved generation is the sign that the repeated request changed nothing in the atlas.
  const auto generation = atlas.generation();
  atlas.glyph(layout.glyphs[0].glyph);
  EXPECT_EQ(atlas.generation(), generation);
  // Reads pixels and width from the atlas on every call, so the same sum works after it has grown.
  const auto covered = [&](const AtlasGlyph& g) {
    int sum = 0;
    for (int y = g.y; y < g.y + g.height; ++y)
      for (int x = g.x; x < g.x + g.width; ++x)
        sum += atlas.pixels()[static_cast<std::size_t>(y * atlas.width() + x)];
    return sum;
  };
  const int before = covered(w);
  EXPECT_GT(before, 0);
  const int first_height = atlas.height();
  for (std::uint32_t glyph = 1; glyph < 120; ++glyph) atlas.glyph(glyph);
  EXPECT_GT(atlas.height(), first_height);
  // Asks for the glyph again instead of reusing w, so the sum follows the rectangle the atlas
  // reports now.
  EXPECT_EQ(covered(atlas.glyph(layout.glyphs[0].glyph)), before);  // growing keeps what was placed
}

}  // namespace
}  // namespace engine::text
