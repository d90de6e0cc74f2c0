// The cache of whole-text images: what makes an image its own, that a run moving across pixels
// draws from the images its glyphs round to, and room made by dropping the images the last frame
// did not use without disturbing those it did.
#include "engine/text/font.hpp"
#include "engine/text/glyph_atlas.hpp"
#include "ui/text_images.hpp"

#include <glm/common.hpp>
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

// The run with its last glyph moved by whole pixels, so it rounds apart from the others.
std::vector<text::PlacedGlyph> last_moved(std::vector<text::PlacedGlyph> glyphs, glm::vec2 by) {
  glyphs.back().pen += by;
  return glyphs;
}

std::vector<text::PlacedGlyph> all_moved(std::vector<text::PlacedGlyph> glyphs, glm::vec2 by) {
  for (text::PlacedGlyph& g : glyphs) g.pen += by;
  return glyphs;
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
  EXPECT_EQ(again.offset, first.offset);

  // The same glyphs a few whole pixels on: the same image, its offset moved with them.
  const TextImage moved = *cache.image(atlas(20), all_moved(gold, {3, -2}), {0.25f, 0});
  EXPECT_EQ(cache.generation(), generation);
  EXPECT_EQ(moved.x, first.x);
  EXPECT_EQ(moved.y, first.y);
  EXPECT_EQ(moved.offset, first.offset + glm::ivec2(3, -2));

  // Each of these is a new image: other glyphs, another size, a glyph a pixel apart from the rest.
  struct Other {
    const char* name;
    std::vector<text::PlacedGlyph> glyphs;
    float size;
  };
  const Other others[] = {
      {"another string", run("Gold 260", 20), 20},
      {"another size", run("Gold 250", 24), 24},
      {"the last glyph a pixel right", last_moved(gold, {1, 0}), 20},
      {"the last glyph a pixel down", last_moved(gold, {0, 1}), 20},
  };
  for (const Other& o : others) {
    SCOPED_TRACE(o.name);
    const TextImage image = *cache.image(atlas(o.size), o.glyphs, {0.25f, 0});
    EXPECT_FALSE(image.x == first.x && image.y == first.y);
  }
  EXPECT_EQ(cache.image(atlas(20), run(" ", 20), {0, 0})->width, 0);  // nothing shows: no room taken
  EXPECT_FALSE(cache.image(atlas(200), run(std::string(40, 'W'), 200), {0, 0}));  // wider than the cache
}

// A run moved across a few pixels in small steps, as a rising damage number is: at every place the
// kept cache gives the pixels and offset a fresh cache makes there, from a handful of images, and a
// second pass over the same places adds none (nothing for the GPU copy to take again).
TEST_F(TextImagesTest, AMovingRunDrawsWhatAFreshImageWouldFromAFewImages) {
  struct Case {
    const char* value;
    float size;
  };
  const Case cases[] = {{"1234", 15}, {"-87", 20}, {"Miss", 12}, {"WAVY Tj fj", 28}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    TextImageCache kept;
    const auto glyphs = run(c.value, c.size);
    int places = 0;
    const auto sweep = [&] {
      for (int step = 0; step < 40; ++step) {
        // Steps of a prime fraction of a pixel, so every rounding of the pens comes up.
        const glm::vec2 phase{static_cast<float>(step) / 37.0f, static_cast<float>(step) * 0.29f};
        const glm::vec2 whole = glm::floor(phase);
        SCOPED_TRACE(step);
        TextImageCache fresh;
        const TextImage made = *fresh.image(atlas(c.size), glyphs, phase - whole);
        const TextImage found = *kept.image(atlas(c.size), glyphs, phase - whole);
        ASSERT_EQ(found.offset, made.offset);
        ASSERT_EQ(found.width, made.width);
        ASSERT_EQ(found.height, made.height);
        ASSERT_EQ(pixels_of(kept, found), pixels_of(fresh, made));
        ++places;
      }
    };
    sweep();
    const std::uint64_t generation = kept.generation();
    EXPECT_LT(kept.size() * 2, static_cast<std::size_t>(places));
    sweep();
    EXPECT_EQ(kept.generation(), generation);
  }
}

TEST_F(TextImagesTest, OutOfRoomDropsWhatTheLastFrameDidNotUse) {
  const auto kept_run = run("The keep holds", 32);
  const auto big = run("WWWWW", 160);
  cache.begin_frame();
  const TextImage kept = *cache.image(atlas(32), kept_run, {0, 0});
  const auto kept_pixels = pixels_of(cache, kept);
  // Images of one run with its last glyph ever lower until there is no room.
  int made = 0;
  const auto lower = [&](int by) { return last_moved(big, {0, static_cast<float>(by)}); };
  while (cache.image(atlas(160), lower(made), {0, 0}) && made < 200) ++made;
  ASSERT_GT(made, 4);
  ASSERT_LT(made, 200);
  const std::size_t full = cache.size();

  // The next frame uses the kept text and one of the big ones; the frame after makes room.
  cache.begin_frame();
  const std::uint64_t epoch = cache.epoch();
  ASSERT_TRUE(cache.image(atlas(32), kept_run, {0, 0}));
  const auto big_kept_run = last_moved(big, {0, 3});
  const TextImage big_kept = *cache.image(atlas(160), big_kept_run, {0, 0});
  const auto big_pixels = pixels_of(cache, big_kept);
  const auto another = last_moved(big, {0, 199});  // never made above
  EXPECT_FALSE(cache.image(atlas(160), another, {0, 0}));  // still full within this frame
  cache.begin_frame();
  EXPECT_NE(cache.epoch(), epoch);
  EXPECT_EQ(cache.size(), 2u);
  EXPECT_LT(cache.size(), full);

  const TextImage moved = *cache.image(atlas(32), kept_run, {0, 0});
  EXPECT_EQ(pixels_of(cache, moved), kept_pixels);
  EXPECT_EQ(moved.offset, kept.offset);
  EXPECT_EQ(pixels_of(cache, *cache.image(atlas(160), big_kept_run, {0, 0})), big_pixels);
  EXPECT_TRUE(cache.image(atlas(160), another, {0, 0}));  // room again
}

}  // namespace
}  // namespace engine::ui
