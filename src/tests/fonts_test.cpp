// The fonts the screens load exist after set-up and hold the punctuation the game shows.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <string>

namespace {

// The names must match what the font file itself reports, so a file with the right name but
// another font inside fails.
struct FontCase {
  const char* file;
  const char* family;
  const char* style;
};

TEST(Fonts, EachShippedFontOpensWithTheGlyphsTheGameShows) {
  const FontCase fonts[] = {
      {"Cinzel-Bold.ttf", "Cinzel", "Bold"},
      {"Cinzel-Black.ttf", "Cinzel", "Black"},
      {"Inter-Medium.ttf", "Inter", "Medium"},
      {"Inter-Bold.ttf", "Inter", "Bold"},
  };
  const char32_t glyphs[] = {U'·', U'—', U'…', U'‹', U'›', U'%', U'+', U'A'};
  FT_Library ft = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&ft), 0);
  for (const FontCase& f : fonts) {
    const std::string path = std::string(OV_SOURCE_DIR) + "/assets/fonts/" + f.file;
    FT_Face face = nullptr;
    // Fatal on failure, because the lines below read through face.
    ASSERT_EQ(FT_New_Face(ft, path.c_str(), 0, &face), 0) << path;
    EXPECT_STREQ(face->family_name, f.family) << path;
    EXPECT_STREQ(face->style_name, f.style) << path;
    for (char32_t c : glyphs) {
      // FreeType returns glyph index 0 for a character that the font does not map.
      EXPECT_NE(FT_Get_Char_Index(face, c), 0u) << path << " lacks U+" << std::hex << unsigned(c);
    }
    // Each face is released before the library that it was opened from.
    FT_Done_Face(face);
  }
  FT_Done_FreeType(ft);
}

}  // namespace
