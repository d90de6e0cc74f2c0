#include "engine/ui/tree.hpp"

#include "ui_changing_screen.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace engine::ui {
namespace {

using Id = UiTree::Id;

class UiTreeTest : public ::testing::Test {
 protected:
  UiTreeTest() {
    Node style;
    style.position_type = PositionType::Absolute;
    style.width = Val::px(300);
    style.flex_direction = FlexDirection::Column;
    style.padding = UiRect::all(Val::px(18));
    style.border = UiRect::all(Val::px(1.5f));
    panel = tree.create();
    tree.set_style(panel, style);
    label = tree.create();
    tree.set_children(panel, std::vector<Id>{label});
  }

  text::FontLibrary fonts;
  UiTree tree{fonts};
  Id panel, label;
};

TEST_F(UiTreeTest, TextsAreMeasuredAndWrappedByTheLayout) {
  const std::string words = "Deals bonus damage to armoured foes and slows them for two seconds";
  tree.set_text(label, {words, text::default_font, 14});
  tree.update({1280, 720}, 1);
  const text::ShapedText shaped(fonts, words, text::default_font, 14);
  const glm::vec2 wrapped = shaped.measure(300 - 36 - 3);
  ASSERT_GT(shaped.max_content_width(), 300.0f);      // so it must wrap
  EXPECT_FLOAT_EQ(tree.computed(label).size.x, 261);  // stretched across the panel's content box
  EXPECT_FLOAT_EQ(tree.computed(label).size.y, wrapped.y);
  EXPECT_FLOAT_EQ(tree.computed(panel).size.y, wrapped.y + 39);
  EXPECT_GT(tree.text_layout(label)->line_count, 1);
  // Centred lines sit in the middle of the node's content box.
  tree.set_text(label, {"Gold", text::default_font, 14, text::TextAlign::Center});
  tree.update({1280, 720}, 1);
  const float width = text::ShapedText(fonts, "Gold", text::default_font, 14).max_content_width();
  EXPECT_NEAR(tree.text_layout(label)->glyphs[0].pen.x, (261 - width) / 2, 0.5f);
}

// A root that goes is laid out and listed no more, and one made in its place is laid out once.
TEST_F(UiTreeTest, RootsThatComeAndGoAreLaidOutWhileTheyLive) {
  tree.update({1280, 720}, 1);
  std::vector<Id> numbers;
  for (int k = 0; k < 3; ++k) {
    numbers.push_back(tree.create());
    tree.set_text(numbers.back(), {std::to_string(k), text::default_font, 15});
  }
  tree.update({1280, 720}, 1);
  EXPECT_EQ(tree.layout_computations(), 3u);
  for (Id id : numbers) tree.destroy(id);
  tree.update({1280, 720}, 1);
  EXPECT_EQ(tree.layout_computations(), 0u);
  EXPECT_TRUE(tree.changed().empty());
  const Id again = tree.create();
  tree.set_text(again, {"9", text::default_font, 15});
  tree.update({1280, 720}, 1);
  EXPECT_EQ(tree.layout_computations(), 1u);
  EXPECT_GT(tree.computed(again).size.x, 0.0f);
}

// A change in one tree counts whatever other roots come after it.
TEST_F(UiTreeTest, LayoutComputationsCountEveryRoot) {
  tree.set_text(label, {"12 gold", text::default_font, 14});
  const Id later_root = tree.create();
  tree.set_text(later_root, {"FPS", text::default_font, 13});
  tree.update({1280, 720}, 1);
  tree.update({1280, 720}, 1);
  EXPECT_EQ(tree.layout_computations(), 0u);
  tree.set_text(label, {"1200 gold", text::default_font, 14});
  tree.update({1280, 720}, 1);
  EXPECT_GT(tree.layout_computations(), 0u);
}

TEST_F(UiTreeTest, OnlyContentChangesLayOutAgain) {
  tree.set_text(label, {"12 gold", text::default_font, 14});
  tree.update({1280, 720}, 1);
  tree.look(label).text_paint.color = Color::linear(1, 1, 1, 0.25f);  // a fade: drawn, not laid out
  tree.update({1280, 720}, 1);
  EXPECT_EQ(tree.layout_computations(), 0u);
  tree.set_text(label, {"12 gold", text::default_font, 14});  // the same content
  tree.update({1280, 720}, 1);
  EXPECT_EQ(tree.layout_computations(), 0u);
  tree.set_text(label, {"1200 gold", text::default_font, 14});
  tree.update({1280, 720}, 1);
  EXPECT_GT(tree.layout_computations(), 0u);
  // A font still loading shows nothing and takes no room until it is ready.
  tree.set_text(label, {"1200 gold", text::default_font, 14, text::TextAlign::Left, true, false});
  tree.update({1280, 720}, 1);
  EXPECT_EQ(tree.computed(label).size.y, 0);
  EXPECT_EQ(tree.text_layout(label), nullptr);
}

TEST_F(UiTreeTest, TheScaleMultipliesTextAndBoxesAndIsReported) {
  tree.set_text(label, {"Wave 3", text::default_font, 20});
  tree.update({1280, 720}, 1);
  const glm::vec2 at_one = tree.computed(label).size;
  tree.update({1280, 720}, 2);
  EXPECT_FLOAT_EQ(tree.computed(panel).size.x, 600);
  EXPECT_FLOAT_EQ(tree.computed(label).size.y, at_one.y * 2);
  EXPECT_FLOAT_EQ(tree.computed(label).inverse_scale_factor, 0.5f);
}

// Texts on a hidden branch are shaped only once shown, and then as a shown text would be: with
// the scale and the string they got while hidden.
TEST_F(UiTreeTest, AHiddenTextIsLaidOutOnceShownAsIfItHadNeverBeenHidden) {
  const std::string words = "Deals bonus damage to armoured foes and slows them for two seconds";
  struct Case {
    const char* what;
    float scale;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"a new scale", 2, "Gold"}, {"a new string", 1, words}, {"both", 2, words}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    text::FontLibrary fonts_here;
    UiTree here(fonts_here);
    Node shown;
    shown.position_type = PositionType::Absolute;
    shown.width = Val::px(300);
    Node hidden = shown;
    hidden.display = Display::None;
    const Id box = here.create();
    const Id text_node = here.create();
    here.set_style(box, shown);
    here.set_children(box, std::vector<Id>{text_node});
    here.set_text(text_node, {"Gold", text::default_font, 14});
    here.update({1280, 720}, 1);
    here.set_style(box, hidden);
    here.update({1280, 720}, 1);
    here.set_text(text_node, {c.text, text::default_font, 14});
    here.update({1280, 720}, c.scale);
    EXPECT_FALSE(here.computed(text_node).visible);
    here.set_style(box, shown);
    here.update({1280, 720}, c.scale);

    text::FontLibrary fonts_fresh;
    UiTree fresh(fonts_fresh);
    const Id fresh_box = fresh.create();
    const Id fresh_text = fresh.create();
    fresh.set_style(fresh_box, shown);
    fresh.set_children(fresh_box, std::vector<Id>{fresh_text});
    fresh.set_text(fresh_text, {c.text, text::default_font, 14});
    fresh.update({1280, 720}, c.scale);
    EXPECT_EQ(here.computed(box), fresh.computed(fresh_box));
    EXPECT_EQ(here.computed(text_node), fresh.computed(fresh_text));
    ASSERT_NE(here.text_layout(text_node), nullptr);
    EXPECT_EQ(here.text_layout(text_node)->line_count, fresh.text_layout(fresh_text)->line_count);
    EXPECT_EQ(here.text_layout(text_node)->size, fresh.text_layout(fresh_text)->size);
  }
}

