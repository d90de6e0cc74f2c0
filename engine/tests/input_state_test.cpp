/*
 * Tests input state that is read once a frame: button sets that tell held keys from those that
 * just changed, and the translation of SDL events into that state. Events are applied as they
 * arrive, and clear_just or begin_frame marks the step to the next frame. That call drops what
 * belonged to one frame, keeps what is still held, and lets in button events that were held back.
 */
#include "engine/input/input.hpp"
#include "input/sdl_input.hpp"

#include <gtest/gtest.h>

#include <vector>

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
  // Unlike release, a reset lets go of the key without reporting it as just released.
  keys.reset_all();
  EXPECT_FALSE(keys.pressed(KeyCode::AltLeft));
  EXPECT_FALSE(keys.just_released(KeyCode::AltLeft));
}

// Frames are a few hundred milliseconds on a slow machine: a quick double click or a tapped key
// pressed twice must not become one press.
TEST(InputButtons, PressesBeyondOneClickAFrameComeInTheNextFrames) {
  struct Frame {
    const char* events;  // d = down, u = up, in the order they arrived
    // What the button must report once this frame's events have been applied.
    bool just_pressed, held, just_released;
  };
  struct Case {
    const char* what;
    std::vector<Frame> frames;
  };
  // In "dudu" the first click fills frame 0 and the second waits, so frame 1 reports a full click
  // without any new event. When "d" arrives in that frame it queues behind the waiting click and
  // only shows in frame 2, which keeps the arrival order.
  const Case cases[] = {
      {"one click", {{"du", true, false, true}, {"", false, false, false}}},
      {"a double click in one frame", {{"dudu", true, false, true}, {"", true, false, true}, {"", false, false, false}}},
      {"a triple click in one frame",
       {{"dududu", true, false, true}, {"", true, false, true}, {"", true, false, true}, {"", false, false, false}}},
      {"the second click's press only", {{"dud", true, false, true}, {"", true, true, false}, {"u", false, false, true}}},
      {"let go and pressed again", {{"d", true, true, false}, {"ud", true, true, true}, {"", false, true, false}}},
      {"held back events keep their order",
       {{"dudu", true, false, true}, {"d", true, false, true}, {"", true, true, false}}},
  };
  for (const Case& c : cases) {
    ButtonInput<MouseButton> buttons;
    for (std::size_t f = 0; f < c.frames.size(); ++f) {
      const Frame& frame = c.frames[f];
      // This has to run before the frame's own events, since it brings in the ones held back
      // earlier. Frame 0 has no frame before it to clear.
      if (f > 0) buttons.clear_just();
      for (const char* e = frame.events; *e; ++e)
        *e == 'd' ? buttons.press(MouseButton::Left) : buttons.release(MouseButton::Left);
      EXPECT_EQ(buttons.just_pressed(MouseButton::Left), frame.just_pressed) << c.what << ", frame " << f;
      EXPECT_EQ(buttons.pressed(MouseButton::Left), frame.held) << c.what << ", frame " << f;
      EXPECT_EQ(buttons.just_released(MouseButton::Left), frame.just_released) << c.what << ", frame " << f;
    }
  }
  ButtonInput<MouseButton> lost_focus;
  lost_focus.press(MouseButton::Left);
  lost_focus.release(MouseButton::Left);
  // This press follows a full click in the same frame, so it is held back; reset_all has to drop
  // it too, or clear_just would bring it in.
  lost_focus.press(MouseButton::Left);
  lost_focus.reset_all();  // nothing held back outlives a lost focus
  lost_focus.clear_just();
  EXPECT_FALSE(lost_focus.just_pressed(MouseButton::Left));
  EXPECT_FALSE(lost_focus.pressed(MouseButton::Left));
}

TEST(InputSdl, ScancodesMapToOurKeys) {
  // The mapping is many to one, as both Return and the keypad's Enter give Enter. SDL numbers the
  // digit 0 after 9, so 0 is checked apart from 1 and 9.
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
    // The result is an optional, so the test has to stop here before the next line dereferences an
    // empty one.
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
  // The new frame clears the first press, so a just_pressed seen below could only come from the
  // repeat event.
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
  // Applied twice at scale 2 to tell the two values apart. The position is absolute and stays at
  // (100 * 2, 50 * 2), while the motion adds up to 2 * (3 * 2) = 12 and 2 * (-1 * 2) = -4.
  apply_sdl_event(e, state, 2.0f);
  apply_sdl_event(e, state, 2.0f);
  EXPECT_EQ(*state.cursor_position, glm::vec2(200, 100));
  EXPECT_EQ(state.mouse_motion, glm::vec2(12, -4));

  e = {};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.preciseY = 1.5f;
  // A flipped wheel reports the opposite sign, so 1.5 has to come out as -1.5. The scale of 2
  // leaves it alone, because it counts lines and not pixels.
  e.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
  apply_sdl_event(e, state, 2.0f);
  ASSERT_EQ(state.wheel.size(), 1u);
  EXPECT_FLOAT_EQ(state.wheel[0].y, -1.5f);
  EXPECT_EQ(state.wheel[0].unit, ScrollUnit::Line);

  e = {};
  e.type = SDL_MULTIGESTURE;
  e.mgesture.dDist = 0.05f;
  e.mgesture.dTheta = -0.1f;
  // One gesture event feeds both lists, the pinch and the rotation.
  apply_sdl_event(e, state, 1.0f);
  ASSERT_EQ(state.pinch.size(), 1u);
  ASSERT_EQ(state.rotation.size(), 1u);
  EXPECT_FLOAT_EQ(state.rotation[0].delta, -0.1f);

  e = {};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_RIGHT;
  apply_sdl_event(e, state, 1.0f);
  EXPECT_TRUE(state.mouse_buttons.just_pressed(MouseButton::Right));
  // Wheel and motion belong to a single frame and are emptied here, whereas the button stays held
  // until its release arrives.
  state.begin_frame();
  EXPECT_TRUE(state.wheel.empty());
  EXPECT_EQ(state.mouse_motion, glm::vec2(0));
  EXPECT_TRUE(state.mouse_buttons.pressed(MouseButton::Right));
}
