/*
 * Checks the systems that tie the window to the settings and the game state, and the waiting time
 * of the frame limit. The fixture chains hotkeys, fullscreen and focus in that order, so a key
 * press changes the setting and then the window within one frame; window writes are counted in
 * Last, after those systems. Tests drive the app by changing resources and running frames. A pause
 * on lost focus is only a requested state, so it takes one more frame to show.
 */
#include "graphics/window_settings.hpp"

#include <gtest/gtest.h>

namespace kestrune::graphics {
namespace {

using namespace engine::prelude;
using engine::input::InputState;
using engine::input::KeyCode;
using engine::window::PresentMode;
using engine::window::PrimaryWindow;
using engine::window::WindowMode;
using state::GameState;

// Counts the frames in which the window was written, the way the window layer notices.
struct WindowWrites {
  int count = 0;
};
// The insertion of the window is not counted, only later changes. A test's own write to the window
// counts too, so the tests compare with a count taken beforehand.
void count_window_writes(Res<PrimaryWindow> window, ResMut<WindowWrites> writes) {
  if (window.is_changed() && !window.is_added()) ++writes->count;
}

class WindowSystems : public ::testing::Test {
 protected:
  void SetUp() override { build({}); }
  // Replaces the whole app, so a test can start over with other launch modes or with a window that
  // never had focus. References into the previous world end here.
  void build(state::LaunchModes modes, bool focused = true) {
    app_ = std::make_unique<App>();
    app_->add_plugins(HeadlessPlugins{});
    app_->init_state(GameState::MainMenu);
    app_->insert_resource(save::GameSettings{});
    app_->insert_resource(modes);
    app_->insert_resource(InputState{});
    PrimaryWindow window;
    window.focused = focused;
    app_->insert_resource(window);
    app_->insert_resource(WindowWrites{});
    app_->add_systems(Update, chain(fullscreen_hotkeys, apply_fullscreen, pause_on_focus_loss));
    app_->add_systems(Update, apply_vsync);
    app_->add_systems(Last, count_window_writes);
    // Gets the first frame over with, in which the resources count as newly added.
    app_->update();
  }
  World& world() { return app_->world(); }
  // One frame in which `pressed` go down while `held` stay down.
  void frame_with_keys(const std::vector<KeyCode>& held, const std::vector<KeyCode>& pressed) {
    auto input = world().resource_mut<InputState>();
    // The order matters: clear_just drops the just-pressed mark of the held keys but leaves them
    // down, and the keys pressed after it keep theirs. Pressing all of them before it would hide
    // the new presses.
    input->keys.reset_all();
    for (KeyCode k : held) input->keys.press(k);
    input->keys.clear_just();
    for (KeyCode k : pressed) input->keys.press(k);
    app_->update();
  }
  const PrimaryWindow& window() { return *world().resource<PrimaryWindow>(); }
  int writes() { return world().resource<WindowWrites>()->count; }
  void enter(GameState s) {
    world().resource_mut<NextState<GameState>>()->set(s);
    app_->update();
  }
  void set_focus(bool focused) {
    world().resource_mut<PrimaryWindow>()->focused = focused;
    app_->update();
  }

