// The draw list kept from frame to frame: over a screen that changes every frame, what a list
// that copies its unchanged nodes holds is, bit for bit, what a list drawn anew each frame holds.
#include "engine/render/image.hpp"
#include "ui/draw_list.hpp"
#include "ui_changing_screen.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace engine::ui {
namespace {

using testing::ChangingScreen;

bool same_instances(const std::vector<UiInstance>& a, const std::vector<UiInstance>& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(UiInstance)) == 0);
}

bool same_batches(const std::vector<UiBatch>& a, const std::vector<UiBatch>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].first != b[i].first || a[i].count != b[i].count || a[i].texture_count != b[i].texture_count)
      return false;
    for (int k = 0; k < a[i].texture_count; ++k) {
      UiTexture x = a[i].textures[static_cast<std::size_t>(k)], y = b[i].textures[static_cast<std::size_t>(k)];
      x.texts = y.texts = nullptr;  // each list samples its own text images
      if (!(x == y)) return false;
    }
  }
  return true;
}

assets::Handle<render::Image> some_handle() {
  auto cell = std::make_shared<assets::detail::HandleProvider::Cell>();
  cell->id = assets::AssetId{7, 1};
  return assets::Handle<render::Image>(cell);
}

struct Case {
  const char* what;
  bool whole_texts;
};

class DrawListKept : public ::testing::TestWithParam<Case> {};

TEST_P(DrawListKept, EqualsAListDrawnAnewEveryFrame) {
  text::FontLibrary fonts;
  UiTree tree(fonts);
  ChangingScreen screen(tree, some_handle());
  // The image loads at frame 30 and is replaced by another at frame 70.
  const render::Image first = render::Image::solid(4, 4, Color::white());
  const render::Image second = render::Image::solid(8, 8, Color::white());
  int frame = 0;
  const ImageLookup images = [&](const assets::Handle<render::Image>&) -> const render::Image* {
    return frame < 30 ? nullptr : frame < 70 ? &first : &second;
  };
  UiDrawList kept, fresh;
  kept.whole_texts = fresh.whole_texts = GetParam().whole_texts;
  fresh.keep = false;
  std::size_t copied = 0;
  for (frame = 0; frame < 150; ++frame) {
    SCOPED_TRACE(frame);
    screen.step(frame);
    // A new scale at frame 100 and a new window size at frame 120.
    tree.update(frame < 120 ? glm::vec2(1280, 720) : glm::vec2(1600, 900), frame < 100 ? 1.0f : 1.25f);
    build_draw_list(tree, images, frame < 120 ? glm::vec2(1280, 720) : glm::vec2(1600, 900), kept);
    build_draw_list(tree, images, frame < 120 ? glm::vec2(1280, 720) : glm::vec2(1600, 900), fresh);
    ASSERT_GT(fresh.instances.size(), 10u);
    ASSERT_TRUE(same_instances(kept.instances, fresh.instances));
    ASSERT_TRUE(same_batches(kept.batches, fresh.batches));
    ASSERT_EQ(kept.texts.epoch(), fresh.texts.epoch());
    copied += kept.copied_nodes;
  }
  EXPECT_GT(copied, 1000u);  // the kept list did keep nodes
}

INSTANTIATE_TEST_SUITE_P(Texts, DrawListKept,
                         ::testing::Values(Case{"whole_text_images", true}, Case{"glyph_by_glyph", false}),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace engine::ui