// Moved nodes, as damage numbers move every frame: a root text rising, a text drifting towards the
// window's edge until it must wrap, a panel's child shifted by its offsets and a child spanning
// the panel between two offsets. Each frame lays out what a fresh tree lays out for the same
// places, and a root text with room to spare is never laid out again while it moves.
TEST(UiTreeMoves, AMovedNodeIsLaidOutAsAFreshTreeLaysItOut) {
  struct Scene {
    Id number, words, panel, shifted, spanning;
  };
  const auto absolute = [](float left, float top) {
    Node n;
    n.position_type = PositionType::Absolute;
    n.left = Val::px(left);
    n.top = Val::px(top);
    return n;
  };
  const auto move = [&](UiTree& t, const Scene& s, int frame) {
    const float f = static_cast<float>(frame);
    t.set_style(s.number, absolute(20 + 0.37f * f, 300 - 1.3f * f));
    t.set_style(s.words, absolute(1150 + 3.1f * f, 200.6f - 0.7f * f));
    Node shifted;
    shifted.top = Val::px(0.5f * f);
    shifted.left = Val::px(-0.25f * f);
    t.set_style(s.shifted, shifted);
    Node spanning;
    spanning.position_type = PositionType::Absolute;
    spanning.left = Val::px(f);
    spanning.right = Val::px(10);
    spanning.top = Val::px(2 * f);
    t.set_style(s.spanning, spanning);
  };
  const auto build = [&](UiTree& t, int frame) {
    Scene s{t.create(), t.create(), t.create(), t.create(), t.create()};
    t.set_text(s.number, {"1234", text::default_font, 15});
    t.set_text(s.words, {"Frost Bite Synergy", text::default_font, 12});
    Node panel = absolute(400, 100);
    panel.width = Val::px(300);
    panel.flex_direction = FlexDirection::Column;
    panel.padding = UiRect::all(Val::px(6));
    t.set_style(s.panel, panel);
    t.set_children(s.panel, std::vector<Id>{s.shifted, s.spanning});
    t.set_text(s.shifted, {"Upgrade 3 for 85 gold", text::default_font, 14});
    t.set_text(s.spanning, {"Deals bonus damage to armoured foes", text::default_font, 14});
    move(t, s, frame);
    return s;
  };
  const auto glyphs_of = [](const UiTree& t, Id id) {
    std::vector<std::pair<std::uint32_t, glm::vec2>> out;
    for (const text::PlacedGlyph& g : t.text_layout(id)->glyphs) out.emplace_back(g.glyph, g.pen);
    return out;
  };

  text::FontLibrary fonts;
  UiTree kept{fonts};
  const Scene scene = build(kept, 0);
  kept.update({1280, 720}, 1);
  int words_lines = 1;
  for (int frame = 1; frame < 40; ++frame) {
    SCOPED_TRACE(frame);
    move(kept, scene, frame);
    kept.update({1280, 720}, 1);
    UiTree fresh{fonts};
    const Scene same = build(fresh, frame);
    fresh.update({1280, 720}, 1);
    const std::pair<Id, Id> pairs[] = {{scene.number, same.number},
                                       {scene.words, same.words},
                                       {scene.panel, same.panel},
                                       {scene.shifted, same.shifted},
                                       {scene.spanning, same.spanning}};
    for (const auto& [a, b] : pairs) {
      ASSERT_EQ(kept.computed(a), fresh.computed(b)) << "node " << a;
      if (kept.text(a)) {
        ASSERT_EQ(glyphs_of(kept, a), glyphs_of(fresh, b)) << "node " << a;
      }
    }
    words_lines = std::max(words_lines, kept.text_layout(scene.words)->line_count);
  }
  EXPECT_GT(words_lines, 1);  // it did come to the edge and wrap

  // The rising number alone: moving it lays nothing out.
  UiTree alone{fonts};
  const Id number = alone.create();
  alone.set_text(number, {"1234", text::default_font, 15});
  alone.set_style(number, absolute(20, 300));
  alone.update({1280, 720}, 1);
  for (int frame = 1; frame < 10; ++frame) {
    const float f = static_cast<float>(frame);
    alone.set_style(number, absolute(20 + 0.37f * f, 300 - 1.3f * f));
    alone.update({1280, 720}, 1);
    EXPECT_EQ(alone.layout_computations(), 0u) << "frame " << frame;
  }
}

