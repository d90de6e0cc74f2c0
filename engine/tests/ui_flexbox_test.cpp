// Layouts with boxes computed by hand from the CSS flexbox rules: one row a case.
#include "engine/ui/layout.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace engine::ui {
namespace {

using Id = LayoutTree::Id;

// A chainable style, so a row of the table reads as one line.
struct S {
  // Starts with the defaults of Node, so a property that a row of the table doesn't name keeps its
  // default value.
  Node n;
  // The setters share one form: the comma operator assigns first, then yields *this as an lvalue,
  // so the next call in the chain changes the same object. A chain begun on a temporary S() is
  // copied into Row::style before that temporary ends; don't keep the returned reference beyond
  // the full expression.
  S& w(float v) { return n.width = Val::px(v), *this; }
  S& h(float v) { return n.height = Val::px(v), *this; }
  S& wp(float v) { return n.width = Val::percent(v), *this; }
  // A percentage is taken of the parent's content box: in a 100 px high parent with 10 px padding,
  // 50 percent is half of 80, so 40.
  S& hp(float v) { return n.height = Val::percent(v), *this; }
  S& min_w(float v) { return n.min_width = Val::px(v), *this; }
  S& min_h(float v) { return n.min_height = Val::px(v), *this; }
  // The limit applies after a percentage is resolved: 50 percent of 400 is 200, which a maximum of
  // 150 cuts to 150.
  S& max_w(float v) { return n.max_width = Val::px(v), *this; }
  S& col() { return n.flex_direction = FlexDirection::Column, *this; }
  // Free cross room is shared among the lines. In the 100 px high case the lines need 20 and 0
  // with a 10 px gap, so 70 is left and each line gains 35; the second starts at 55 + 10 = 65.
  S& wrap() { return n.flex_wrap = FlexWrap::Wrap, *this; }
  // Centring may give negative positions: two 80 px items in 100 px overflow by 60, so the first
  // starts at -30 and the second at 50.
  S& justify(JustifyContent j) { return n.justify_content = j, *this; }
  S& items(AlignItems a) { return n.align_items = a, *this; }
  // Overrides the parent's items() for this one child.
  S& self(AlignSelf a) { return n.align_self = a, *this; }
  // Shares out the room left after base sizes and margins. In 300 px, bases 100 and 50 and margins
  // of 20 leave 130; factors 1 and 3 turn that into 32.5 and 97.5, so the widths are 132.5 and
  // 147.5.
  S& grow(float g) { return n.flex_grow = g, *this; }
  // The factor is weighted by the base size. Two 150 px items in 200 px overflow by 100; factors 1
  // and 2 weigh 150 and 300, so the first loses 33.3 and the second 66.7.
  S& shrink(float v) { return n.flex_shrink = v, *this; }
  S& basis(float v) { return n.flex_basis = Val::px(v), *this; }
  // The sides go left, right, top, bottom. Percentages on all four refer to the parent's width, so
  // a 5 percent top margin in a 400 x 100 parent is 20, not 5.
  S& margin(UiRect m) { return n.margin = m, *this; }
  S& pad(float v) { return n.padding = UiRect::all(Val::px(v)), *this; }
  S& border(float v) { return n.border = UiRect::all(Val::px(v)), *this; }
  // The row gap comes first. In a column it is the row gap that separates the children, in a row
  // the column gap.
  S& gaps(Val row, Val column) { return n.row_gap = row, n.column_gap = column, *this; }
  S& abs() { return n.position_type = PositionType::Absolute, *this; }
  // The order is left, right, top, bottom, and an automatic side leaves the position to the
  // opposite one. For an absolute child, percentages refer to the padding box: with a 2 px border
  // in 200 px, 10 percent from the right is 19.6, so a 20 px box starts at 198 - 19.6 - 20 =
  // 158.4.
  S& offsets(Val l, Val r, Val t, Val b) { return n.left = l, n.right = r, n.top = t, n.bottom = b, *this; }
  // Such a child is expected to have an all-zero box and to add no gap either: the next sibling
  // after a 50 px item starts at 60, not 70.
  S& none() { return n.display = Display::None, *this; }
};

struct Box {
  float x, y, w, h;
};

// A leaf like a text of two 100 px words: 200 px on one line, 100 px at least.
glm::vec2 two_words(std::optional<float> known, std::optional<float>, AvailableSpace width, AvailableSpace) {
  // A width already fixed by the layout wins; then comes the narrowest width when min-content is
  // asked for, then the room offered, and otherwise the full line.
  float w = known.value_or(width.kind == AvailableSpace::Kind::MinContent ? 100
                           : width.is_definite()                          ? width.value
                                                                          : 200);
  // Room beyond the text doesn't widen it: 400 becomes 200 and one line of 20. With 150 the width
  // stays 150 and the words take two lines, 40 high.
  w = std::min(w, 200.0f);
  return {w, w >= 200 ? 20 : 40};
}

// The rows of a case must begin with the root, since the test computes from the first one, and a
// parent must come before its children. Siblings are laid out in the order of their rows.
struct Row {
  int parent;  // index of an earlier row; -1 for the root
  S style;
  Box expected;  // from the parent's border box
  // Gives the node two_words as its measure function, so its size comes from the text rather than
  // from children.
  bool text = false;
};

struct Case {
  const char* name;
  std::vector<Row> nodes;
  // GoogleTest finds this through argument-dependent lookup and prints the case's name on a
  // failure instead of the raw bytes of the struct.
  friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
};

constexpr Val px(float v) { return Val::px(v); }
constexpr Val pct(float v) { return Val::percent(v); }
const Val a = Val::automatic();
using J = JustifyContent;
using A = AlignItems;

// Each entry is a name, then the rows of one tree. Expected positions are relative to the direct
// parent, not to the root, so a child at 0, 0 moves along with its parent. Fractions are written
// as the sum that gives them, such as 100.0f / 3 for 100 px of free room split by space-evenly
// into three parts.
const Case cases[] = {
    // A child's own pass grows the item stack under the parent's loops.
    {"auto column in auto column",
     {{-1, S().col(), {0, 0, 100, 100}},
      {0, S().col(), {0, 0, 100, 100}},
      {1, S().w(100).h(100), {0, 0, 100, 100}}}},
    {"row wider than its centred parent",
     {{-1, S().w(200).h(100).justify(J::Center).items(A::Center), {0, 0, 200, 100}},
      {0, S().w(300).shrink(0), {-50, 40, 300, 20}},
      {1, S().w(50).h(20), {0, 0, 50, 20}}}},
    {"row wider than its centred parent, with a margin",
     {{-1, S().w(200).h(100).justify(J::Center).items(A::Center), {0, 0, 200, 100}},
      {0, S().w(300).shrink(0).margin(UiRect::px(20, 0, 0, 0)), {-40, 40, 300, 20}},
      {1, S().w(50).h(20), {0, 0, 50, 20}}}},
    {"row wider than its end-aligned parent, with margins",
     {{-1, S().w(200).h(100).justify(J::End).items(A::End), {0, 0, 200, 100}},
      {0, S().w(300).shrink(0).margin(UiRect::px(20, 0, 0, 5)), {-100, 75, 300, 20}},
      {1, S().w(50).h(20), {0, 0, 50, 20}}}},
    {"column with padding keeps its wider child's min-content",
     {{-1, S().w(200).h(100).items(A::Start), {0, 0, 200, 100}},
      {0, S().col().pad(10), {0, 0, 320, 40}},
      {1, S().w(300).h(20), {10, 10, 300, 20}}}},
    {"column with min width shrinks to the row, its child overflows",
     {{-1, S().w(200).h(100).items(A::Start), {0, 0, 200, 100}},
      {0, S().col().min_w(150).pad(10), {0, 0, 200, 40}},
      {1, S().w(300).h(20), {10, 10, 300, 20}}}},

    // A wrapping row that is not stretched fits its content: one line at most, the room at least.
    {"wrapping row in a start-aligned column takes the room",
     {{-1, S().w(200).col().items(A::Start), {0, 0, 200, 40}},
      {0, S().wrap(), {0, 0, 200, 40}},
      {1, S().w(150).h(20), {0, 0, 150, 20}},
      {1, S().w(80).h(20), {0, 20, 80, 20}}}},
    {"wrapping row with room to spare is one line",
     {{-1, S().w(400).col().items(A::Start), {0, 0, 400, 20}},
      {0, S().wrap(), {0, 0, 230, 20}},
      {1, S().w(150).h(20), {0, 0, 150, 20}},
      {1, S().w(80).h(20), {150, 0, 80, 20}}}},

    // Percentage gaps refer to a size the container sets; against an automatic one they are 0.
    {"percent row gap in an automatic height is 0",
     {{-1, S().w(100).col().gaps(pct(30), px(0)), {0, 0, 100, 60}},
      {0, S().h(20), {0, 0, 100, 20}},
      {0, S().h(20), {0, 20, 100, 20}},
      {0, S().h(20), {0, 40, 100, 20}}}},
    {"percent row gap of a set height",
     {{-1, S().w(100).h(200).col().gaps(pct(10), px(0)), {0, 0, 100, 200}},
      {0, S().h(20), {0, 0, 100, 20}},
      {0, S().h(20), {0, 40, 100, 20}},
      {0, S().h(20), {0, 80, 100, 20}}}},
    {"percent column gap of the content box",
     {{-1, S().w(220).h(50).pad(10).gaps(px(0), pct(10)), {0, 0, 220, 50}},
      {0, S().w(50).h(20), {10, 10, 50, 20}},
      {0, S().w(50).h(20), {80, 10, 50, 20}},
      {0, S().w(50).h(20), {150, 10, 50, 20}}}},

    // Overflowing space-around and space-evenly start at the start edge; centre stays true.
    {"overflowing space-around starts at the start",
     {{-1, S().w(100).h(50).justify(J::SpaceAround), {0, 0, 100, 50}},
      {0, S().w(80).h(20).shrink(0), {0, 0, 80, 20}},
      {0, S().w(80).h(20).shrink(0), {80, 0, 80, 20}}}},
    {"overflowing space-evenly starts at the start",
     {{-1, S().w(100).h(50).justify(J::SpaceEvenly), {0, 0, 100, 50}},
      {0, S().w(80).h(20).shrink(0), {0, 0, 80, 20}},
      {0, S().w(80).h(20).shrink(0), {80, 0, 80, 20}}}},
    {"overflowing centre is true centring",
     {{-1, S().w(100).h(50).justify(J::Center), {0, 0, 100, 50}},
      {0, S().w(80).h(20).shrink(0), {-30, 0, 80, 20}},
      {0, S().w(80).h(20).shrink(0), {50, 0, 80, 20}}}},
    {"absolute boxes under space-around: centred when they fit, at the start when not",
     {{-1, S().w(100).h(50).justify(J::SpaceAround), {0, 0, 100, 50}},
      {0, S().abs().w(160).h(20), {0, 0, 160, 20}},
      {0, S().abs().w(60).h(20), {20, 0, 60, 20}}}},

    // The base size is the content's; the item's own min clamps only the hypothetical size.
    {"grow from the base size below min width",
     {{-1, S().w(300).h(50), {0, 0, 300, 50}},
      {0, S().min_w(100).grow(1), {0, 0, 150, 50}},
      {1, S().w(50).h(20), {0, 0, 50, 20}},
      {0, S().grow(1), {150, 0, 150, 50}},
      {3, S().w(50).h(20), {0, 0, 50, 20}}}},
    {"grow from the base size below min height",
     {{-1, S().w(100).h(300).col(), {0, 0, 100, 300}},
      {0, S().min_h(100).grow(1), {0, 0, 100, 150}},
      {1, S().w(50).h(50), {0, 0, 50, 50}},
      {0, S().grow(1), {0, 150, 100, 150}},
      {3, S().w(50).h(50), {0, 0, 50, 50}}}},

    // The properties the interface uses.
    {"column justify end",
     {{-1, S().w(100).h(200).col().justify(J::End), {0, 0, 100, 200}},
      {0, S().h(50), {0, 100, 100, 50}},
      {0, S().h(50), {0, 150, 100, 50}}}},
    {"column justify centre",
     {{-1, S().w(100).h(200).col().justify(J::Center), {0, 0, 100, 200}},
      {0, S().h(50), {0, 50, 100, 50}},
      {0, S().h(50), {0, 100, 100, 50}}}},
    {"column space-between",
     {{-1, S().w(100).h(200).col().justify(J::SpaceBetween), {0, 0, 100, 200}},
      {0, S().h(50), {0, 0, 100, 50}},
      {0, S().h(50), {0, 150, 100, 50}}}},
    {"column space-around",
     {{-1, S().w(100).h(200).col().justify(J::SpaceAround), {0, 0, 100, 200}},
      {0, S().h(50), {0, 25, 100, 50}},
      {0, S().h(50), {0, 125, 100, 50}}}},
    {"column space-evenly",
     {{-1, S().w(100).h(200).col().justify(J::SpaceEvenly), {0, 0, 100, 200}},
      {0, S().h(50), {0, 100.0f / 3, 100, 50}},
      {0, S().h(50), {0, 100.0f / 3 * 2 + 50, 100, 50}}}},
    {"column align items and self",
     {{-1, S().w(200).h(100).col().items(A::Center), {0, 0, 200, 100}},
      {0, S().w(50).h(20), {75, 0, 50, 20}},
      {0, S().w(50).h(20).self(AlignSelf::End), {150, 20, 50, 20}},
      {0, S().h(20).self(AlignSelf::Stretch), {0, 40, 200, 20}}}},
    {"basis and grow with margins",
     {{-1, S().w(300).h(40), {0, 0, 300, 40}},
      {0, S().basis(100).grow(1).margin(UiRect::px(10, 10, 0, 0)), {10, 0, 132.5f, 40}},
      {0, S().basis(50).grow(3), {152.5f, 0, 147.5f, 40}}}},
    {"shrink by factor times base size",
     {{-1, S().w(200).h(40), {0, 0, 200, 40}},
      {0, S().w(150), {0, 0, 200.0f - 250.0f / 3, 40}},
      {0, S().w(150).shrink(2), {200.0f - 250.0f / 3, 0, 250.0f / 3, 40}}}},
    {"wrapped lines share the cross room",
     {{-1, S().w(200).h(100).wrap().gaps(px(10), px(10)), {0, 0, 200, 100}},
      {0, S().w(90).h(20), {0, 0, 90, 20}},
      {0, S().w(90).h(20), {100, 0, 90, 20}},
      {0, S().w(90), {0, 65, 90, 35}}}},
    {"percent margins refer to the parent's width",
     {{-1, S().w(400).h(100).items(A::Start), {0, 0, 400, 100}},
      {0, S().w(100).h(50).margin({pct(10), px(0), pct(5), px(0)}), {40, 20, 100, 50}}}},
    {"padding and border inset the content",
     {{-1, S().w(200).h(100).pad(10).border(5), {0, 0, 200, 100}}, {0, S().grow(1), {15, 15, 170, 70}}}},
    {"percent sizes of the content box",
     {{-1, S().w(220).h(100).pad(10), {0, 0, 220, 100}}, {0, S().wp(50).hp(50), {10, 10, 100, 40}}}},
    {"max width and min height",
     {{-1, S().w(400).h(100).items(A::Start), {0, 0, 400, 100}},
      {0, S().wp(50).max_w(150).h(20), {0, 0, 150, 20}},
      {0, S().w(50).min_h(40), {150, 0, 50, 40}}}},
    {"absolute boxes in the padding box",
     {{-1, S().w(200).h(100).border(2).pad(8), {0, 0, 200, 100}},
      {0, S().abs().offsets(px(0), a, px(0), a).w(20).h(20), {2, 2, 20, 20}},
      {0, S().abs().offsets(a, pct(10), a, px(0)).w(20).h(10), {158.4f, 88, 20, 10}}}},
    {"display none takes no room and no gap",
     {{-1, S().w(200).h(50).gaps(px(0), px(10)), {0, 0, 200, 50}},
      {0, S().w(50).h(50), {0, 0, 50, 50}},
      {0, S().w(50).h(50).none(), {0, 0, 0, 0}},
      {0, S().w(50).h(50), {60, 0, 50, 50}}}},
    {"text wraps in a narrow start-aligned column",
     {{-1, S().w(150).col().items(A::Start), {0, 0, 150, 40}}, {0, S(), {0, 0, 150, 40}, true}}},
    {"auto root at offsets fits its content",
     {{-1, S().offsets(px(10), a, px(20), a).pad(5), {10, 20, 110, 60}},
      {0, S().w(100).h(50), {5, 5, 100, 50}}}},
};

class FlexboxTable : public ::testing::TestWithParam<Case> {};

// Builds the tree of one case, computes it once and compares every node, so one failing run shows
// all the boxes that are off.
TEST_P(FlexboxTable, MatchesHandComputedBoxes) {
  const Case& c = GetParam();
  LayoutTree tree;
  std::vector<Id> ids;
  // The children seen so far for each row, because set_children takes a whole list rather than one
  // more child.
  std::vector<std::vector<Id>> kids(c.nodes.size());
  for (const Row& row : c.nodes) {
    const Id id = tree.create(row.style.n);
    if (row.text) tree.set_measure(id, two_words);
    if (row.parent >= 0) {
      kids[row.parent].push_back(id);
      // Called again for each new child; the last call for a parent passes the complete list in
      // row order.
      tree.set_children(ids[row.parent], kids[row.parent]);
    }
    // Pushed for every row, so that ids[i] belongs to row i; both the parent lookup above and the
    // comparison below rely on it.
    ids.push_back(id);
  }
  // The room of 1000 x 800 is larger than any root in the table, so an automatic root shows
  // whether it fits its content: 100 x 50 with 5 px padding gives 110 x 60.
  tree.compute(ids[0], {1000, 800}, 1);
  for (std::size_t i = 0; i < c.nodes.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "node " << i);
    const LayoutBox& box = tree.layout(ids[i]);
    const Box& e = c.nodes[i].expected;
    // The tolerance absorbs float rounding in values such as 250 / 3.
    EXPECT_NEAR(box.location.x, e.x, 0.01f) << "x";
    EXPECT_NEAR(box.location.y, e.y, 0.01f) << "y";
    EXPECT_NEAR(box.size.x, e.w, 0.01f) << "width";
    EXPECT_NEAR(box.size.y, e.h, 0.01f) << "height";
  }
}

INSTANTIATE_TEST_SUITE_P(Layouts, FlexboxTable, ::testing::ValuesIn(cases), [](const auto& info) {
  std::string name;
  // GoogleTest accepts letters, digits and underscores in these names and needs them unique, so
  // two case names must not differ in punctuation alone: "a, b" and "a; b" would both become
  // "a__b".
  for (const char ch : std::string(info.param.name))
    name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  return name;
});

TEST(FlexboxDeathTest, AutomaticMarginsStopWithTheNode) {
  Node style;
  style.margin.left = Val::automatic();
  // The statement runs in a child process, and the text is matched against what it writes to
  // stderr. The plain node made first takes number 0, so the message must name node 1, the one at
  // fault.
  EXPECT_DEATH(
      {
        LayoutTree tree;
        tree.create();
        tree.create(style);
      },
      "layout node 1 has an automatic margin");
  // The same check must also hold when the style is set on a node that already exists.
  EXPECT_DEATH(
      {
        LayoutTree tree;
        tree.set_style(tree.create(), style);
      },
      "layout node 0 has an automatic margin");
}

}  // namespace
}  // namespace engine::ui