  std::unique_ptr<App> app_;
};

TEST_F(WindowSystems, HotkeysToggleFullscreenOncePerFrame) {
  struct Case {
    std::vector<KeyCode> held;
    std::vector<KeyCode> pressed;
    bool toggles;
  };
  const std::vector<Case> cases = {
      {{}, {KeyCode::F11}, true},
      {{KeyCode::AltLeft}, {KeyCode::F11}, true},  // F11 with Alt held: one toggle, not two
      {{KeyCode::AltRight}, {KeyCode::Enter}, true},
      {{}, {KeyCode::Enter}, false},
      {{KeyCode::SuperLeft, KeyCode::ControlRight}, {KeyCode::F}, true},
      {{KeyCode::ControlLeft}, {KeyCode::F}, false},
      {{KeyCode::AltLeft}, {KeyCode::F11, KeyCode::Enter}, true},
      {{KeyCode::F11}, {}, false},  // held from before, not pressed this frame
  };
  // The app is kept between rows, so fullscreen goes both on and off over the table. Each row
  // therefore compares with the value just before its own frame.
  for (const Case& c : cases) {
    const bool before = world().resource<save::GameSettings>()->fullscreen;
    frame_with_keys(c.held, c.pressed);
    const bool after = world().resource<save::GameSettings>()->fullscreen;
    // Two toggles in one frame would cancel out and look like none, so this also catches a row
    // whose keys match two shortcuts and fire both.
    EXPECT_EQ(after != before, c.toggles);
    // The window follows in the same frame.
    EXPECT_EQ(window().settings.mode, after ? WindowMode::BorderlessFullscreen : WindowMode::Windowed);
  }
}

// A new music volume marks the settings as changed just as fullscreen does, so that mark alone
// must not lead to a window write. Turning fullscreen on adds exactly one.
TEST_F(WindowSystems, OtherSettingsLeaveTheWindowAlone) {
  const int before = writes();
  world().resource_mut<save::GameSettings>()->music_volume = 0.1f;
  app_->update();
  EXPECT_EQ(writes(), before);
  world().resource_mut<save::GameSettings>()->fullscreen = true;
  app_->update();
  EXPECT_EQ(writes(), before + 1);
  EXPECT_EQ(window().settings.mode, WindowMode::BorderlessFullscreen);
}

TEST_F(WindowSystems, FocusLossPausesOnlyALevel) {
  struct Case {
    state::LaunchModes modes;
    GameState during;
    bool pauses;
  };
  const state::LaunchModes plain{};
  const state::LaunchModes capture{true, false, false};
  const state::LaunchModes capture_desktop{true, true, false};
  // A capture run plays on without focus, unless it is a desktop capture, which pauses like plain
  // play. In the other states a lost focus changes nothing.
  const std::vector<Case> cases = {
      {plain, GameState::Gameplay, true},           {plain, GameState::Paused, false},
      {plain, GameState::MainMenu, false},          {plain, GameState::Victory, false},
      {plain, GameState::GameOver, false},          {capture, GameState::Gameplay, false},
      {capture_desktop, GameState::Gameplay, true},
  };
  for (const Case& c : cases) {
    // A new app for each row keeps a paused state or a stopped clock from carrying over into the
    // next.
    build(c.modes);
    enter(c.during);
    set_focus(false);
    app_->update();  // the request lands at the next transition
    const GameState expected = c.pauses ? GameState::Paused : c.during;
    EXPECT_EQ(world().resource<State<GameState>>()->get(), expected) << static_cast<int>(c.during);
    // The clock has to stop together with the state. In the row that enters Paused directly it
    // keeps running, because there the focus loss requests nothing.
    EXPECT_EQ(world().resource<VirtualTime>()->is_paused(), c.pauses) << static_cast<int>(c.during);
  }
}

TEST_F(WindowSystems, RegainingFocusDoesNotResumeAndAFocusNeverSeenIsNotLost) {
  enter(GameState::Gameplay);
  set_focus(false);
  // This call also runs the second frame, in which the pause requested by the focus loss takes
  // effect.
  set_focus(true);
  EXPECT_EQ(world().resource<State<GameState>>()->get(), GameState::Paused);
  EXPECT_TRUE(world().resource<VirtualTime>()->is_paused());

  // A window that starts unfocused has no focus to lose.
  build({}, false);
  enter(GameState::Gameplay);
  world().resource_mut<PrimaryWindow>()->scale_factor = 2.0f;  // changed, still unfocused
  app_->update();
  // A second frame, so that a pause wrongly requested in the first would have time to land and
  // fail the check.
  app_->update();
  EXPECT_EQ(world().resource<State<GameState>>()->get(), GameState::Gameplay);
}

TEST_F(WindowSystems, VsyncFollowsTheSettingExceptUnderBench) {
  world().resource_mut<save::GameSettings>()->vsync = false;
  app_->update();
  EXPECT_EQ(window().settings.present_mode, PresentMode::AutoNoVsync);
  world().resource_mut<save::GameSettings>()->vsync = true;
  app_->update();
  EXPECT_EQ(window().settings.present_mode, PresentMode::AutoVsync);

  // The third flag marks a bench run. The present mode set by hand has to survive even though the
  // settings are written again with vsync on.
  build({false, false, true});
  world().resource_mut<PrimaryWindow>()->settings.present_mode = PresentMode::AutoNoVsync;
  world().resource_mut<save::GameSettings>()->vsync = true;
  app_->update();
  EXPECT_EQ(window().settings.present_mode, PresentMode::AutoNoVsync);
}

TEST(FrameLimit, WaitsOutTheRestOfTheTargetFrameTime) {
  using namespace std::chrono;
  // A fixed time point stands in for the clock, so the results do not depend on how fast the test
  // runs.
  const Clock::time_point t0{};
  struct Case {
    std::uint32_t limit;
    std::optional<Clock::time_point> previous;
    Clock::duration work;
    double wait_ms;
  };
  // The wait is the target frame time less the work done: a limit of 60 allows 16.67 ms, so 5 ms
  // of work leaves 11.67. Work of 20 ms is already over the target and gives 0, not a negative
  // wait.
  const std::vector<Case> cases = {
      {60, t0, milliseconds(5), 1000.0 / 60 - 5},
      {30, t0, milliseconds(5), 1000.0 / 30 - 5},
      {60, t0, milliseconds(20), 0.0},           // a slow frame is not made up later
      {0, t0, milliseconds(1), 0.0},             // no cap
      {60, std::nullopt, milliseconds(1), 0.0},  // the first frame never sleeps
      {240, t0, milliseconds(0), 1000.0 / 240},
  };
  for (const Case& c : cases) {
    const auto wait = frame_limit_wait(c.limit, c.previous, t0 + c.work);
    const double wait_ms = duration<double, std::milli>(wait).count();
    // The tolerance is one microsecond, which leaves room for rounding to whole clock ticks.
    EXPECT_NEAR(wait_ms, c.wait_ms, 1e-3) << c.limit;
  }
}

}  // namespace
}  // namespace kestrune::graphics