// Placing and ordering only what changed gives what doing it all gives: over a screen that
// changes every frame, each node's ComputedNode and glyphs and the draw order match those of a tree
// made from scratch in the same state.
TEST(UiTreeFollowing, EqualsATreeMadeFromScratchEveryFrame) {
  text::FontLibrary fonts;
  UiTree tree(fonts);
  testing::ChangingScreen screen(tree, {});
  std::vector<Id> ids;
  for (int frame = 0; frame < 150; ++frame) {
    SCOPED_TRACE(frame);
    screen.step(frame);
    const float scale = frame < 100 ? 1.0f : 1.25f;
    const glm::vec2 viewport = frame < 120 ? glm::vec2(1280, 720) : glm::vec2(1600, 900);
    tree.update(viewport, scale);
    UiTree fresh(fonts);
    screen.rebuild(fresh, ids);
    fresh.update(viewport, scale);
    for (Id id = 0; id < ids.size(); ++id) {
      if (ids[id] == UiTree::none) continue;
      const ComputedNode& got = tree.computed(id);
      const ComputedNode& want = fresh.computed(ids[id]);
      // A branch that is not displayed keeps the place it last had, which a new tree never had.
      if (want.visible || got.visible) {
        ASSERT_EQ(got, want) << "node " << id;
      } else {
        ASSERT_EQ(got.size, want.size) << "node " << id;
        ASSERT_EQ(got.clip, want.clip) << "node " << id;
      }
      const text::TextLayout* glyphs = tree.text_layout(id);
      const text::TextLayout* expected = fresh.text_layout(ids[id]);
      ASSERT_EQ(glyphs == nullptr, expected == nullptr);
      if (!glyphs || !fresh.computed(ids[id]).visible) continue;
      ASSERT_EQ(glyphs->glyphs.size(), expected->glyphs.size());
      for (std::size_t g = 0; g < glyphs->glyphs.size(); ++g)
        ASSERT_EQ(glyphs->glyphs[g].pen, expected->glyphs[g].pen) << "node " << id;
    }
    std::vector<Id> order;
    for (Id id : tree.draw_order()) order.push_back(ids[id]);
    ASSERT_EQ(order, std::vector<Id>(fresh.draw_order().begin(), fresh.draw_order().end()));
  }
}

