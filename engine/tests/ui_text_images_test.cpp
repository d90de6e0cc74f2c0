// The cache of whole-text images: what makes an image its own, and room made by dropping the
// images the last frame did not use without disturbing those it did.
#include "engine/text/font.hpp"
#include "engine/text/glyph_atlas.hpp"
#include "ui/text_images.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine::ui {
namespace {

std::vector<std::uint8_t> pixels_of(const TextImageCache& cache, const TextImage& image) {
  std::vector<std::uint8_t> out;
  for (int row = 0; row < image.height; ++row) {
    const auto first = cache.pixels().begin() + (image.y + row) * cache.width() + image.x;
    out.insert(out.end(), first, first + image.width);
  }
  return out;
}

class TextImagesTest : public ::testing::Test {
 protected:
  std::vector<text::PlacedGlyph> run(const std::string& value, float size) {
    return text::ShapedText(fonts, value, text::default_font, size)
        .layout(text::unbounded, text::TextAlign::Left)
        .glyphs;
  }
  text::GlyphAtlas& atlas(float size) { return fonts.atlas(text::default_font, size); }

  text::FontLibrary fonts;
  TextImageCache cache;
};

TEST_F(TextImagesTest, AnImageIsTheRunsOwnAndMadeOnce) {
  const auto gold = run("Gold 250", 20);
  const TextImage first = *cache.image(atlas(20), gold, {0.25f, 0});
  const std::uint64_t generation = cache.generation();
  const TextImage again = *cache.image(atlas(20), gold, {0.25f, 0});
  EXPECT_EQ(cache.generation(), generation);  // nothing drawn twice
  EXPECT_EQ(again.x, first.x);
  EXPECT_EQ(again.y, first.y);

  // Each of these is a new image: other glyphs, another size, another place within the pixel.
  struct Other {
    const char* name;
    std::vector<text::PlacedGlyph> glyphs;
    float size;
    glm::vec2 phase;
  };
  const Other others[] = {
      {"another string", run("Gold 260", 20), 20, {0.25f, 0}},
      {"another size", run("Gold 250", 24), 24, {0.25f, 0}},
      {"half a pixel on", gold, 20, {0.75f, 0}},
  };
  for (const Other& o : others) {
    SCOPED_TRACE(o.name);
    const TextImage image = *cache.image(atlas(o.size), o.glyphs, o.phase);
    EXPECT_FALSE(image.x == first.x && image.y == first.y);
  }
  EXPECT_EQ(cache.image(atlas(20), run(" ", 20), {0, 0})->width, 0);  // nothing shows: no room taken
  EXPECT_FALSE(cache.image(atlas(200), run(std::string(40, 'W'), 200), {0, 0}));  // wider than the cache
}

TEST_F(TextImagesTest, OutOfRoomDropsWhatTheLastFrameDidNotUse) {
  const auto kept_run = run("The keep holds", 32);
  const auto big = run("WWWWW", 160);
  cache.begin_frame();
  const TextImage kept = *cache.image(atlas(32), kept_run, {0, 0});
  const auto kept_pixels = pixels_of(cache, kept);
  // Images of one run at ever other places within the pixel until there is no room.
  int made = 0;
  while (cache.image(atlas(160), big, {static_cast<float>(made) / 1024, 0}) && made < 1000) ++made;
  ASSERT_GT(made, 4);
  ASSERT_LT(made, 1000);
  const std::size_t full = cache.size();

  // The next frame uses the kept text and one of the big ones; the frame after makes room.
  cache.begin_frame();
  const std::uint64_t epoch = cache.epoch();
  ASSERT_TRUE(cache.image(atlas(32), kept_run, {0, 0}));
  const TextImage big_kept = *cache.image(atlas(160), big, {3.0f / 1024, 0});
  const auto big_pixels = pixels_of(cache, big_kept);
  EXPECT_FALSE(cache.image(atlas(160), big, {0.9f, 0.1f}));  // still full within this frame
  cache.begin_frame();
  EXPECT_NE(cache.epoch(), epoch);
  EXPECT_EQ(cache.size(), 2u);
  EXPECT_LT(cache.size(), full);

  const TextImage moved = *cache.image(atlas(32), kept_run, {0, 0});
  EXPECT_EQ(pixels_of(cache, moved), kept_pixels);
  EXPECT_EQ(moved.offset, kept.offset);
  EXPECT_EQ(pixels_of(cache, *cache.image(atlas(160), big, {3.0f / 1024, 0})), big_pixels);
  EXPECT_TRUE(cache.image(atlas(160), big, {0.9f, 0.1f}));  // room again
}

}  // namespace
}  // namespace engine::ui
