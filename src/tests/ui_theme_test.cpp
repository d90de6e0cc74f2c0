/*
 * Checks the theme without drawing: the interface scale for a window size, the nodes that the
 * builders return, the style of a button, and the systems that apply these each frame. Plain
 * functions are tested directly, partly through tables of cases. For the systems, the ThemeSystems
 * fixture runs a headless app in which a test adds the one system it studies, moves the cursor or
 * swaps a component, calls frame() and reads the components or resources back.
 */
#include <gtest/gtest.h>

#include "engine/input/input.hpp"
#include "engine/prelude.hpp"
#include "engine/ui/ui_plugin.hpp"
#include "ui/theme/builders.hpp"
#include "ui/theme/theme_systems.hpp"
#include "ui/theme/ui_assets.hpp"

namespace kestrune::ui::theme {
namespace {

using namespace engine::prelude;
using engine::ui::Interaction;
using engine::ui::Node;
using engine::ui::UiRect;
using engine::ui::Val;

// No offsets are set, so the box sits in the top left corner of the target; the cursor positions
// (10, 10) and (50, 50) used below rely on that.
Node absolute_box(float width, float height) {
  Node box;
  box.position_type = engine::ui::PositionType::Absolute;
  box.width = Val::px(width);
  box.height = Val::px(height);
  return box;
}

// Alpha is compared too, because a hovered ghost differs from a resting one in opacity. The
// tolerance is far below one 8-bit step, which is about 0.0039.
void expect_color_near(Color got, Color want, const char* what) {
  EXPECT_NEAR(got.r, want.r, 1e-4f) << what;
  EXPECT_NEAR(got.g, want.g, 1e-4f) << what;
  EXPECT_NEAR(got.b, want.b, 1e-4f) << what;
  EXPECT_NEAR(got.a, want.a, 1e-4f) << what;
}

TEST(UiScale, FollowsTheLogicalWindowWithinItsLimits) {
  struct Case {
    glm::vec2 size;
    std::optional<float> scale;
  };
  // The cases fit the smaller of width / 1600 and height / 900, held between 0.45 and 2.5. For 640
  // x 1080 these are 0.4 and 1.2, so the lower limit 0.45 applies; 8000 x 4500 gives 5 and is cut
  // to 2.5. A side of 1 or 0 gives no scale.
  const Case cases[] = {
      {{1600, 900}, 1.0f},  {{3200, 1800}, 2.0f}, {{800, 450}, 0.5f},  {{640, 1080}, 0.45f},
      {{8000, 4500}, 2.5f}, {{1280, 720}, 0.8f},  {{1920, 1080}, 1.2f}, {{1, 900}, std::nullopt},
      {{1600, 0}, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto got = ui_scale_for(c.size);
    // Stops on a mismatch, so the expected value is not read below when it is empty.
    ASSERT_EQ(got.has_value(), c.scale.has_value()) << c.size.x << "x" << c.size.y;
    if (got) {
      EXPECT_NEAR(*got, *c.scale, 1e-6f) << c.size.x << "x" << c.size.y;
    }
  }
}

class ThemeSystems : public ::testing::Test {
 protected:
  ThemeSystems() {
    app.add_plugins(HeadlessPlugins{}, engine::ui::UiPlugin{});
    // A fixed step per update makes the easing independent of how fast the test runs.
    app.insert_resource(TimeUpdateStrategy::manual_duration(seconds(1.0 / 60)));
    app.insert_resource(engine::ui::UiTarget{{800, 600}, 1});
    input = &app.world().insert_resource(engine::input::InputState{});
    app.init_resource<PointerOverUi>();
  }
  void frame() {
    app.update();
    // Comes after the update, so the update sees what a test has just set. The cursor position
    // outlives this call: a test sets it once and the button stays hovered in later frames.
    input->begin_frame();
  }
  World& world() { return app.world(); }

  App app;
  engine::input::InputState* input = nullptr;
};

TEST_F(ThemeSystems, UiScaleIsWrittenOnlyWhenItMovesMoreThanAThousandth) {
  app.add_systems(Update, update_ui_scale);
  engine::window::PrimaryWindow window;
  window.scale_factor = 2.0f;
  window.physical_size = {2560, 1440};  // 1280 x 720 logical
  world().insert_resource(window);
  frame();
  EXPECT_NEAR(world().resource<engine::ui::UiScale>()->value, 0.8f, 1e-6f);

  // Starts from exactly 1. At scale factor 2 the new size is 1601 x 900.5 logical, which asks for
  // about 1.00056; that is less than a thousandth away, so the value must stay. The exact
  // comparison below would notice even that small a write.
  world().insert_resource(engine::ui::UiScale{1.0f});
  world().resource_mut<engine::window::PrimaryWindow>()->physical_size = {3202, 1801};  // 1.0005 logical
  frame();
  EXPECT_EQ(world().resource<engine::ui::UiScale>()->value, 1.0f);
}

TEST(Builders, PanelAndButtonKeepABorderTheCallerSet) {
  Node top_only;
  top_only.border.top = Val::px(2);
  const auto framed = std::get<Node>(panel(top_only));
  // Setting one side is enough to keep the whole border: the other three stay 0 and do not get the
  // default 1.5.
  EXPECT_EQ(framed.border, UiRect::px(0, 0, 2, 0));
  EXPECT_EQ(std::get<Node>(panel(Node{})).border, UiRect::all(Val::px(1.5f)));
  EXPECT_EQ(std::get<Node>(button(UiAction::Pause{}, ButtonKind::Secondary, Node{})).border,
            UiRect::all(Val::px(1.5f)));
  EXPECT_EQ(std::get<Node>(button(UiAction::Pause{}, ButtonKind::Ghost, Node{})).border,
            UiRect::all(Val::px(0)));
  // Children are centred only where the caller left the default.
  Node start;
  start.justify_content = engine::ui::JustifyContent::Start;
  const auto b = std::get<Node>(button(UiAction::Pause{}, ButtonKind::Primary, start));
  EXPECT_EQ(b.justify_content, engine::ui::JustifyContent::Start);
  EXPECT_EQ(b.align_items, engine::ui::AlignItems::Center);
}

TEST(Builders, UnknownIconGivesTheDefaultImage) {
  UiAssets assets;
  engine::assets::Handle<engine::render::Image> loaded;  // stands for a loaded icon
  assets.icons.emplace("tower_archer", loaded);
  EXPECT_EQ(icon_image(assets, "tower_archer"), loaded);
  EXPECT_EQ(icon_image(assets, "tower_nowhere"), engine::ui::default_image());
}

TEST(ButtonStyle, FollowsKindStateAndDisabled) {
  const ButtonColors secondary = button_colors(ButtonKind::Secondary);
  const ButtonColors ghost = button_colors(ButtonKind::Ghost);
  struct Case {
    ButtonKind kind;
    Interaction interaction;
    bool disabled;
    Color top, bottom, border;
    float scale;
  };
  const Color grey_top = Color::srgb(0.16f, 0.15f, 0.14f), grey_bottom = Color::srgb(0.10f, 0.10f, 0.09f);
  const Color grey_border = Color::srgb(0.28f, 0.26f, 0.23f);
  // lighter() keeps alpha, so the opacity of a hovered ghost has to be set by hand in the expected
  // colours.
  Color ghost_top = ghost.top.lighter(0.08f), ghost_bottom = ghost.bottom.lighter(0.06f);
  ghost_top.a = ghost_bottom.a = 1;
  // The two disabled rows pass a hovered and a pressed interaction on purpose: disabled wins over
  // both, and the scale is 1 instead of 1.04 or 0.97.
  const Case cases[] = {
      {ButtonKind::Secondary, Interaction::None, false, secondary.top, secondary.bottom, secondary.border, 1.0f},
      {ButtonKind::Secondary, Interaction::Hovered, false, secondary.top.lighter(0.08f),
       secondary.bottom.lighter(0.06f), secondary.border.lighter(0.1f), 1.04f},
      // Pressed shows the gradient inverted.
      {ButtonKind::Secondary, Interaction::Pressed, false, secondary.bottom, secondary.top.darker(0.03f),
       secondary.border, 0.97f},
      // A hovered ghost turns opaque.
      {ButtonKind::Ghost, Interaction::Hovered, false, ghost_top, ghost_bottom, ghost.border.lighter(0.1f), 1.04f},
      {ButtonKind::Primary, Interaction::Hovered, true, grey_top, grey_bottom, grey_border, 1.0f},
      {ButtonKind::Ghost, Interaction::Pressed, true, grey_top, grey_bottom, grey_border, 1.0f},
  };
  for (const auto& c : cases) {
    const ButtonStyle s = button_style(c.kind, c.interaction, c.disabled);
    const std::string what = std::to_string(static_cast<int>(c.kind)) + "/" +
                             std::to_string(static_cast<int>(c.interaction)) + (c.disabled ? "/disabled" : "");
    expect_color_near(s.top, c.top, what.c_str());
    expect_color_near(s.bottom, c.bottom, what.c_str());
    expect_color_near(s.border, c.border, what.c_str());
    EXPECT_EQ(s.hover_scale, c.scale) << what;
  }
  EXPECT_EQ(ghost_top.a, 1.0f);
  // The expected colours are built with lighter() itself, so its effect is checked separately: it
  // raises the channel and leaves alpha alone.
  EXPECT_GT(secondary.top.lighter(0.08f).r, secondary.top.r);
  EXPECT_EQ(secondary.border.lighter(0.1f).a, secondary.border.a);
}

TEST_F(ThemeSystems, DisabledRestylesAtOnceAndItsRemovalRestoresTheInteraction) {
  app.add_systems(Update, style_buttons);
  const Entity b = spawn_bundle(world(), button(UiAction::Pause{}, ButtonKind::Primary, absolute_box(100, 40)));
  frame();
  EXPECT_EQ(world().get<HoverScale>(b)->value, 1.0f);

  input->cursor_position = glm::vec2(10, 10);
  frame();
  ASSERT_EQ(*world().get<Interaction>(b), Interaction::Hovered);
  EXPECT_EQ(world().get<HoverScale>(b)->value, 1.04f);

  world().insert(b, Disabled{});
  frame();
  EXPECT_EQ(world().get<HoverScale>(b)->value, 1.0f);
  EXPECT_EQ(world().get<engine::ui::BorderColor>(b)->top, Color::srgb(0.28f, 0.26f, 0.23f));

  // The cursor has not moved, so the styling must react to the removal itself; waiting for a new
  // interaction would leave the button grey.
  world().remove<Disabled>(b);
  frame();
  EXPECT_EQ(world().get<HoverScale>(b)->value, 1.04f);
  EXPECT_EQ(world().get<engine::ui::BorderColor>(b)->top,
            button_colors(ButtonKind::Primary).border.lighter(0.1f));
}

TEST_F(ThemeSystems, UnchangedButtonsAreNotRestyled) {
  app.add_systems(Update, style_buttons);
  // The next frame styles the new button, which is why the foreign colour is put on only after it.
  const Entity b = spawn_bundle(world(), button(UiAction::Pause{}, ButtonKind::Primary, Node{}));
  frame();
  // A colour set by someone else survives while nothing about the button changes.
  world().insert(b, engine::ui::BorderColor::all(Color::white()));
  frame();
  frame();
  EXPECT_EQ(world().get<engine::ui::BorderColor>(b)->top, Color::white());
}

TEST_F(ThemeSystems, HoverScaleEasesOnTheRealClockWhilePaused) {
  app.add_systems(Update, animate_hover_scale);
  world().resource_mut<engine::time::VirtualTime>()->pause();
  const Entity b = world().spawn(engine::ui::UiTransform{}, HoverScale{1.04f});
  frame();
  frame();
  const float s = world().get<engine::ui::UiTransform>(b)->scale.x;
  // Strictly between the ends: a scale driven by the paused clock would still be 1, and one that
  // jumped would already be 1.04.
  EXPECT_GT(s, 1.0f);
  EXPECT_LT(s, 1.04f);
  for (int i = 0; i < 60; ++i) frame();
  EXPECT_NEAR(world().get<engine::ui::UiTransform>(b)->scale.x, 1.04f, 0.0011f);
}

TEST_F(ThemeSystems, OnlyAShownBlockingNodeUnderThePointerCounts) {
  app.add_systems(Update, track_pointer_over_ui);
  Node box = absolute_box(200, 200);
  const Entity p = spawn_bundle(world(), panel(box));
  input->cursor_position = glm::vec2(50, 50);
  // Two frames precede each reading, so the second starts with the layout that the first has
  // produced.
  frame();
  frame();
  EXPECT_TRUE(world().resource<PointerOverUi>()->value);

  box.display = engine::ui::Display::None;
  // Replaces only the Node; the other components from panel() stay, so it is the hidden display
  // that turns the flag off.
  world().insert(p, box);
  frame();
  frame();
  EXPECT_FALSE(world().resource<PointerOverUi>()->value);
}

}  // namespace
}  // namespace kestrune::ui::theme
