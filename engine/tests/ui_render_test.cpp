// Offscreen renders of UI trees, checked at a few pixels. The images are written to the temporary
// folder (ov_ui_*.png) for a look.
#include "engine/render/gpu_context.hpp"
#include "engine/render/renderer.hpp"
#include "engine/ui/tree.hpp"
#include "render/gl/ui_offscreen.hpp"
#include "render/gl/ui_renderer.hpp"
#include "ui/draw_list.hpp"
#include "ui_test_nodes.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace engine::ui {
namespace {

using Id = UiTree::Id;

struct Rgb {
  int r, g, b;
};

class UiRenderTest : public ::testing::Test {
 protected:
  static constexpr std::uint32_t width = 320, height = 200;

  // One context for the whole program, never torn down: unloading the GL driver at exit would
  // leave its own allocations without a module name, which the leak checker cannot tell apart.
  static render::GpuContext* shared_context(std::string& error) {
    static render::GpuContext* context = render::GpuContext::create_offscreen(error).release();
    return context;
  }

  void SetUp() override {
    std::string error;
    context = shared_context(error);
    if (!context) GTEST_SKIP() << "no offscreen GL: " << error;
    context->make_current();
    renderer = render::gl::UiRenderer::create(error);
    ASSERT_TRUE(renderer) << error;
    target = std::make_unique<render::gl::UiOffscreenTarget>(width, height);
  }

  Id node(Id parent, Node style) { return nodes.add(parent, style); }
  static Node box(float left, float top, float w, float h) { return testing::absolute_box(left, top, w, h); }

  void render(const char* name, float scale = 1) {
    tree.update({width, height}, scale);
    build_draw_list(tree, nullptr, {width, height}, list);
    target->clear(background);
    renderer->draw(list, target->target());
    pixels = target->read_pixels();
    const auto path = std::filesystem::temp_directory_path() / (std::string("ov_ui_") + name + ".png");
    render::write_png(path.string(), width, height, pixels);
  }

  // `t` drawn through `into` over the background, as RGBA bytes.
  std::vector<std::uint8_t> draw(UiTree& t, UiDrawList& into, float scale = 1) {
    t.update({width, height}, scale);
    build_draw_list(t, nullptr, {width, height}, into);
    target->clear(background);
    renderer->draw(into, target->target());
    return target->read_pixels();
  }

  static int largest_difference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    int largest = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
      largest = std::max(largest, std::abs(a[i] - b[i]));
    return a.size() == b.size() ? largest : 255;
  }

  // Pixels within a box that lie within `tolerance` of a colour.
  int count_near(const std::vector<std::uint8_t>& p, int x0, int y0, int x1, int y1, Rgb c,
                 int tolerance) const {
    int n = 0;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        const std::size_t i = (static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)) * 4;
        if (std::abs(p[i] - c.r) <= tolerance && std::abs(p[i + 1] - c.g) <= tolerance &&
            std::abs(p[i + 2] - c.b) <= tolerance)
          ++n;
      }
    }
    return n;
  }

  Rgb at(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)) * 4;
    return {pixels[i], pixels[i + 1], pixels[i + 2]};
  }

  void expect_near(int x, int y, Rgb expected, int tolerance = 6) const {
    const Rgb p = at(x, y);
    EXPECT_NEAR(p.r, expected.r, tolerance) << "red at " << x << "," << y;
    EXPECT_NEAR(p.g, expected.g, tolerance) << "green at " << x << "," << y;
    EXPECT_NEAR(p.b, expected.b, tolerance) << "blue at " << x << "," << y;
  }

  static Color srgb8(int r, int g, int b, float a = 1) {
    return Color::srgb(static_cast<float>(r) / 255, static_cast<float>(g) / 255, static_cast<float>(b) / 255,
                       a);
  }

  render::GpuContext* context = nullptr;
  std::unique_ptr<render::gl::UiRenderer> renderer;
  std::unique_ptr<render::gl::UiOffscreenTarget> target;
  text::FontLibrary fonts;
  UiTree tree{fonts};
  testing::TreeBuilder nodes{tree, {}};
  UiDrawList list;
  std::vector<std::uint8_t> pixels;
  Color background = srgb8(60, 60, 60);
};

