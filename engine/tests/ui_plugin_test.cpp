#include "engine/ui/ui_plugin.hpp"

#include "engine/prelude.hpp"
#include "ui_test_nodes.hpp"

#include <gtest/gtest.h>

namespace engine::ui {
namespace {

using namespace engine::prelude;

struct InteractionChanges {
  int count = 0;
};

void count_changes(Query<Entity, Changed<Interaction>> changed, ResMut<InteractionChanges> changes) {
  int n = 0;
  for (Entity e : changed) {
    (void)e;
    ++n;
  }
  if (n > 0) changes->count += n;
}

using testing::absolute_box;

class UiPluginTest : public ::testing::Test {
 protected:
  UiPluginTest() {
    app.add_plugins(HeadlessPlugins{}, UiPlugin{});
    app.insert_resource(UiTarget{{800, 600}, 1});
    input_ = &app.world().insert_resource(input::InputState{});
    app.init_resource<InteractionChanges>();
    app.add_systems(Update, count_changes);
  }
  World& world() { return app.world(); }
  input::InputState& input() { return *input_; }
  void frame() {
    app.update();
    input().begin_frame();
  }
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
  set_parent(world(), bar, panel);
  set_parent(world(), label, panel);
  frame();
  ASSERT_NE(world().get<ComputedNode>(bar), nullptr);
  EXPECT_EQ(world().get<ComputedNode>(panel)->size, glm::vec2(300, 200));
  EXPECT_EQ(world().get<ComputedNode>(bar)->size, glm::vec2(280, 40));
  EXPECT_EQ(world().get<ComputedNode>(bar)->min, glm::vec2(110, 60));
  EXPECT_FLOAT_EQ(world().get<ComputedNode>(label)->size.y, 24);  // one line of 20 px text
  // The global scale multiplies every px length.
  world().insert_resource(UiScale{2});
  frame();
  EXPECT_EQ(world().get<ComputedNode>(panel)->size, glm::vec2(600, 400));
  EXPECT_FLOAT_EQ(world().get<ComputedNode>(panel)->inverse_scale_factor, 0.5f);
  // Hiding a branch takes it out of the layout.
  world().get_mut<Node>(bar)->display = Display::None;
  frame();
  EXPECT_EQ(world().get<ComputedNode>(bar)->size, glm::vec2(0, 0));
  EXPECT_FLOAT_EQ(world().get<ComputedNode>(label)->min.y, 100 + 20);
  // Despawned nodes leave the tree.
  despawn_recursive(world(), panel);
  frame();
  EXPECT_EQ(world().resource<UiContext>()->node(label), UiTree::none);
}

TEST_F(UiPluginTest, InteractionFollowsTheCursorWithChangeDetection) {
  const Entity below = world().spawn(absolute_box(0, 0, 200, 200), Interaction::None, FocusPolicy::Block);
  const Entity button = world().spawn(absolute_box(50, 50, 100, 40), Interaction::None, FocusPolicy::Block);
  const Entity overlay = world().spawn(absolute_box(0, 0, 400, 400), Pickable::ignore(), GlobalZIndex{10});
  (void)overlay;
  frame();  // laid out: picking uses what was drawn
  const int initial = world().resource<InteractionChanges>()->count;

  input().cursor_position = glm::vec2(60, 60);
  frame();
  EXPECT_EQ(interaction(button), Interaction::Hovered);
  EXPECT_EQ(interaction(below), Interaction::None);  // blocked by the button
  EXPECT_TRUE(world().resource<UiPointer>()->over_ui);
  EXPECT_EQ(world().resource<InteractionChanges>()->count, initial + 1);
  frame();  // nothing moved: nothing marked changed
  EXPECT_EQ(world().resource<InteractionChanges>()->count, initial + 1);

  input().mouse_buttons.press(input::MouseButton::Left);
  frame();
  EXPECT_EQ(interaction(button), Interaction::Pressed);
  input().cursor_position = glm::vec2(10, 10);  // dragged off, still held
  frame();
  EXPECT_EQ(interaction(button), Interaction::Pressed);
  EXPECT_EQ(interaction(below), Interaction::Hovered);
  input().mouse_buttons.release(input::MouseButton::Left);
  frame();
  EXPECT_EQ(interaction(button), Interaction::None);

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
  frame();
  auto changes = [&] { return world().resource<InteractionChanges>()->count; };
  struct Step {
    const char* what;
    bool release, press;
    int clicks;  // whole clicks, down and up, after those
    Interaction expected;
    int new_changes;
  };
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

}  // namespace
}  // namespace engine::ui
