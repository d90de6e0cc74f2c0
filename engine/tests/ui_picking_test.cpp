/*
 * Checks which nodes a cursor position hits, how a node's interaction state follows the pointer,
 * and how far the wheel may scroll. Nodes are built straight into a UiTree, without an app, and
 * each query updates the tree's layout before picking in it. Hits come back topmost first and stop
 * at a node that blocks. The interaction state machine and the scroll clamp are called directly
 * with given values, so they need no input system.
 */
#include "engine/ui/picking.hpp"

#include "ui_test_nodes.hpp"

#include <gtest/gtest.h>

namespace engine::ui {
namespace {

using Id = UiTree::Id;

class PickingTest : public ::testing::Test {
 protected:
  Id node(Id parent, float left, float top, float w, float h) {
    return nodes.add(parent, testing::absolute_box(left, top, w, h));
  }
  // Takes part in hovering, and blocks whatever lies below it until a test changes its focus.
  Id button(Id parent, float left, float top, float w, float h) {
    const Id id = node(parent, left, top, w, h);
    tree.look(id).interactive = true;
    tree.look(id).focus = FocusPolicy::Block;
    return id;
  }
  // Updates first, so that styles and looks changed since the last query take effect in this one.
  PickResult at(float x, float y) {
    tree.update({800, 600}, 1);
    return pick(tree, {glm::vec2(x, y)});
  }