TEST_F(UiRenderTest, PanelWithGradientBorderRadiusAndShadow) {
  Node style = box(40, 30, 200, 120);
  style.border = UiRect::all(Val::px(3));
  const Id panel = node(UiTree::none, style);
  NodeLook& look = tree.look(panel);
  look.gradient.gradients.push_back(
      LinearGradient{3.14159265f, {{srgb8(200, 40, 30)}, {srgb8(20, 40, 200)}}});
  look.border_color = BorderColor::all(srgb8(128, 102, 64));
  look.radius = BorderRadius::all(12);
  look.shadow = BoxShadow{Color::linear(0, 0, 0, 0.8f), {0, 6}, 0, 8};
  render("panel");

  expect_near(140, 33, {200, 40, 30}, 16);   // just inside the top border: the top colour
  expect_near(140, 145, {20, 40, 200}, 12);  // just inside the bottom border
  expect_near(41, 90, {128, 102, 64});       // the left border
  expect_near(238, 90, {128, 102, 64});      // the right border
  expect_near(5, 5, {60, 60, 60}, 1);        // untouched
  const Rgb corner = at(41, 31);             // cut away by the radius: neither border nor fill
  EXPECT_LT(corner.r, 70);
  EXPECT_LT(at(140, 153).r, 40);       // the shadow below the panel darkens the background
  EXPECT_NEAR(at(140, 195).r, 60, 2);  // and fades out
  // The gradient's middle is mixed in Oklab: not the plain average of the two sRGB colours' channels.
  const Rgb middle = at(140, 90);
  EXPECT_GT(middle.r, 60);
  EXPECT_GT(middle.b, 60);
}

TEST_F(UiRenderTest, GlobalAndLocalOrderClippingAndTransform) {
  const auto solid = [&](Id id, Color c) { tree.look(id).background.color = c; };
  // Three roots over each other: the global order wins over the order of creation.
  const Id top = node(UiTree::none, box(0, 0, 60, 60));
  solid(top, srgb8(255, 0, 0));
  tree.look(top).global_z_index = GlobalZIndex{5};
  const Id middle = node(UiTree::none, box(0, 0, 80, 80));
  solid(middle, srgb8(0, 255, 0));
  const Id bottom = node(UiTree::none, box(0, 0, 100, 100));
  solid(bottom, srgb8(0, 0, 255));
  tree.look(bottom).global_z_index = GlobalZIndex{-1};

  // Siblings: a higher local z draws over a later sibling.
  const Id parent = node(UiTree::none, box(120, 0, 100, 40));
  const Id raised = node(parent, box(0, 0, 60, 40));
  solid(raised, srgb8(255, 255, 0));
  tree.look(raised).z_index = ZIndex{1};
  const Id later = node(parent, box(30, 0, 60, 40));
  solid(later, srgb8(0, 255, 255));

  // A clipping parent cuts its child off at its padding box.
  Node clip_style = box(120, 100, 100, 50);
  clip_style.overflow = Overflow::clip();
  clip_style.border = UiRect::all(Val::px(2));
  const Id clipper = node(UiTree::none, clip_style);
  const Id spill = node(clipper, box(0, 0, 200, 200));
  solid(spill, srgb8(255, 0, 255));

  // A scaled node draws larger about its centre without moving anything else.
  const Id grown = node(UiTree::none, box(260, 20, 40, 40));
  solid(grown, srgb8(255, 255, 255));
  tree.look(grown).transform.scale = {1.5f, 1.5f};
  render("order");

  expect_near(30, 30, {255, 0, 0});
  expect_near(70, 70, {0, 255, 0});
  expect_near(90, 90, {0, 0, 255});
  expect_near(160, 20, {255, 255, 0});  // the raised sibling covers the later one
  expect_near(200, 20, {0, 255, 255});
  expect_near(160, 120, {255, 0, 255});
  expect_near(230, 120, {60, 60, 60});    // outside the clipping parent
  expect_near(160, 151, {60, 60, 60});    // below it
  expect_near(121, 120, {60, 60, 60});    // its border has no colour, and the child is clipped inside it
  expect_near(252, 12, {255, 255, 255});  // grown past its laid-out box
  EXPECT_EQ(tree.computed(grown).size, glm::vec2(40, 40));
}

