/*
 * Drives a LayoutTree through node styles and compares the boxes it computes with numbers worked
 * out by hand from the flexbox rules. The fixture builds nodes, links them, lays out from one root
 * in a 1000 by 800 window and checks boxes with a small tolerance. Table-driven tests replace the
 * tree for each case, so that no case inherits kept results. Later tests keep one tree across
 * several computes instead, because there the reuse of earlier work is what is being tested. The
 * last test compares such a long-lived tree with one rebuilt from a plain model after each change.
 */
#include "engine/ui/layout.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

namespace engine::ui {
namespace {

using Id = LayoutTree::Id;

// Sets the outer size: padding and border given to the node later lie inside w and h, and do not
// add to them.
Node sized(float w, float h) {
  Node n;
  n.width = Val::px(w);
  n.height = Val::px(h);
  return n;
}

// The position type is absolute, so the box takes its offsets from the window. With no offsets set
// it lands at 0, 0, which is why many expected root boxes start there.
Node root_box(float w, float h) {
  Node n = sized(w, h);
  n.position_type = PositionType::Absolute;
  return n;
}

// Expected place and size of a node. x and y count from the parent's corner, not the window's: in
// the UI scale test the root sits at x 20, and its child is still expected at 10.
struct Box {
  float x, y, w, h;
};

// Holds one tree with one root, plus the child lists needed to build it node by node.
class LayoutTest : public ::testing::Test {
 protected:
  // Appends a node to its parent. The tree takes a parent's whole child list at once, so the list
  // is kept here, extended by one id and handed over again. With none as the parent, the node
  // stays unattached and can serve as a root.
  Id add(Id parent, const Node& style) {
    const Id id = tree.create(style);
    if (parent != LayoutTree::none) {
      children[parent].push_back(id);
      tree.set_children(parent, children[parent]);
    }
    return id;
  }
  // Also remembers the id, which compute() and later add() calls use; a second call makes the
  // newer node the root.
  Id root(const Node& style) { return root_id = add(LayoutTree::none, style); }
  // The window size is fixed, so percentages on a root resolve against 1000 across and 800 down.
  void compute(float scale = 1) { tree.compute(root_id, {1000, 800}, scale); }
  // The tolerance of 0.01 px absorbs float rounding from divided room, while still catching an
  // error of a whole or half pixel.
  void expect_box(Id id, Box b) {
    const LayoutBox& box = tree.layout(id);
    EXPECT_NEAR(box.location.x, b.x, 0.01f) << "x";
    EXPECT_NEAR(box.location.y, b.y, 0.01f) << "y";
    EXPECT_NEAR(box.size.x, b.w, 0.01f) << "width";
    EXPECT_NEAR(box.size.y, b.h, 0.01f) << "height";
  }

  LayoutTree tree;
  // Mirrors the tree's child lists by parent id. It must be cleared whenever the tree is replaced:
  // a new tree hands out the same ids again, and a stale list would link nodes that do not exist
  // in it.
  std::map<Id, std::vector<Id>> children;
  Id root_id = LayoutTree::none;
};

// Checks where the free room along the main axis goes, for each way of justifying.
TEST_F(LayoutTest, JustifyContentPlacesARow) {
  struct Case {
    JustifyContent justify;
    float x0, x1, x2;
  };
  // 400 wide, padding 10, gap 10, three 50 px items: 210 px of free room.
  const Case cases[] = {
      {JustifyContent::Default, 10, 70, 130},
      {JustifyContent::Start, 10, 70, 130},
      {JustifyContent::End, 220, 280, 340},
      {JustifyContent::Center, 115, 175, 235},
      {JustifyContent::SpaceBetween, 10, 175, 340},
      {JustifyContent::SpaceAround, 45, 175, 305},
      {JustifyContent::SpaceEvenly, 62.5f, 175, 287.5f},
  };
  // The 210 px of free room come from 400 - 20 padding - 150 items - 20 gaps. Center puts half of
  // it in front: 10 + 105 = 115. SpaceAround gives each item 70, half on either side, so the first
  // starts at 10 + 35 = 45. SpaceEvenly makes four equal parts of 52.5, giving 62.5. The gap of 10
  // is added on top of the shared room, so the middle item stays at 175 in all of the centred and
  // spaced cases.
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.justify));
    tree = LayoutTree();
    children.clear();
    Node style = root_box(400, 100);
    style.padding = UiRect::all(Val::px(10));
    style.column_gap = Val::px(10);
    style.justify_content = c.justify;
    root(style);
    const Id a = add(root_id, sized(50, 20)), b = add(root_id, sized(50, 20)),
             d = add(root_id, sized(50, 20));
    compute();
    expect_box(a, {c.x0, 10, 50, 20});
    expect_box(b, {c.x1, 10, 50, 20});
    expect_box(d, {c.x2, 10, 50, 20});
  }
}