  // The order of these three matters: the tree is built on the fonts and the builder on the tree,
  // and members are constructed from top to bottom.
  text::FontLibrary fonts;
  UiTree tree{fonts};
  testing::TreeBuilder nodes{tree, {}};
};

TEST_F(PickingTest, TheTopmostBlockingNodeHidesWhatLiesBelow) {
  const Id panel = button(UiTree::none, 0, 0, 400, 300);
  const Id inner = button(panel, 10, 10, 100, 50);
  const PickResult over_inner = at(20, 20);
  ASSERT_EQ(over_inner.hovered.size(), 1u);
  EXPECT_EQ(over_inner.hovered[0], inner);
  EXPECT_TRUE(over_inner.over_ui);
  // A passing node lets the one below take the hover as well.
  tree.look(inner).focus = FocusPolicy::Pass;
  EXPECT_EQ(at(20, 20).hovered, (std::vector<Id>{inner, panel}));
  // Out of picking: neither hovered nor blocking.
  tree.look(inner).focus = FocusPolicy::Block;
  tree.look(inner).pickable = Pickable::ignore();
  EXPECT_EQ(at(20, 20).hovered, (std::vector<Id>{panel}));
  // Outside every node: nothing, and the world gets the click.
  EXPECT_FALSE(at(500, 400).over_ui);
  EXPECT_TRUE(pick(tree, {}).hovered.empty());  // no cursor
}

TEST_F(PickingTest, OrderClipsHiddenNodesAndTransformsDecideTheHit) {
  // The two boxes coincide, so the drawing order alone decides which one is hit.
  const Id low = button(UiTree::none, 0, 0, 100, 100);
  const Id high = button(UiTree::none, 0, 0, 100, 100);
  tree.look(low).global_z_index = GlobalZIndex{3};  // made first, but drawn over the other
  EXPECT_EQ(at(50, 50).hovered, (std::vector<Id>{low}));

  const Id clipper = node(UiTree::none, 200, 0, 100, 100);
  Node clip = tree.style(clipper);
  clip.overflow = Overflow::clip();
  tree.set_style(clipper, clip);
  // Reaches far beyond its parent, which is 100 px wide and ends at x 300. At 250 it can be hit;
  // at 350 it has been clipped away.
  const Id spill = button(clipper, 0, 0, 300, 300);
  EXPECT_EQ(at(250, 50).hovered, (std::vector<Id>{spill}));
  EXPECT_TRUE(at(350, 50).hovered.empty());  // the part cut off by the clip takes no hover

  // Raised above the other node's 3, so it would win the hit if it were still displayed.
  tree.look(high).global_z_index = GlobalZIndex{5};
  Node none = tree.style(high);
  none.display = Display::None;
  tree.set_style(high, none);
  EXPECT_EQ(at(50, 50).hovered, (std::vector<Id>{low}));  // a node not displayed is not picked
  tree.look(low).hidden = true;
  EXPECT_TRUE(at(50, 50).hovered.empty());

  const Id grown = button(UiTree::none, 400, 400, 40, 40);
  // Scaling works around the centre, 420, so the 40 px box is drawn from 380 to 460 and covers
  // 385, which lies outside its laid-out place.
  tree.look(grown).transform.scale = {2, 2};
  EXPECT_EQ(at(385, 385).hovered, (std::vector<Id>{grown}));  // inside the drawn, scaled box
}

TEST_F(PickingTest, InteractionFollowsTheCursorAndTheButton) {
  // The three flags of the pointer read as held down, went down in this step, and let go in this
  // step.
  struct Step {
    const char* what;
    bool hovered;
    PointerState pointer;
    Interaction expected;
  };
  const glm::vec2 p{1, 1};
  const Step steps[] = {
      {"cursor arrives", true, {p, false, false, false}, Interaction::Hovered},
      {"button goes down", true, {p, true, true, false}, Interaction::Pressed},
      {"held", true, {p, true, false, false}, Interaction::Pressed},
      {"dragged off while held", false, {p, true, false, false}, Interaction::Pressed},
      {"let go outside", false, {p, false, false, true}, Interaction::None},
      {"back over it", true, {p, false, false, false}, Interaction::Hovered},
      {"pressed and let go over it", true, {p, true, true, false}, Interaction::Pressed},
      {"released over it", true, {p, false, false, true}, Interaction::Hovered},
      {"cursor leaves", false, {p, false, false, false}, Interaction::None},
      {"a press that began elsewhere", true, {p, true, false, false}, Interaction::Hovered},
  };
  Interaction state = Interaction::None;
  // The state is carried from step to step. A press stays with its node while the button is held,
  // even off it, and a button already down on arrival gives Hovered, not Pressed.
  for (const Step& s : steps) {
    state = next_interaction(state, s.hovered, s.pointer);
    EXPECT_EQ(state, s.expected) << s.what;
  }
}

TEST_F(PickingTest, TheWheelScrollsTheScrollingNodeAroundTheTopmostHit) {
  const Id list = node(UiTree::none, 0, 0, 200, 100);
  Node style = tree.style(list);
  style.overflow = Overflow::scroll_y();
  style.flex_direction = FlexDirection::Column;
  tree.set_style(list, style);
  std::vector<Id> rows;
  for (int i = 0; i < 5; ++i) {
    Node row;
    row.height = Val::px(40);
    // Keeps all five rows at 40 px, so that 200 px of content really overflow the list.
    row.flex_shrink = 0;
    const Id id = tree.create();
    tree.set_style(id, row);
    tree.look(id).interactive = true;
    tree.look(id).focus = FocusPolicy::Block;
    rows.push_back(id);
  }
  tree.set_children(list, rows);
  // A y of 50 falls in the second row, which spans 40 to 80. The row takes the hover, but the
  // wheel goes to the list around it.
  const PickResult hit = at(50, 50);
  EXPECT_EQ(hit.hovered, (std::vector<Id>{rows[1]}));
  ASSERT_EQ(hit.scroll_target, list);
  // 200 px of rows in 100 px: at most 100 px of scrolling, never above the top.
  EXPECT_FLOAT_EQ(scrolled(tree, list, {}, {0, 48}).offset.y, 48);
  EXPECT_FLOAT_EQ(scrolled(tree, list, {{0, 80}}, {0, 48}).offset.y, 100);
  EXPECT_FLOAT_EQ(scrolled(tree, list, {{0, 20}}, {0, -48}).offset.y, 0);
  EXPECT_FLOAT_EQ(scrolled(tree, list, {}, {30, 0}).offset.x, 0);  // the other axis does not scroll
  // Scrolled, the rows move up under the cursor.
  tree.look(list).scroll.offset.y = 40;
  EXPECT_EQ(at(50, 50).hovered, (std::vector<Id>{rows[2]}));
}

}  // namespace
}  // namespace engine::ui