TEST_F(UiRenderTest, TextWithShadowAndScaledUi) {
  Node style = box(10, 10, 300, 100);
  const Id label = node(UiTree::none, style);
  tree.set_text(label, {"Wave 3 · 12%", text::default_font, 28});
  tree.look(label).text_paint = {srgb8(242, 196, 92), glm::vec2(3, 3), Color::linear(0, 0, 0, 1)};
  render("text", 1.5f);
  int text_pixels = 0, shadow_pixels = 0;
  for (int y = 0; y < static_cast<int>(height); ++y) {
    for (int x = 0; x < static_cast<int>(width); ++x) {
      const Rgb p = at(x, y);
      if (p.r > 200 && p.g > 150 && p.b < 130) ++text_pixels;
      if (p.r < 15 && p.g < 15 && p.b < 15) ++shadow_pixels;
    }
  }
  EXPECT_GT(text_pixels, 400);
  EXPECT_GT(shadow_pixels, 100);
  // Placed at 15 px from the corner at the scale of 1.5, nothing is drawn above or left of it.
  for (int i = 0; i < 14; ++i) expect_near(i, i, {60, 60, 60}, 1);
}

// A fading text takes its shadow with it: the shadow is drawn at its alpha times the text's, both
// when the text is one image and glyph by glyph.
TEST_F(UiRenderTest, AShadowFadesWithItsText) {
  struct Case {
    float text_alpha;
    float drawn_shadow_alpha;  // what a shadow under an opaque text must look like
  };
  const Case cases[] = {{0.0f, 0.0f}, {0.5f, 0.375f}, {1.0f, 0.75f}};
  // The shadow falls well below the text, so the band below holds the shadow alone.
  const auto shadow_band = [&](float text_alpha, float shadow_alpha, bool whole) {
    UiTree local{fonts};
    testing::TreeBuilder builder{local, {}};
    const Id label = builder.add(UiTree::none, box(10, 10, 300, 50));
    local.set_text(label, {"WAVE 7", text::default_font, 28});
    local.look(label).text_paint = {srgb8(242, 196, 92, text_alpha), glm::vec2(0, 70),
                                    Color::linear(0, 0, 0, shadow_alpha)};
    UiDrawList into;
    into.whole_texts = whole;
    const auto drawn = draw(local, into);
    const std::size_t from = 70 * width * 4;
    return std::vector<std::uint8_t>(drawn.begin() + static_cast<std::ptrdiff_t>(from), drawn.end());
  };
  for (const bool whole : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << "text alpha " << c.text_alpha << (whole ? ", whole" : ", glyphs"));
      const auto band = shadow_band(c.text_alpha, 0.75f, whole);
      const auto expected = shadow_band(1.0f, c.drawn_shadow_alpha, whole);
      EXPECT_LE(largest_difference(band, expected), 2);
      pixels.assign(width * height * 4, 0);
      std::copy(band.begin(), band.end(), pixels.begin() + 70 * width * 4);
      render::write_png((std::filesystem::temp_directory_path() /
                         ("ov_ui_fading_shadow_" + std::to_string(static_cast<int>(c.text_alpha * 100)) + ".png"))
                            .string(),
                        width, height, pixels);
      const int untouched = count_near(pixels, 0, 70, width, height, {60, 60, 60}, 1);
      const int band_pixels = static_cast<int>(width) * (static_cast<int>(height) - 70);
      if (c.drawn_shadow_alpha == 0.0f) {
        EXPECT_EQ(untouched, band_pixels);
      } else {
        EXPECT_LT(untouched, band_pixels - 100);  // a shadow is there to compare
      }
    }
  }
}