// A 20 px box of its own, so every node of the layer tests has a size.
Id make_box(UiTree& tree) {
  Node style;
  style.width = style.height = Val::px(20);
  const Id id = tree.create();
  tree.set_style(id, style);
  return id;
}

// The draw order over global layers set, moved and dropped on inner nodes, and over a layered
// node destroyed and its slot reused: layers first, then the order the roots were made in.
TEST(UiTreeLayers, DrawOrderFollowsInnerLayers) {
  text::FontLibrary fonts;
  UiTree tree(fonts);
  const auto make = [&] { return make_box(tree); };
  const Id root = make(), p = make(), q = make(), t = make(), other = make();
  tree.look(other).global_z_index = GlobalZIndex{1};
  tree.set_children(root, std::vector<Id>{p, q});
  tree.set_children(p, std::vector<Id>{t});
  Id reused = UiTree::none;
  const auto display = [&](Id id, Display d) {
    Node style = tree.style(id);
    style.display = d;
    tree.set_style(id, style);
  };

  struct Step {
    const char* what;
    std::function<void()> change;
    std::function<std::vector<Id>()> order;
  };
  const std::vector<Step> steps{
      {"no inner layers", [] {}, [&] { return std::vector<Id>{root, p, t, q, other}; }},
      {"an inner node over every root", [&] { tree.look(q).global_z_index = GlobalZIndex{5}; },
       [&] { return std::vector<Id>{root, p, t, other, q}; }},
      {"a deeper one under them all", [&] { tree.look(t).global_z_index = GlobalZIndex{-1}; },
       [&] { return std::vector<Id>{t, root, p, other, q}; }},
      {"the first layer dropped", [&] { tree.look(q).global_z_index.reset(); },
       [&] { return std::vector<Id>{t, root, p, q, other}; }},
      {"a layered node destroyed and its slot reused by a plain one",
       [&] {
         tree.set_children(p, {});
         tree.destroy(t);
         reused = make();
         EXPECT_EQ(reused, t);
         tree.set_children(p, std::vector<Id>{reused});
       },
       [&] { return std::vector<Id>{root, p, reused, q, other}; }},
      {"a layer under a branch that is not displayed",
       [&] {
         tree.look(reused).global_z_index = GlobalZIndex{2};
         display(p, Display::None);
       },
       [&] { return std::vector<Id>{root, q, other}; }},
      {"the branch shown and the layered node moved to another root",
       [&] {
         display(p, Display::Flex);
         tree.set_children(p, {});
         tree.set_children(other, std::vector<Id>{reused});
       },
       [&] { return std::vector<Id>{root, p, q, other, reused}; }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    tree.update({1280, 720}, 1);
    EXPECT_EQ(std::vector<Id>(tree.draw_order().begin(), tree.draw_order().end()), step.order());
  }
}

// Each stacking context's run of the draw order is kept while nothing in it changes: a change
// inside a layered node, a root or a branch must order that context again and only leave the
// others as they were.
TEST(UiTreeLayers, KeptContextsFollowEveryChangeInsideThem) {
  text::FontLibrary fonts;
  UiTree tree(fonts);
  const auto make = [&] { return make_box(tree); };
  const Id a = make(), a1 = make(), a2 = make(), a2x = make(), b = make(), layer = make(), l1 = make(),
           l2 = make();
  tree.set_children(a, std::vector<Id>{a1, a2});
  tree.set_children(a2, std::vector<Id>{a2x});
  tree.set_children(a1, std::vector<Id>{layer});
  tree.set_children(layer, std::vector<Id>{l1, l2});
  tree.look(layer).global_z_index = GlobalZIndex{3};
  Id number = UiTree::none;
  const auto hide = [&](Id id, bool hidden) { tree.look(id).hidden = hidden; };

  struct Step {
    const char* what;
    std::function<void()> change;
    std::function<std::vector<Id>()> order;
  };
  const std::vector<Step> steps{
      {"as made", [] {}, [&] { return std::vector<Id>{a, a1, a2, a2x, b, layer, l1, l2}; }},
      {"a number comes", [&] { number = make(); },
       [&] { return std::vector<Id>{a, a1, a2, a2x, b, number, layer, l1, l2}; }},
      {"a node inside the layer hidden", [&] { hide(l2, true); },
       [&] { return std::vector<Id>{a, a1, a2, a2x, b, number, layer, l1}; }},
      {"the number goes and a leaf of a root hides", [&] {
         tree.destroy(number);
         hide(a2x, true);
       },
       [&] { return std::vector<Id>{a, a1, a2, b, layer, l1}; }},
      {"inside the layer, a node shown and another lifted over it", [&] {
         hide(l2, false);
         tree.look(l1).z_index = ZIndex{1};
       },
       [&] { return std::vector<Id>{a, a1, a2, b, layer, l2, l1}; }},
      {"a node of a root lowered under its sibling", [&] { tree.look(a2).z_index = ZIndex{-1}; },
       [&] { return std::vector<Id>{a, a2, a1, b, layer, l2, l1}; }},
      {"the layer dropped: it joins its root", [&] { tree.look(layer).global_z_index.reset(); },
       [&] { return std::vector<Id>{a, a2, a1, layer, l2, l1, b}; }},
      {"a root moved into it", [&] { tree.set_children(l2, std::vector<Id>{b}); },
       [&] { return std::vector<Id>{a, a2, a1, layer, l2, b, l1}; }},
      {"a layer again, deep down", [&] { tree.look(l2).global_z_index = GlobalZIndex{-2}; },
       [&] { return std::vector<Id>{l2, b, a, a2, a1, layer, l1}; }},
      {"a node under the deep layer hidden, then a new root", [&] {
         hide(b, true);
         number = make();
       },
       [&] { return std::vector<Id>{l2, a, a2, a1, layer, l1, number}; }},
      {"a node with children destroyed: they are roots now", [&] { tree.destroy(a1); },
       [&] { return std::vector<Id>{l2, a, a2, layer, l1, number}; }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    tree.update({1280, 720}, 1);
    EXPECT_EQ(std::vector<Id>(tree.draw_order().begin(), tree.draw_order().end()), step.order());
  }
}

}  // namespace
}  // namespace engine::ui
