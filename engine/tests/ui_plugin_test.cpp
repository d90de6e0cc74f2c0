/*
 * Runs the UI plugin in a headless app and checks that entity components and the UI tree stay in
 * step in both directions. A test spawns or changes components, sets the input resource, runs a
 * frame, then reads back ComputedNode, Interaction or the tree's own look of the node. Picking
 * works on boxes from the frame before, so an interaction test needs one frame for layout before
 * the cursor can hit anything. A small system counts changed interactions, which lets tests see
 * writes that leave the value the same.
 */
#include "engine/ui/ui_plugin.hpp"

#include "engine/prelude.hpp"
#include "ui_test_nodes.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace engine::ui {
namespace {

using namespace engine::prelude;

// Running total of interaction changes, kept as a resource so that tests can take differences
// between frames.
struct InteractionChanges {
  int count = 0;
};

// Counts entities whose Interaction was marked changed, whether or not the value differs. A newly
// spawned component counts too, so tests compare against an earlier total and do not expect zero.
void count_changes(Query<Entity, Changed<Interaction>> changed, ResMut<InteractionChanges> changes) {
  int n = 0;
  for (Entity e : changed) {
    (void)e;
    ++n;
  }
  if (n > 0) changes->count += n;
}

using testing::absolute_box;

// A headless app with a window size and input state that tests set by hand, in place of a real
// window and devices.
class UiPluginTest : public ::testing::Test {
 protected:
  // The target is 800 by 600 at scale factor 1, so one px of style equals one physical pixel until
  // a test changes the scale.
  UiPluginTest() {
    app.add_plugins(HeadlessPlugins{}, UiPlugin{});
    app.insert_resource(UiTarget{{800, 600}, 1});
    input_ = &app.world().insert_resource(input::InputState{});
    app.init_resource<InteractionChanges>();
    app.add_systems(Update, count_changes);
  }
  World& world() { return app.world(); }
  input::InputState& input() { return *input_; }
  // Input set before this call is seen by the update; begin_frame then closes that frame's input,
  // so a press does not count as new again in the next one.
  void frame() {
    app.update();
    input().begin_frame();
  }
  // Returns a copy. The entity must have an Interaction, since the pointer is not checked.
  Interaction interaction(Entity e) { return *world().get<Interaction>(e); }

