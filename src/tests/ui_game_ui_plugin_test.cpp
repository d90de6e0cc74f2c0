#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "ui/hud/markers.hpp"
#include "ui/screens/menu_screens.hpp"
#include "ui_game_fixture.hpp"

namespace kestrune::ui {
namespace {

using engine::input::KeyCode;
using engine::input::MouseButton;
using engine::prelude::Entity;
using engine::prelude::QueryState;
using state::GameState;

// A press through the real pointer and keyboard, counted in frames: the frame whose input holds
// the press is frame 1.
class ChainLatency : public testing::GameFixture {
 protected:
  ChainLatency() {
    engine::window::PrimaryWindow window;
    window.physical_size = {1280, 720};
    world().insert_resource(window);
    frame();
  }

  // The shown button that carries `action`.
  std::optional<Entity> button(const UiAction& action) {
    QueryState<Entity, const UiAction&, const engine::ui::ComputedNode&> q(world());
    for (auto [e, a, node] : q.query(world()))
      if (a == action && node.visible && node.size.x > 0) return e;
    return std::nullopt;
  }
  // Rests the pointer on the button until it reports the hover (a loading card over the level's
  // world takes the pointer until the world stands), then holds the left button down for the
  // next frame. False when the button never got the pointer.
  bool press(const UiAction& action) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < until) {
      if (const auto e = button(action)) {
        const auto& node = *world().get<engine::ui::ComputedNode>(*e);
        input->cursor_position = (node.min + node.max) * 0.5f;
        frame();
        if (*world().get<engine::ui::Interaction>(*e) == engine::ui::Interaction::Hovered) {
          input->mouse_buttons.press(MouseButton::Left);
          return true;
        }
      } else {
        frame();
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }
  // The number of frames run until `done` holds, the first counted as 1; 0 when it never did.
  int frames_until(const std::function<bool()>& done, int limit = 4) {
    for (int n = 1; n <= limit; ++n) {
      frame();
      if (n == 1) {
        input->mouse_buttons.release(MouseButton::Left);
        input->keys.reset_all();
      }
      if (done()) return n;
    }
    return 0;
  }
  template <class Root>
  bool shown() {
    QueryState<const engine::ui::Node&, engine::prelude::With<Root>> q(world());
    for (const auto& node : q.query(world())) return node.display != engine::ui::Display::None;
    return false;
  }
  bool in(GameState s) { return game_state() == s; }
  const std::optional<std::string>& armed() { return world().resource<state::SelectedBuild>()->tower; }
};

TEST_F(ChainLatency, ButtonActionsApplyInTheFrameOfThePressAndStatesFollowInTheNext) {
  // A page change shows with the press.
  ASSERT_TRUE(press(UiAction::OpenLevelSelect{}));
  EXPECT_EQ(frames_until([&] { return shown<screens::LevelSelectRoot>() && !shown<screens::MainMenuRoot>(); }), 1);

  enter(GameState::Gameplay);
  ASSERT_TRUE(press(UiAction::SelectBuild{"catapult"}));
  EXPECT_EQ(frames_until([&] { return armed() == "catapult"; }), 1);

  // A state change waits for the next frame's transitions; its screen shows with it.
  ASSERT_TRUE(press(UiAction::Pause{}));
  EXPECT_EQ(frames_until([&] { return in(GameState::Paused); }), 2);
  EXPECT_TRUE(shown<screens::PauseRoot>());

  ASSERT_TRUE(press(UiAction::Resume{}));
  EXPECT_EQ(frames_until([&] { return in(GameState::Gameplay) && !shown<screens::PauseRoot>(); }), 2);
}

TEST_F(ChainLatency, KeysApplyInTheFrameOfThePressAndStatesFollowInTheNext) {
  enter(GameState::Gameplay);
  struct Case {
    const char* what;
    KeyCode key;
    std::function<bool()> done;
    int frames;
  };
  const Case cases[] = {
      {"1 arms the first card", KeyCode::Digit1, [&] { return armed().has_value(); }, 1},
      {"Escape disarms", KeyCode::Escape, [&] { return !armed(); }, 1},
      {"Space calls the wave", KeyCode::Space, [&] { return world().resource<kr_sim::sim::Sim>()->wave_active; }, 1},
      {"Escape pauses", KeyCode::Escape, [&] { return in(GameState::Paused); }, 2},
      {"Escape resumes", KeyCode::Escape, [&] { return in(GameState::Gameplay); }, 2},
  };
  for (const auto& c : cases) {
    input->keys.press(c.key);
    EXPECT_EQ(frames_until(c.done), c.frames) << c.what;
  }
}

}  // namespace
}  // namespace kestrune::ui