// A text drawn as one image must show the pixels its glyphs drawn one by one show: off the pixel
// grid, with a shadow off the grid, wrapped and centred, clipped, and at a UI scale.
TEST_F(UiRenderTest, ATextDrawnWholeShowsThePixelsOfItsGlyphs) {
  struct Case {
    const char* name;
    const char* value;
    glm::vec2 at;
    float size;
    float box_width;
    text::TextAlign align;
    std::optional<glm::vec2> shadow;
    bool clipped;
    float scale;
  };
  using text::TextAlign;
  // clang-format off
  const Case cases[] = {
      {"on the grid", "Gold 250 · Wave 3", {10, 10}, 16, 300, TextAlign::Left, {}, false, 1},
      {"off the grid", "Gold 250 · Wave 3", {10.5f, 20.25f}, 16, 300, TextAlign::Left, {}, false, 1},
      {"shadow off the grid", "WAVY Tj fj ///", {12, 14}, 28, 300, TextAlign::Left, glm::vec2(1.5f, 2.25f), false, 1},
      {"wrapped and centred", "The keep holds while the walls stand tall", {7, 9}, 15, 121, TextAlign::Center,
       glm::vec2(1, 1), false, 1},
      {"clipped", "Clipped through the middle of a word", {20, 30}, 18, 280, TextAlign::Left, {}, true, 1},
      {"ui scale", "Upgrade 12 · 85 gold", {10, 10}, 13, 200, TextAlign::Left, glm::vec2(2, 2), false, 1.25f},
  };
  // clang-format on

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UiTree local{fonts};
    testing::TreeBuilder builder{local, {}};
    UiTree::Id parent = UiTree::none;
    if (c.clipped) {
      Node clip = box(c.at.x, c.at.y, c.box_width * 0.4f, 60);
      clip.overflow = Overflow::clip();
      parent = builder.add(UiTree::none, clip);
    }
    const glm::vec2 at = c.clipped ? glm::vec2(0) : c.at;
    const UiTree::Id label = builder.add(parent, box(at.x, at.y, c.box_width, 150));
    local.set_text(label, {c.value, text::default_font, c.size, c.align});
    local.look(label).text_paint = {srgb8(242, 196, 92), c.shadow, Color::linear(0.02f, 0.05f, 0.3f, 0.8f)};

    UiDrawList whole, glyphs;
    glyphs.whole_texts = false;
    const auto whole_pixels = draw(local, whole, c.scale);
    const auto glyph_pixels = draw(local, glyphs, c.scale);
    EXPECT_LT(whole.instances.size(), glyphs.instances.size());  // the image was used
    EXPECT_GT(count_near(whole_pixels, 0, 0, width, height, {242, 196, 92}, 12), 20);
    EXPECT_LE(largest_difference(whole_pixels, glyph_pixels), 2);
    pixels = whole_pixels;
    render::write_png(
        (std::filesystem::temp_directory_path() / (std::string("ov_ui_whole_") + c.name + ".png")).string(),
        width, height, pixels);
  }
}

// The images are kept from frame to frame: a text whose string or colour changed draws what a
// first frame would, and two texts of one string in two colours each keep their own.
TEST_F(UiRenderTest, AChangedTextDrawsItsNewGlyphsAndColourFromTheKeptImages) {
  const Id gold = node(UiTree::none, box(10, 10, 200, 40));
  tree.set_text(gold, {"Gold 100", text::default_font, 24});
  tree.look(gold).text_paint.color = srgb8(242, 196, 92);
  const auto matches_a_first_frame = [&](const char* step) {
    SCOPED_TRACE(step);
    const auto kept = draw(tree, list);
    UiDrawList fresh;
    EXPECT_EQ(largest_difference(kept, draw(tree, fresh)), 0);
    return kept;
  };
  const auto hundred = matches_a_first_frame("first");
  tree.set_text(gold, {"Gold 250", text::default_font, 24});
  const auto changed = matches_a_first_frame("new string");
  EXPECT_GT(largest_difference(hundred, changed), 100);
  tree.look(gold).text_paint.color = srgb8(90, 200, 250);
  matches_a_first_frame("new colour");
  tree.set_text(gold, {"Gold 100", text::default_font, 24});
  matches_a_first_frame("the first string again");

  const Id twin = node(UiTree::none, box(10, 100, 200, 40));
  tree.set_text(twin, {"Gold 100", text::default_font, 24});
  tree.look(twin).text_paint.color = srgb8(250, 60, 60);
  pixels = matches_a_first_frame("a twin in red");
  const Rgb blue{90, 200, 250}, red{250, 60, 60};
  EXPECT_GT(count_near(pixels, 0, 0, width, 60, blue, 10), 40);
  EXPECT_EQ(count_near(pixels, 0, 0, width, 60, red, 60), 0);
  EXPECT_GT(count_near(pixels, 0, 90, width, 150, red, 10), 40);
  EXPECT_EQ(count_near(pixels, 0, 90, width, 150, blue, 60), 0);

  // Enough new texts in one frame to fill the row of images the last frame left open and more.
  for (int k = 0; k < 12; ++k) {
    const Id more = node(
        UiTree::none, box(static_cast<float>(10 + (k % 2) * 150), static_cast<float>(150 + k * 4), 150, 30));
    tree.set_text(more, {"Wave " + std::to_string(k) + " of twelve", text::default_font, 26});
  }
  matches_a_first_frame("twelve more");
}

