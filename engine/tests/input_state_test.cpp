#include "engine/input/input.hpp"
#include "input/sdl_input.hpp"

#include <gtest/gtest.h>

using namespace engine::input;

TEST(InputButtons, PressedJustPressedAndJustReleased) {
  ButtonInput<KeyCode> keys;
  keys.press(KeyCode::F11);
  keys.press(KeyCode::F11);  // a second press while held is not new
  EXPECT_TRUE(keys.pressed(KeyCode::F11));
  EXPECT_TRUE(keys.just_pressed(KeyCode::F11));
  keys.clear_just();
  EXPECT_TRUE(keys.pressed(KeyCode::F11));
  EXPECT_FALSE(keys.just_pressed(KeyCode::F11));
  keys.release(KeyCode::F11);
  EXPECT_TRUE(keys.just_released(KeyCode::F11));
  EXPECT_FALSE(keys.pressed(KeyCode::F11));
  // Pressed and released within one frame: both are seen.
  keys.clear_just();
  keys.press(KeyCode::Enter);
  keys.release(KeyCode::Enter);
  EXPECT_TRUE(keys.just_pressed(KeyCode::Enter));
  EXPECT_TRUE(keys.just_released(KeyCode::Enter));
  keys.press(KeyCode::AltLeft);
  keys.reset_all();
  EXPECT_FALSE(keys.pressed(KeyCode::AltLeft));
  EXPECT_FALSE(keys.just_released(KeyCode::AltLeft));
}

TEST(InputSdl, ScancodesMapToOurKeys) {
  const std::pair<SDL_Scancode, KeyCode> table[] = {
      {SDL_SCANCODE_A, KeyCode::A},
      {SDL_SCANCODE_Z, KeyCode::Z},
      {SDL_SCANCODE_1, KeyCode::Digit1},
      {SDL_SCANCODE_9, KeyCode::Digit9},
      {SDL_SCANCODE_0, KeyCode::Digit0},
      {SDL_SCANCODE_ESCAPE, KeyCode::Escape},
      {SDL_SCANCODE_SPACE, KeyCode::Space},
      {SDL_SCANCODE_RETURN, KeyCode::Enter},
      {SDL_SCANCODE_KP_ENTER, KeyCode::Enter},
      {SDL_SCANCODE_F11, KeyCode::F11},
      {SDL_SCANCODE_LEFT, KeyCode::ArrowLeft},
      {SDL_SCANCODE_DOWN, KeyCode::ArrowDown},
      {SDL_SCANCODE_LSHIFT, KeyCode::ShiftLeft},
      {SDL_SCANCODE_RCTRL, KeyCode::ControlRight},
      {SDL_SCANCODE_RALT, KeyCode::AltRight},
      {SDL_SCANCODE_LGUI, KeyCode::SuperLeft},
  };
  for (auto [sdl, ours] : table) {
    ASSERT_TRUE(key_from_sdl(sdl)) << SDL_GetScancodeName(sdl);
    EXPECT_EQ(*key_from_sdl(sdl), ours) << SDL_GetScancodeName(sdl);
  }
  EXPECT_FALSE(key_from_sdl(SDL_SCANCODE_CAPSLOCK));
}

TEST(InputSdl, EventsUpdateTheStateInPhysicalPixels) {
  InputState state;
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.scancode = SDL_SCANCODE_W;
  apply_sdl_event(e, state, 2.0f);
  e.key.repeat = 1;  // repeats are no new press
  state.begin_frame();
  apply_sdl_event(e, state, 2.0f);
  EXPECT_TRUE(state.keys.pressed(KeyCode::W));
  EXPECT_FALSE(state.keys.just_pressed(KeyCode::W));

  e = {};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = 100;
  e.motion.y = 50;
  e.motion.xrel = 3;
  e.motion.yrel = -1;
  apply_sdl_event(e, state, 2.0f);
  apply_sdl_event(e, state, 2.0f);
  EXPECT_EQ(*state.cursor_position, glm::vec2(200, 100));
  EXPECT_EQ(state.mouse_motion, glm::vec2(12, -4));

  e = {};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.preciseY = 1.5f;
  e.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
  apply_sdl_event(e, state, 2.0f);
  ASSERT_EQ(state.wheel.size(), 1u);
  EXPECT_FLOAT_EQ(state.wheel[0].y, -1.5f);
  EXPECT_EQ(state.wheel[0].unit, ScrollUnit::Line);

  e = {};
  e.type = SDL_MULTIGESTURE;
  e.mgesture.dDist = 0.05f;
  e.mgesture.dTheta = -0.1f;
  apply_sdl_event(e, state, 1.0f);
  ASSERT_EQ(state.pinch.size(), 1u);
  ASSERT_EQ(state.rotation.size(), 1u);
  EXPECT_FLOAT_EQ(state.rotation[0].delta, -0.1f);

  e = {};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_RIGHT;
  apply_sdl_event(e, state, 1.0f);
  EXPECT_TRUE(state.mouse_buttons.just_pressed(MouseButton::Right));
  state.begin_frame();
  EXPECT_TRUE(state.wheel.empty());
  EXPECT_EQ(state.mouse_motion, glm::vec2(0));
  EXPECT_TRUE(state.mouse_buttons.pressed(MouseButton::Right));
}