  App app;
  input::InputState* input_ = nullptr;  // the resource's value stays where it is
};

TEST_F(UiPluginTest, NodesAreLaidOutAndTheirBoxesReadable) {
  Node column = absolute_box(100, 50, 300, 200);
  column.flex_direction = FlexDirection::Column;
  column.padding = UiRect::all(Val::px(10));
  const Entity panel = world().spawn(column, BackgroundColor{Color::white()});
  Node fixed;
  fixed.height = Val::px(40);
  const Entity bar = world().spawn(fixed);
  const Entity label = world().spawn(Node{}, Text{"Wave 3"}, TextFont{{}, 20});
  // The order of these two calls is the order of the children, which puts the bar above the label.
  set_parent(world(), bar, panel);
  set_parent(world(), label, panel);
  frame();
  ASSERT_NE(world().get<ComputedNode>(bar), nullptr);
  EXPECT_EQ(world().get<ComputedNode>(panel)->size, glm::vec2(300, 200));
  // The bar has no width, so it stretches to the panel's 300 less 10 of padding on each side. Its
  // min is in window coordinates, 100 + 10 and 50 + 10, unlike the parent-relative boxes of the
  // layout tree.
  EXPECT_EQ(world().get<ComputedNode>(bar)->size, glm::vec2(280, 40));
  EXPECT_EQ(world().get<ComputedNode>(bar)->min, glm::vec2(110, 60));
  EXPECT_FLOAT_EQ(world().get<ComputedNode>(label)->size.y, 24);  // one line of 20 px text
  // The global scale multiplies every px length.
  world().insert_resource(UiScale{2});
  frame();
  EXPECT_EQ(world().get<ComputedNode>(panel)->size, glm::vec2(600, 400));
  // The inverse turns physical pixels back into style pixels: 600 * 0.5 = 300.
  EXPECT_FLOAT_EQ(world().get<ComputedNode>(panel)->inverse_scale_factor, 0.5f);
  // Hiding a branch takes it out of the layout.
  world().get_mut<Node>(bar)->display = Display::None;
  frame();
  EXPECT_EQ(world().get<ComputedNode>(bar)->size, glm::vec2(0, 0));
  // The label moves up into the hidden bar's place. The scale of 2 still applies, so the panel's
  // top is at 100 and its padding is 20.
  EXPECT_FLOAT_EQ(world().get<ComputedNode>(label)->min.y, 100 + 20);
  // Despawned nodes leave the tree.
  despawn_recursive(world(), panel);
  // Despawning removes the entities at once, but the tree learns of it when the next frame runs.
  frame();
  EXPECT_EQ(world().resource<UiContext>()->node(label), UiTree::none);
}

// Layout copies are written only for nodes whose place changed: whatever moves a node, its
// ComputedNode must still be the tree's, and the ones that did not move keep theirs.
TEST_F(UiPluginTest, EveryNodesCopyFollowsWhateverMovedIt) {
  Node row = absolute_box(10, 10, 0, 40);
  // Replaces the width of 0 given above, so that the panel follows the window's width.
  row.width = Val::percent(50);
  const Entity panel = world().spawn(row);
  const Entity label = world().spawn(Node{}, Text{"Gold"}, TextFont{{}, 20});
  Node square;
  square.width = Val::px(30);
  square.height = Val::px(30);
  const Entity gap = world().spawn(square);
  // Last in the row, so its x depends on the text and on the sibling before it; it is the node
  // whose movement each step checks.
  const Entity after = world().spawn(square);
  // A root of its own with px offsets. It should stay put unless a scale changes.
  const Entity other = world().spawn(absolute_box(500, 500, 20, 20));
  for (Entity child : {label, gap, after}) set_parent(world(), child, panel);
  frame();
  // Returns a value, not a reference, so that a copy taken before a frame keeps the old numbers.
  const auto copy = [&](Entity e) { return *world().get<ComputedNode>(e); };
  struct Step {
    const char* what;
    std::function<void()> change;
    std::function<bool(const ComputedNode& before, const ComputedNode& now)> after_moved;
  };
  // The steps build on each other: the window stays wide and the scales stay set for the steps
  // that follow. Each condition therefore compares with the copy taken just before its step, not
  // with the first layout.
  const Step steps[] = {
      {"a longer text", [&] { world().get_mut<Text>(label)->value = "Gold 12345"; },
       [](const ComputedNode& b, const ComputedNode& n) { return n.min.x > b.min.x; }},
      {"a shorter text", [&] { world().get_mut<Text>(label)->value = "G"; },
       [](const ComputedNode& b, const ComputedNode& n) { return n.min.x < b.min.x; }},
      {"a sibling hidden", [&] { world().get_mut<Node>(gap)->display = Display::None; },
       [](const ComputedNode& b, const ComputedNode& n) { return n.min.x < b.min.x; }},
      {"the sibling shown", [&] { world().get_mut<Node>(gap)->display = Display::Flex; },
       [](const ComputedNode& b, const ComputedNode& n) { return n.min.x > b.min.x; }},
      {"the panel hidden", [&] { world().get_mut<Node>(panel)->display = Display::None; },
       [](const ComputedNode&, const ComputedNode& n) { return !n.visible; }},
      {"the panel shown", [&] { world().get_mut<Node>(panel)->display = Display::Flex; },
       [](const ComputedNode&, const ComputedNode& n) { return n.visible; }},
      {"a wider window", [&] { world().resource_mut<UiTarget>()->physical_size = {1600, 600}; },
       [](const ComputedNode& b, const ComputedNode& n) { return n.min == b.min; }},
      {"a larger scale factor", [&] { world().resource_mut<UiTarget>()->scale_factor = 2; },
       [](const ComputedNode& b, const ComputedNode& n) { return n.min.x > b.min.x && n.size == 2.0f * b.size; }},
      {"the global scale", [&] { world().insert_resource(UiScale{0.5f}); },
       [](const ComputedNode& b, const ComputedNode& n) { return n.size == 0.5f * b.size; }},
      {"a sibling despawned", [&] { despawn_recursive(world(), gap); },
       [](const ComputedNode& b, const ComputedNode& n) { return n.min.x < b.min.x; }},
  };
  for (const Step& step : steps) {
    const ComputedNode before = copy(after);
    const ComputedNode other_before = copy(other);
    const ComputedNode panel_before = copy(panel);
    step.change();
    frame();
    EXPECT_TRUE(step.after_moved(before, copy(after))) << step.what;
    // Half of the window grows from 400 to 800. The last square keeps its place meanwhile, so this
    // shows that the resize had an effect at all.
    if (std::string(step.what) == "a wider window") {
      EXPECT_GT(copy(panel).size.x, panel_before.size.x);
    }
    // The last step despawns this sibling, after which there is no copy to compare.
    if (world().get<ComputedNode>(gap)) {
      const UiContext& ui = *world().resource<UiContext>();
      EXPECT_TRUE(copy(gap) == ui.tree().computed(ui.node(gap))) << step.what;
    }
    const UiContext& ui = *world().resource<UiContext>();
    // Whichever nodes moved, each copy must equal what the tree computes now; a skipped write
    // would show here as an old value.
    for (Entity e : {panel, label, after, other}) {
      EXPECT_TRUE(copy(e) == ui.tree().computed(ui.node(e))) << step.what;
    }
    // Steps are told apart by name: those with "scale" in it resize every node, so the unrelated
    // one cannot stay as it was.
    if (std::string(step.what).find("scale") == std::string::npos) {
      EXPECT_TRUE(copy(other) == other_before) << step.what;
    }
  }
}

// Follows one press from hover to release over overlapping nodes, and checks that a frame in which
// nothing happens marks nothing as changed.
TEST_F(UiPluginTest, InteractionFollowsTheCursorWithChangeDetection) {
  const Entity below = world().spawn(absolute_box(0, 0, 200, 200), Interaction::None, FocusPolicy::Block);
  const Entity button = world().spawn(absolute_box(50, 50, 100, 40), Interaction::None, FocusPolicy::Block);
  // Covers both nodes and is drawn above them, so the button could not be hovered if this one were
  // not left out of picking.
  const Entity overlay = world().spawn(absolute_box(0, 0, 400, 400), Pickable::ignore(), GlobalZIndex{10});
  (void)overlay;
  frame();  // laid out: picking uses what was drawn
  // Spawning has already marked both interactions as changed, so the counts below start from here.
  const int initial = world().resource<InteractionChanges>()->count;

  input().cursor_position = glm::vec2(60, 60);
  frame();
  EXPECT_EQ(interaction(button), Interaction::Hovered);
  EXPECT_EQ(interaction(below), Interaction::None);  // blocked by the button
  EXPECT_TRUE(world().resource<UiPointer>()->over_ui);
  // One change, for the button alone; the node below kept None and must not have been written.
  EXPECT_EQ(world().resource<InteractionChanges>()->count, initial + 1);
  frame();  // nothing moved: nothing marked changed
  EXPECT_EQ(world().resource<InteractionChanges>()->count, initial + 1);

  input().mouse_buttons.press(input::MouseButton::Left);
  frame();
  EXPECT_EQ(interaction(button), Interaction::Pressed);
  input().cursor_position = glm::vec2(10, 10);  // dragged off, still held
  frame();
  EXPECT_EQ(interaction(button), Interaction::Pressed);
  // The button keeps the press that began on it. The node now under the cursor is merely hovered,
  // because the press did not start there.
  EXPECT_EQ(interaction(below), Interaction::Hovered);
  input().mouse_buttons.release(input::MouseButton::Left);
  frame();
  EXPECT_EQ(interaction(button), Interaction::None);

  // Outside all three boxes, including the overlay, which ends at 400.
  input().cursor_position = glm::vec2(700, 500);
  frame();
  EXPECT_EQ(interaction(below), Interaction::None);
  EXPECT_FALSE(world().resource<UiPointer>()->over_ui);
}

// On a slow machine a quick second click can be let go and pressed again between two frames; each
// press must still reach the systems that watch for a change.
TEST_F(UiPluginTest, EveryPressOverAButtonIsSeenAsAChangeEvenWithinOneFrame) {
  const Entity button = world().spawn(absolute_box(50, 50, 100, 40), Interaction::None, FocusPolicy::Block);
  input().cursor_position = glm::vec2(60, 60);
  frame();
  // The first frame lays the button out and the second lets the cursor find it, so the steps start
  // from Hovered.
  frame();
  auto changes = [&] { return world().resource<InteractionChanges>()->count; };
  // What a test does to the mouse button before one frame, the state expected after it, and how
  // many changes that frame should add.
  struct Step {
    const char* what;
    bool release, press;
    int clicks;  // whole clicks, down and up, after those
    Interaction expected;
    int new_changes;
  };
  // Letting go and pressing again within a frame ends in Pressed, as before, yet must still count
  // as one change. Two whole clicks in one frame are spread out: the first shows at once, the
  // second in the next frame, and the button returns to Hovered in the third.
  const Step steps[] = {
      {"first press", false, true, 0, Interaction::Pressed, 1},
      {"held", false, false, 0, Interaction::Pressed, 0},
      {"let go and pressed again in one frame", true, true, 0, Interaction::Pressed, 1},
      {"let go", true, false, 0, Interaction::Hovered, 1},
      {"two clicks in one frame: the first", false, false, 2, Interaction::Pressed, 1},
      {"the second, a frame late", false, false, 0, Interaction::Pressed, 1},
      {"after the two clicks", false, false, 0, Interaction::Hovered, 1},
  };
  for (const Step& s : steps) {
    const int before = changes();
    // The release comes before the press, since the third step needs a held button to be let go
    // and then pressed anew.
    if (s.release) input().mouse_buttons.release(input::MouseButton::Left);
    if (s.press) input().mouse_buttons.press(input::MouseButton::Left);
    for (int click = 0; click < s.clicks; ++click) {
      input().mouse_buttons.press(input::MouseButton::Left);
      input().mouse_buttons.release(input::MouseButton::Left);
    }
    frame();
    EXPECT_EQ(interaction(button), s.expected) << s.what;
    EXPECT_EQ(changes() - before, s.new_changes) << s.what;
  }
}

// Every look component reaches the tree's look of its node: put on a node, changed, taken off, and
// put on before the entity was a node at all. A number read from the look tells the values apart.
TEST_F(UiPluginTest, EveryLookComponentFollowsItsNodeThroughItsLife) {
  using Read = std::function<float(const NodeLook&)>;
  using Put = std::function<void(Entity, int)>;  // 1 and 2: two values; 0 takes it off
  // Turns a function that makes a component into a Put. The component's type is taken from what
  // the function returns, so the same lambda also knows which type to remove.
  const auto with = [&](auto make) -> Put {
    return [this, make](Entity e, int which) {
      using C = decltype(make(1));
      if (which == 0)
        world().remove<C>(e);
      else
        world().insert(e, make(which));
    };
  };
  // The values that read should give for the first component, for the second, and with none
  // present.
  struct Row {
    const char* what;
    Put put;
    Read read;
    float first, second, none;
  };
  // Each read picks one field that differs between the two values, or -1 or 0 where the look holds
  // nothing. Interaction reads 1 for both, because the look records that the component is there
  // and not its state. Scale and text colour fall back to 1, their neutral value.
  const Row rows[] = {
      {"background", with([](int k) { return BackgroundColor{Color::linear(0.25f * k, 0, 0, 1)}; }),
       [](const NodeLook& l) { return l.background.color.r; }, 0.25f, 0.5f, 0},
      {"border colour", with([](int k) { return BorderColor::all(Color::linear(0, 0.25f * k, 0, 1)); }),
       [](const NodeLook& l) { return l.border_color.top.g; }, 0.25f, 0.5f, 0},
      {"radius", with([](int k) { return BorderRadius::all(3.0f * k); }),
       [](const NodeLook& l) { return l.radius.bottom_left; }, 3, 6, 0},
      {"outline", with([](int k) { return Outline{2.0f * k, 1, Color::white()}; }),
       [](const NodeLook& l) { return l.outline ? l.outline->width : -1; }, 2, 4, -1},
      {"shadow", with([](int k) { return BoxShadow{Color::white(), {0, 1}, 0, 5.0f * k}; }),
       [](const NodeLook& l) { return l.shadow ? l.shadow->blur : -1; }, 5, 10, -1},
      {"z-index", with([](int k) { return ZIndex{k == 1 ? 3 : -2}; }),
       [](const NodeLook& l) { return static_cast<float>(l.z_index.value); }, 3, -2, 0},
      {"global z-index", with([](int k) { return GlobalZIndex{7 * k}; }),
       [](const NodeLook& l) { return l.global_z_index ? static_cast<float>(l.global_z_index->value) : -1; }, 7,
       14, -1},
      {"ui transform", with([](int k) { return UiTransform{{0, 0}, {1.5f * k, 1}}; }),
       [](const NodeLook& l) { return l.transform.scale.x; }, 1.5f, 3, 1},
      {"scroll", with([](int k) { return ScrollPosition{{0, 10.0f * k}}; }),
       [](const NodeLook& l) { return l.scroll.offset.y; }, 10, 20, 0},
      {"picking", with([](int k) { return k == 1 ? Pickable::ignore() : Pickable{}; }),
       [](const NodeLook& l) { return l.pickable ? (l.pickable->blocks_lower ? 2.0f : 1.0f) : 0; }, 1, 2, 0},
      {"focus", with([](int k) { return k == 1 ? FocusPolicy::Block : FocusPolicy::Pass; }),
       [](const NodeLook& l) { return l.focus ? (*l.focus == FocusPolicy::Block ? 1.0f : 2.0f) : 0; }, 1, 2, 0},
      {"interaction", with([](int k) { return k == 1 ? Interaction::None : Interaction::Hovered; }),
       [](const NodeLook& l) { return l.interactive ? 1.0f : 0; }, 1, 1, 0},
      {"text colour", with([](int k) { return TextColor{Color::linear(0.25f * k, 0, 0, 1)}; }),
       [](const NodeLook& l) { return l.text_paint.color.r; }, 0.25f, 0.5f, 1},
      {"text shadow", with([](int k) { return TextShadow{{2.0f * k, 2}, Color::white()}; }),
       [](const NodeLook& l) { return l.text_paint.shadow_offset ? l.text_paint.shadow_offset->x : -1; }, 2, 4,
       -1},
      {"visibility",
       [this](Entity e, int which) {
         // Visibility is not removed but set back to inherited, which leaves a node without a
         // hidden parent visible.
         if (which == 0)
           world().insert(e, transform::Visibility::inherited);
         else
           world().insert(e, which == 1 ? transform::Visibility::hidden : transform::Visibility::visible);
       },
       [](const NodeLook& l) { return l.hidden ? 1.0f : 0; }, 1, 0, 0},
  };
  // Looks the node up anew on each call, so that a reference does not have to survive a frame. The
  // entity must already have a node in the tree.
  const auto look = [&](Entity e) -> const NodeLook& {
    const UiContext& ui = *world().resource<UiContext>();
    return ui.tree().look(ui.node(e));
  };
  for (const Row& row : rows) {
    // A new node for each row, run through a frame first, so that the component arrives on a node
    // the tree already knows.
    const Entity node = world().spawn(absolute_box(0, 0, 40, 40));
    frame();
    row.put(node, 1);
    frame();
    // Exact comparison works here, because the values used, such as 0.25 and 1.5, have exact float
    // forms.
    EXPECT_EQ(row.read(look(node)), row.first) << row.what << ", put on";
    row.put(node, 2);
    frame();
    EXPECT_EQ(row.read(look(node)), row.second) << row.what << ", changed";
    row.put(node, 0);
    frame();
    EXPECT_EQ(row.read(look(node)), row.none) << row.what << ", taken off";

    // The component is put on and a frame passes before the entity becomes a node. By then it no
    // longer counts as newly changed, so the sync must read it when the node appears and cannot
    // rely on change detection alone.
    const Entity later = world().spawn_empty();
    row.put(later, 1);
    frame();
    world().insert(later, absolute_box(0, 0, 40, 40));
    frame();
    EXPECT_EQ(row.read(look(later)), row.first) << row.what << ", there before the node";
  }
}

}  // namespace
}  // namespace engine::ui