// Checks the cross axis of a row 100 px high: the container's align_items applies unless the
// item's align_self says otherwise.
TEST_F(LayoutTest, CrossAlignmentAndStretch) {
  struct Case {
    AlignItems items;
    AlignSelf self;
    bool fixed_height;
    Box expected;
  };
  // An item 20 px high leaves 80 px free, so End puts it at y 80 and Center at 40. The last two
  // rows set Center on the container and expect the item's own value to win.
  const Case cases[] = {
      {AlignItems::Default, AlignSelf::Auto, false, {0, 0, 50, 100}},  // stretched
      {AlignItems::Stretch, AlignSelf::Auto, true, {0, 0, 50, 20}},    // a set height is kept
      {AlignItems::Start, AlignSelf::Auto, true, {0, 0, 50, 20}},
      {AlignItems::End, AlignSelf::Auto, true, {0, 80, 50, 20}},
      {AlignItems::Center, AlignSelf::Auto, true, {0, 40, 50, 20}},
      {AlignItems::Center, AlignSelf::End, true, {0, 80, 50, 20}},
      {AlignItems::Center, AlignSelf::Stretch, false, {0, 0, 50, 100}},
  };
  for (const Case& c : cases) {
    // Joins both enum values into one number, so that a failing combination can be told from the
    // others.
    SCOPED_TRACE(static_cast<int>(c.items) * 10 + static_cast<int>(c.self));
    tree = LayoutTree();
    children.clear();
    Node style = root_box(400, 100);
    style.align_items = c.items;
    root(style);
    Node item;
    item.width = Val::px(50);
    // Without this the height stays automatic, which stretching needs; a set height would win over
    // it.
    if (c.fixed_height) item.height = Val::px(20);
    item.align_self = c.self;
    const Id child = add(root_id, item);
    compute();
    expect_box(child, c.expected);
  }
}

// Checks how items divide the room left over, or the room lacking, along a row, including items
// held by a minimum or maximum.
TEST_F(LayoutTest, GrowAndShrinkShareTheRoom) {
  struct Item {
    Val width, min_width, max_width, basis;
    float grow, shrink;
  };
  // One row container with its items; widths holds the expected result for the item at the same
  // index.
  struct Case {
    const char* name;
    float container;
    std::vector<Item> items;
    std::vector<float> widths;
  };
  const Val a = Val::automatic();
  const Case cases[] = {
      {"grow by factors", 300, {{a, a, a, Val::px(0), 1, 1}, {a, a, a, Val::px(0), 2, 1}}, {100, 200}},
      {"fractional grow takes its share", 300, {{Val::px(100), a, a, a, 0.25f, 1}}, {150}},
      {"shrink by factor times basis",
       300,
       {{Val::px(200), a, a, a, 0, 1}, {Val::px(200), a, a, a, 0, 3}},
       {175, 125}},
      {"max freezes a growing item",
       300,
       {{a, a, Val::px(50), Val::px(0), 1, 1}, {a, a, a, Val::px(0), 1, 1}},
       {50, 250}},
      {"min freezes a shrinking item",
       300,
       {{Val::px(200), Val::px(180), a, a, 0, 1}, {Val::px(200), a, a, a, 0, 1}},
       {180, 120}},
      {"no shrink keeps the size",
       300,
       {{Val::px(200), a, a, a, 0, 0}, {Val::px(200), a, a, a, 0, 1}},
       {200, 100}},
      {"percent basis", 300, {{a, a, a, Val::percent(50), 0, 1}, {a, a, a, a, 1, 1}}, {150, 150}},
  };
  // When shrinking, the lacking room is split by factor times basis: two 200 px items in 300 lack
  // 100, weights 200 and 600 take 25 and 75, leaving 175 and 125. A clamped item is frozen and the
  // others absorb the rest: with a minimum of 180 the first loses just 20, so the second loses 80
  // and ends at 120. Grow factors that sum to less than 1 leave room unused: 0.25 of the free 200
  // is 50, hence 150.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tree = LayoutTree();
    children.clear();
    root(root_box(c.container, 50));
    std::vector<Id> ids;
    for (const Item& item : c.items) {
      Node n;
      n.width = item.width;
      n.min_width = item.min_width;
      n.max_width = item.max_width;
      n.flex_basis = item.basis;
      n.flex_grow = item.grow;
      n.flex_shrink = item.shrink;
      ids.push_back(add(root_id, n));
    }
    compute();
    // The items stand edge to edge with no gap, so each expected x is the sum of the widths before
    // it. Their height of 50 comes from stretching to the container.
    float x = 0;
    for (std::size_t i = 0; i < ids.size(); ++i) {
      expect_box(ids[i], {x, 0, c.widths[i], 50});
      x += c.widths[i];
    }
  }
}

