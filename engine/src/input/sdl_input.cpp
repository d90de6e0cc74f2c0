/*
 * Translates SDL events into changes of an InputState. apply_sdl_event picks a branch by event
 * type and asks the two lookup functions for keys and buttons, which return nothing for codes
 * without a counterpart. Such an event still counts as input, so the caller gets true. Cursor
 * positions and motion are multiplied by the pixel ratio, while wheel and gesture values are not.
 */
#include "input/sdl_input.hpp"

namespace engine::input {

std::optional<KeyCode> key_from_sdl(SDL_Scancode code) {
  // SDL numbers the letters in a row, and the arithmetic relies on KeyCode doing the same: the
  // scancode of C lies 2 after A, so it becomes KeyCode::A + 2. Scancodes stand for key positions,
  // so on another layout the printed letter may differ.
  if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z) {
    return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (code - SDL_SCANCODE_A));
  }
  // SDL orders 1..9 then 0.
  if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9) {
    return static_cast<KeyCode>(static_cast<int>(KeyCode::Digit1) + (code - SDL_SCANCODE_1));
  }
  // SDL keeps F13 and up in a separate range, so the arithmetic has to stop at F12.
  if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F12) {
    return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (code - SDL_SCANCODE_F1));
  }
  switch (code) {
    case SDL_SCANCODE_0: return KeyCode::Digit0;
    case SDL_SCANCODE_ESCAPE: return KeyCode::Escape;
    case SDL_SCANCODE_SPACE: return KeyCode::Space;
    // Both Enter keys map to one KeyCode, so the state cannot tell them apart.
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER: return KeyCode::Enter;
    case SDL_SCANCODE_TAB: return KeyCode::Tab;
    case SDL_SCANCODE_BACKSPACE: return KeyCode::Backspace;
    case SDL_SCANCODE_DELETE: return KeyCode::Delete;
    case SDL_SCANCODE_LEFT: return KeyCode::ArrowLeft;
    case SDL_SCANCODE_RIGHT: return KeyCode::ArrowRight;
    case SDL_SCANCODE_UP: return KeyCode::ArrowUp;
    case SDL_SCANCODE_DOWN: return KeyCode::ArrowDown;
    case SDL_SCANCODE_LSHIFT: return KeyCode::ShiftLeft;
    case SDL_SCANCODE_RSHIFT: return KeyCode::ShiftRight;
    case SDL_SCANCODE_LCTRL: return KeyCode::ControlLeft;
    case SDL_SCANCODE_RCTRL: return KeyCode::ControlRight;
    case SDL_SCANCODE_LALT: return KeyCode::AltLeft;
    case SDL_SCANCODE_RALT: return KeyCode::AltRight;
    case SDL_SCANCODE_LGUI: return KeyCode::SuperLeft;
    case SDL_SCANCODE_RGUI: return KeyCode::SuperRight;
    case SDL_SCANCODE_MINUS: return KeyCode::Minus;
    case SDL_SCANCODE_EQUALS: return KeyCode::Equal;
    case SDL_SCANCODE_COMMA: return KeyCode::Comma;
    case SDL_SCANCODE_PERIOD: return KeyCode::Period;
    default: return std::nullopt;
  }
}

std::optional<MouseButton> mouse_button_from_sdl(Uint8 button) {
  switch (button) {
    case SDL_BUTTON_LEFT: return MouseButton::Left;
    case SDL_BUTTON_RIGHT: return MouseButton::Right;
    case SDL_BUTTON_MIDDLE: return MouseButton::Middle;
    case SDL_BUTTON_X1: return MouseButton::Back;
    case SDL_BUTTON_X2: return MouseButton::Forward;
    default: return std::nullopt;
  }
}

bool apply_sdl_event(const SDL_Event& e, InputState& state, float pixel_ratio) {
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // Key repeat is not a new press.
      if (e.key.repeat) return true;
      if (auto key = key_from_sdl(e.key.keysym.scancode)) {
        if (e.type == SDL_KEYDOWN)
          state.keys.press(*key);
        else
          state.keys.release(*key);
      }
      return true;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (auto b = mouse_button_from_sdl(e.button.button)) {
        if (e.type == SDL_MOUSEBUTTONDOWN)
          state.mouse_buttons.press(*b);
        else
          state.mouse_buttons.release(*b);
      }
      // Button events carry a position too, so the cursor is right at the click even without a
      // motion event before it.
      state.cursor_position = glm::vec2(e.button.x, e.button.y) * pixel_ratio;
      return true;
    }
    case SDL_MOUSEMOTION:
      state.cursor_position = glm::vec2(e.motion.x, e.motion.y) * pixel_ratio;
      // Motion adds up over events where the position is replaced: at a ratio of 2, moves of 3 and
      // 4 points add 14 pixels.
      state.mouse_motion += glm::vec2(e.motion.xrel, e.motion.yrel) * pixel_ratio;
      return true;
    case SDL_MOUSEWHEEL: {
      // SDL2 reports wheel notches (lines); precise values keep trackpad fractions.
      const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
      // A flipped device reports negated values, and the factor turns them back: a preciseY of 1.5
      // is stored as -1.5.
      state.wheel.push_back({e.wheel.preciseX * flip, e.wheel.preciseY * flip, ScrollUnit::Line});
      return true;
    }
    case SDL_MULTIGESTURE:
      // One SDL gesture event carries both a pinch and a turn; a part that is zero is left out, so
      // a plain pinch adds no rotation entry.
      if (e.mgesture.dDist != 0.0f) state.pinch.push_back({e.mgesture.dDist});
      if (e.mgesture.dTheta != 0.0f) state.rotation.push_back({e.mgesture.dTheta});
      return true;
    default: return false;
  }
}

}  // namespace engine::input