// A text that changes every frame needs a new image every frame, until the images run out of room
// and those no longer shown are dropped and the rest moved: what is drawn before, while and after
// that happens is what a first frame draws.
TEST_F(UiRenderTest, ImagesMovedToMakeRoomStillDrawTheirTexts) {
  const Id gold = node(UiTree::none, box(10, 150, 200, 40));
  tree.set_text(gold, {"Gold 100", text::default_font, 24});
  const Id sliding = node(UiTree::none, box(0, 0, 300, 150));
  std::size_t most = 0;
  bool dropped = false;
  for (int frame = 0; frame < 60 && !dropped; ++frame) {
    SCOPED_TRACE(frame);
    tree.set_text(sliding, {"WWWW" + std::to_string(frame), text::default_font, 160});
    tree.set_style(sliding, box(-static_cast<float>(frame) / 64, 0, 300, 150));
    const auto kept = draw(tree, list);
    UiDrawList fresh;
    ASSERT_EQ(largest_difference(kept, draw(tree, fresh)), 0);
    most = std::max(most, list.texts.size());
    dropped = list.texts.size() < most;
  }
  EXPECT_TRUE(dropped);
}

// Texts rising and drifting by fractions of a pixel, as damage numbers do, with their shadows:
// every frame draws what a first frame draws, from a few kept images, and once each place within
// the pixel has come up, frames add no image (so nothing is copied to the GPU again).
TEST_F(UiRenderTest, MovingTextsDrawWhatAFirstFrameDrawsFromKeptImages) {
  struct Label {
    const char* value;
    float size;
    glm::vec2 from;
    glm::vec2 step;  // a frame's move
  };
  const Label labels[] = {
      {"1234", 15, {20.3f, 150}, {0.11f, -0.73f}},
      {"-87", 20, {120.6f, 160.2f}, {-0.07f, -0.61f}},
      {"Miss", 12, {220.1f, 140.5f}, {0.0f, -0.83f}},
  };
  std::vector<Id> ids;
  for (const Label& l : labels) {
    const Id id = node(UiTree::none, box(l.from.x, l.from.y, 80, 30));
    tree.set_text(id, {l.value, text::default_font, l.size});
    tree.look(id).text_paint = {srgb8(250, 120, 60), glm::vec2(4, 4), Color::linear(0, 0, 0, 0.75f)};
    ids.push_back(id);
  }
  const auto move_to = [&](int frame) {
    for (std::size_t k = 0; k < ids.size(); ++k) {
      const glm::vec2 at = labels[k].from + labels[k].step * static_cast<float>(frame % 48);
      tree.set_style(ids[k], box(at.x, at.y, 80, 30));
    }
  };
  std::uint64_t generation = 0;
  for (int frame = 0; frame < 96; ++frame) {
    SCOPED_TRACE(frame);
    move_to(frame);
    const auto kept = draw(tree, list);
    if (frame % 6 == 0) {
      UiDrawList fresh;
      ASSERT_EQ(largest_difference(kept, draw(tree, fresh)), 0);
    }
    if (frame == 47) generation = list.texts.generation();
  }
  EXPECT_EQ(list.texts.generation(), generation);  // the second pass over the same places
  EXPECT_LT(list.texts.size(), 48u);
  pixels = draw(tree, list);
  EXPECT_GT(count_near(pixels, 0, 0, width, height, {250, 120, 60}, 40), 20);
}

}  // namespace
}  // namespace engine::ui