// A leaf like a text of two 100 px words: 200 px on one line, 100 px at least.
MeasureFn two_words() {
  return [](std::optional<float> known, std::optional<float>, AvailableSpace width, AvailableSpace) {
    // A width already decided by the layout wins. Otherwise a min-content query gets the widest
    // word, a definite offer is taken as it is, and an unbounded one gets the whole line.
    float w = known.value_or(width.kind == AvailableSpace::Kind::MinContent ? 100
                             : width.is_definite()                          ? width.value
                                                                            : 200);
    // Text does not spread beyond its single line, so an offer of 300 still measures 200. Below
    // 200 the words no longer fit side by side and the height doubles from 20 to 40.
    w = std::min(w, 200.0f);
    return glm::vec2(w, w >= 200 ? 20 : 40);
  };
}

// Checks the automatic minimum width: an item with no set minimum stops shrinking at its
// min-content width, unless the minimum is set to 0 or its overflow is clipped.
TEST_F(LayoutTest, ItemsDoNotShrinkBelowTheirContentUnlessAllowed) {
  struct Case {
    const char* name;
    float container;
    Val min_width;
    Overflow overflow;
    float width, height;
  };
  // Both texts want 200 px. In 300 they lack 100 and lose 50 each, so they wrap at 150. In 120 an
  // equal share would be 60, but the 100 px word holds them, and together they overflow the
  // container by 80.
  const Case cases[] = {
      {"room for both", 400, Val::automatic(), {}, 200, 20},
      {"shrinks and wraps", 300, Val::automatic(), {}, 150, 40},
      {"stops at the widest word", 120, Val::automatic(), {}, 100, 40},
      {"min width 0 allows less", 120, Val::px(0), {}, 60, 40},
      {"clipping allows less", 120, Val::automatic(), Overflow::clip(), 60, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tree = LayoutTree();
    children.clear();
    Node row = root_box(c.container, 100);
    // Stretching would make both items 100 px high and hide the measured height that the cases
    // check.
    row.align_items = AlignItems::Start;
    root(row);
    Node text;
    text.min_width = c.min_width;
    text.overflow = c.overflow;
    const Id first = add(root_id, text), second = add(root_id, text);
    tree.set_measure(first, two_words());
    tree.set_measure(second, two_words());
    compute();
    expect_box(first, {0, 0, c.width, c.height});
    expect_box(second, {c.width, 0, c.width, c.height});
  }
}

// Two items and a gap take 170 of the 200 px; a third would need 260, so it starts a new line. The
// first line is as high as its tallest item, 30, which puts the second at 30 + 5 = 35. No height
// is set on the container, so it becomes 30 + 5 + 30 = 65.
TEST_F(LayoutTest, WrapBreaksLinesAndSizesTheContainer) {
  Node style;
  style.position_type = PositionType::Absolute;
  style.width = Val::px(200);
  style.flex_wrap = FlexWrap::Wrap;
  style.column_gap = Val::px(10);
  style.row_gap = Val::px(5);
  style.align_items = AlignItems::Start;
  root(style);
  const Id a = add(root_id, sized(80, 30)), b = add(root_id, sized(80, 20)), c = add(root_id, sized(80, 30));
  compute();
  expect_box(root_id, {0, 0, 200, 65});
  expect_box(a, {0, 0, 80, 30});
  expect_box(b, {90, 0, 80, 20});
  expect_box(c, {0, 35, 80, 30});
}

// The container has no size of its own here: its width comes from the widest child, 120, and its
// height from the stacked children, gaps and margins.
TEST_F(LayoutTest, ColumnsWithGapsNegativeMarginsAndHiddenNodes) {
  Node style;
  style.position_type = PositionType::Absolute;
  style.flex_direction = FlexDirection::Column;
  style.row_gap = Val::px(2.5f);
  style.align_items = AlignItems::Start;
  root(style);
  const Id title = add(root_id, sized(120, 76));
  Node pulled = sized(100, 76);
  // A negative margin pulls this node, and everything after it, upwards. The last node therefore
  // starts at 54.5 + 76 + 2.5 = 133, and the container ends at 143.
  pulled.margin.top = Val::px(-24);
  const Id second = add(root_id, pulled);
  Node hidden = sized(100, 30);
  hidden.display = Display::None;
  const Id gone = add(root_id, hidden);
  // Has a size and is not hidden itself, yet must come out empty because its parent is not
  // displayed.
  const Id inner = add(gone, sized(10, 10));
  const Id last = add(root_id, sized(50, 10));
  compute();
  expect_box(title, {0, 0, 120, 76});
  expect_box(second, {0, 54.5f, 100, 76});  // 76 + 2.5 gap - 24
  expect_box(gone, {0, 0, 0, 0});
  expect_box(inner, {0, 0, 0, 0});
  expect_box(last, {0, 133, 50, 10});  // the hidden node takes no room and no gap
  expect_box(root_id, {0, 0, 120, 143});
}

// Checks percentages against the parent's size, their limits, and that width and height include
// padding and border.
TEST_F(LayoutTest, PercentagesMinAndMaxAndBorderBox) {
  Node style = root_box(400, 200);
  style.flex_direction = FlexDirection::Column;
  style.align_items = AlignItems::Start;
  root(style);
  struct Case {
    Node node;
    Box expected;
  };
  Node half;
  half.width = Val::percent(50);
  half.height = Val::percent(25);
  Node capped = half;
  capped.max_width = Val::px(150);
  Node floored = half;
  floored.min_width = Val::px(300);
  Node boxed = sized(100, 40);
  boxed.padding = UiRect::all(Val::px(10));
  boxed.border = UiRect::all(Val::px(5));
  // Padding of 20 on both sides needs 40 px, more than the 10 asked for, so the box grows to hold
  // its padding.
  Node too_small = sized(10, 10);
  too_small.padding = UiRect::all(Val::px(20));
  const Case cases[] = {{half, {0, 0, 200, 50}},
                        {capped, {0, 0, 150, 50}},
                        {floored, {0, 0, 300, 50}},
                        {boxed, {0, 0, 100, 40}},
                        {too_small, {0, 0, 40, 40}}};
  for (const Case& c : cases) {
    tree = LayoutTree();
    children.clear();
    root(style);
    const Id child = add(root_id, c.node);
    compute();
    expect_box(child, c.expected);
  }
  // Content sits inside padding and border; a stretched child fills the content box.
  tree = LayoutTree();
  children.clear();
  // Padding and border take 15 px on each side, so the content box starts at 15, 15 and measures
  // 70 by 30. The child has no width, which lets it stretch, and its height of 100 percent refers
  // to that content box.
  Node frame = root_box(100, 60);
  frame.flex_direction = FlexDirection::Column;
  frame.padding = UiRect::all(Val::px(10));
  frame.border = UiRect::all(Val::px(5));
  root(frame);
  Node fill;
  fill.height = Val::percent(100);
  const Id child = add(root_id, fill);
  compute();
  expect_box(child, {15, 15, 70, 30});
}

// Checks that absolute boxes are placed inside the parent's border but ignore its padding, and
// that a root uses the window in the parent's place.
TEST_F(LayoutTest, AbsoluteBoxesUseTheParentPaddingBoxAndTheWindowForRoots) {
  Node frame = root_box(400, 300);
  frame.border = UiRect::all(Val::px(2));
  frame.padding = UiRect::all(Val::px(10));
  root(frame);
  // Takes the offsets in the order left, right, top, bottom, then width and height. Passing
  // automatic leaves that side or size to the layout.
  const auto absolute = [](Val l, Val r, Val t, Val b, Val w, Val h) {
    Node n;
    n.position_type = PositionType::Absolute;
    n.left = l, n.right = r, n.top = t, n.bottom = b, n.width = w, n.height = h;
    return n;
  };
  const Val a = Val::automatic();
  const Id offsets = add(root_id, absolute(Val::px(10), a, Val::px(20), a, Val::px(50), Val::px(50)));
  const Id corner = add(root_id, absolute(a, Val::px(0), a, Val::px(0), Val::px(50), Val::px(50)));
  // Both horizontal offsets are set and the width is not, so the width is what remains between
  // them: 400 less two borders of 2.
  const Id spanning = add(root_id, absolute(Val::px(0), Val::px(0), a, a, a, Val::px(10)));
  // Centres a box of known width: its left edge goes to half of the 396 px between the borders,
  // 198, and a margin of minus half its width pulls it back.
  Node centred = absolute(Val::percent(50), a, a, Val::px(160), Val::px(340), Val::px(20));
  centred.margin.left = Val::px(-170);
  const Id tooltip = add(root_id, centred);
  const Id full = add(root_id, absolute(Val::px(0), a, Val::px(0), Val::px(0), Val::percent(100), a));
  compute();
  expect_box(offsets, {12, 22, 50, 50});
  expect_box(corner, {348, 248, 50, 50});
  expect_box(spanning, {2, 12, 396, 10});  // no vertical offset: the content box's start
  expect_box(tooltip, {2 + 198 - 170, 300 - 2 - 160 - 20, 340, 20});
  expect_box(full, {2, 2, 396, 296});

  // A box without offsets on an axis keeps the place the parent's alignment gives it.
  tree = LayoutTree();
  children.clear();
  Node button = root_box(84, 112);
  button.flex_direction = FlexDirection::Column;
  button.align_items = AlignItems::Center;
  root(button);
  // Just the top is given. Across, the parent centres its items, so x is (84 - 20) / 2 = 32.
  const Id cooldown = add(root_id, absolute(a, a, Val::px(38), a, Val::px(20), Val::px(10)));
  compute();
  expect_box(cooldown, {32, 38, 20, 10});

  tree = LayoutTree();
  children.clear();
  root(absolute(Val::percent(10), a, Val::percent(50), a, Val::percent(50), Val::percent(25)));
  compute();
  expect_box(root_id, {100, 400, 500, 200});
}

// A relative offset is applied after the row is placed: the neighbour still starts at 50, as if
// the first item had not moved.
TEST_F(LayoutTest, RelativeOffsetsShiftWithoutMovingNeighbours) {
  root(root_box(300, 100));
  Node shifted = sized(50, 50);
  shifted.left = Val::px(5);
  shifted.top = Val::px(-3);
  const Id a = add(root_id, shifted), b = add(root_id, sized(50, 50));
  compute();
  expect_box(a, {5, -3, 50, 50});
  expect_box(b, {50, 0, 50, 50});
}

// At scale 2 the padding is 10, so the content box is 180 wide and half of it is 90; percentages
// themselves are not scaled. The second compute changes just the scale on the same tree, so
// results kept from the first must not be reused.
TEST_F(LayoutTest, TheUiScaleMultipliesEveryPixelLength) {
  Node style = root_box(100, 50);
  style.left = Val::px(10);
  style.padding = UiRect::all(Val::px(5));
  root(style);
  Node half;
  half.width = Val::percent(50);
  const Id child = add(root_id, half);
  compute(2);
  expect_box(root_id, {20, 0, 200, 100});
  expect_box(child, {10, 10, 90, 80});  // half the content box
  compute(1);
  expect_box(root_id, {10, 0, 100, 50});
}

// Five rows of 40 overflow a box of 100. The box keeps its size, while content_size reports the
// full extent with the padding at both ends.
TEST_F(LayoutTest, ContentSizeCoversTheChildrenForScrolling) {
  Node list = root_box(200, 100);
  list.flex_direction = FlexDirection::Column;
  list.overflow = Overflow::scroll_y();
  list.padding = UiRect::px(0, 0, 4, 6);
  root(list);
  for (int i = 0; i < 5; ++i) {
    Node row = sized(200, 40);
    // Otherwise the rows could be squeezed into the box, leaving nothing to scroll.
    row.flex_shrink = 0;
    add(root_id, row);
  }
  compute();
  EXPECT_FLOAT_EQ(tree.layout(root_id).content_size.y, 4 + 200 + 6);
  EXPECT_FLOAT_EQ(tree.layout(root_id).size.y, 100);
}

// Uses computations(), the work done by the latest compute, to show that an unchanged tree costs
// nothing and a single changed leaf costs a small part of a full layout.
TEST_F(LayoutTest, OnlyChangedBranchesAreLaidOutAgain) {
  Node column = root_box(800, 600);
  column.flex_direction = FlexDirection::Column;
  root(column);
  std::vector<Id> leaves;
  for (int row = 0; row < 20; ++row) {
    const Id r = add(root_id, Node{});
    for (int i = 0; i < 10; ++i) {
      const Id leaf = add(r, Node{});
      tree.set_measure(leaf, two_words());
      leaves.push_back(leaf);
    }
  }
  compute();
  const std::size_t full = tree.computations();
  compute();
  EXPECT_EQ(tree.computations(), 0u);
  tree.set_style(leaves[3], tree.style(leaves[3]));  // the same style changes nothing
  compute();
  EXPECT_EQ(tree.computations(), 0u);
  tree.mark_dirty(leaves[3]);
  compute();
  EXPECT_GT(tree.computations(), 0u);
  // The changed leaf sits in one of 20 rows, so its pass must stay below a fifth of the full one.
  // The bound is loose, leaving room for work on its siblings and ancestors.
  EXPECT_LT(tree.computations() * 5, full);
  expect_box(leaves[3], {300, 0, 100, 40});  // shrunk to the widest word
}

// Hiding a root empties the boxes below it as well, and showing it again must bring them back
// without touching the child.
TEST_F(LayoutTest, HiddenRootsAndRemovedNodesLeaveNoBoxes) {
  Node style = root_box(100, 100);
  style.display = Display::None;
  root(style);
  const Id child = add(root_id, sized(10, 10));
  compute();
  expect_box(root_id, {0, 0, 0, 0});
  expect_box(child, {0, 0, 0, 0});
  style.display = Display::Flex;
  tree.set_style(root_id, style);
  compute();
  expect_box(child, {0, 0, 10, 10});
  // The child is detached before it is destroyed. Its id is handed out again by the next create,
  // and a list still holding it would adopt the new node.
  tree.set_children(root_id, {});
  tree.destroy(child);
  EXPECT_EQ(tree.create(), child);  // the slot is reused
}

// A screen kept hidden between frames: whatever happens in it, or to nodes moved in and out of it,
// every box matches a tree made from scratch in the same state, and a frame in which nothing
// happened in it writes no box of it.
TEST(LayoutHiddenScreen, KeepsTheBoxesOfAFreshTree) {
  // The state the tree should be in, as plain lists indexed by node id, from which a fresh tree
  // can be built at any step.
  struct Model {
    std::vector<Node> styles;
    std::vector<std::vector<Id>> children;
    std::vector<float> text_width;  // a measured leaf's content width, or none
    std::vector<Id> roots;
  };
  // The measure function keeps a pointer, so a text can change width without being set again. The
  // pointed-to float must stay at its address for as long as the tree may measure.
  const auto measure_of = [](const float* width) {
    return [width](std::optional<float>, std::optional<float>, AvailableSpace, AvailableSpace) {
      return glm::vec2(*width, 12);
    };
  };
  Model m;
  // Adds to the model alone. The index it returns serves as the tree's id too, which works because
  // a tree without destroyed nodes numbers them in order of creation.
  const auto node = [&](const Node& style, float text = -1) {
    m.styles.push_back(style);
    m.children.emplace_back();
    m.text_width.push_back(text);
    return static_cast<Id>(m.styles.size() - 1);
  };
  Node hidden = root_box(400, 300);
  hidden.display = Display::None;
  Node column;
  column.flex_direction = FlexDirection::Column;
  column.padding = UiRect::all(Val::px(4));
  const Id screen = node(hidden), panel = node(column), a = node(sized(30, 20)), b = node(Node{}, 50);
  const Id hud = node(root_box(200, 100)), slot = node(sized(10, 10));
  m.children[screen] = {panel};
  m.children[panel] = {a, b};
  m.children[hud] = {slot};
  m.roots = {screen, hud};

  // The followed tree takes every change as the game makes it; `widths` outlives both trees' measures.
  std::vector<float> widths(16, 0);
  LayoutTree kept;
  // All nodes are created before any are linked, since a parent may name children with higher ids.
  for (Id id = 0; id < m.styles.size(); ++id) kept.create(m.styles[id]);
  for (Id id = 0; id < m.styles.size(); ++id) {
    kept.set_children(id, m.children[id]);
    widths[id] = m.text_width[id];
    if (m.text_width[id] >= 0) kept.set_measure(id, measure_of(&widths[id]));
  }
  // This and set_style change the model and the followed tree together; changing just one would
  // make the comparison below meaningless.
  const auto set_children = [&](Id id, std::vector<Id> list) {
    m.children[id] = list;
    kept.set_children(id, list);
  };
  const auto set_style = [&](Id id, const Node& style) {
    m.styles[id] = style;
    kept.set_style(id, style);
  };

  // The steps run in order on the same tree, each starting from the state left by the one before.
  struct Step {
    const char* what;
    std::function<void()> change;
    bool screen_written;  // whether laying out the hidden screen may write its boxes
  };
  Node shown = hidden;
  shown.display = Display::Flex;
  const std::vector<Step> steps{
      {"first frame", [] {}, true},
      {"nothing happens", [] {}, false},
      {"a text in it changes",
       [&] {
         widths[b] = m.text_width[b] = 70;
         kept.mark_dirty(b);
       },
       true},
      {"nothing happens again", [] {}, false},
      {"a node moves out to the shown root",
       [&] {
         // The node leaves its old parent's list before it joins the new one, so it does not stand
         // in two lists at once.
         set_children(panel, {b});
         set_children(hud, {slot, a});
       },
       true},
      {"it comes back", [&] {
         set_children(hud, {slot});
         set_children(panel, {a, b});
       },
       true},
      {"the screen is shown", [&] { set_style(screen, shown); }, true},
      {"and hidden again", [&] { set_style(screen, hidden); }, true},
      {"a panel's style changes in it", [&] { set_style(panel, sized(90, 40)); }, true},
      {"a node is added to it",
       [&] {
         const Id c = node(sized(5, 5));
         // Must directly follow the model's addition, so that the tree gives the new node the same
         // id.
         kept.create(m.styles[c]);
         set_children(panel, {a, b, c});
       },
       true},
      {"its offsets alone change", [&] {
         // Moving a hidden screen leaves its boxes empty, so even though its style changed,
         // nothing should be written.
         Node moved = hidden;
         moved.left = Val::px(25);
         set_style(screen, moved);
       },
       false},
      {"a node leaves it for a root of its own",
       [&] {
         set_children(panel, {b});
         m.roots.push_back(a);
       },
       true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    for (Id root : m.roots) {
      kept.compute(root, {1000, 800}, 1);
      // Read right after the screen's own compute, before another root is laid out, so that the
      // list speaks of the screen alone.
      if (root == screen && !step.screen_written) {
        EXPECT_TRUE(kept.written().empty());
      }
    }
    // A copy of its own for the fresh tree, declared before it so that the floats outlive the
    // measures pointing at them.
    std::vector<float> fresh_widths(m.text_width);
    LayoutTree fresh;
    for (Id id = 0; id < m.styles.size(); ++id) fresh.create(m.styles[id]);
    for (Id id = 0; id < m.styles.size(); ++id) {
      fresh.set_children(id, m.children[id]);
      if (m.text_width[id] >= 0) fresh.set_measure(id, measure_of(&fresh_widths[id]));
    }
    for (Id root : m.roots) fresh.compute(root, {1000, 800}, 1);
    // Compared exactly, without a tolerance: reused results should be the same floats that a full
    // layout gives. Hidden nodes are included, which catches boxes left over from when they were
    // shown.
    for (Id id = 0; id < m.styles.size(); ++id) {
      const LayoutBox& got = kept.layout(id);
      const LayoutBox& want = fresh.layout(id);
      EXPECT_EQ(got.location, want.location) << "node " << id;
      EXPECT_EQ(got.size, want.size) << "node " << id;
      EXPECT_EQ(got.content_size, want.content_size) << "node " << id;
      EXPECT_EQ(got.border, want.border) << "node " << id;
      EXPECT_EQ(got.padding, want.padding) << "node " << id;
    }
  }
}

}  // namespace
}  // namespace engine::ui
