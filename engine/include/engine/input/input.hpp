#pragma once
// Keyboard, mouse and gesture state for one frame, filled from the window's events.
#include <glm/vec2.hpp>

#include <algorithm>
#include <bitset>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace engine::input {

enum class KeyCode : std::uint8_t {
  A,
  B,
  C,
  D,
  E,
  F,
  G,
  H,
  I,
  J,
  K,
  L,
  M,
  N,
  O,
  P,
  Q,
  R,
  S,
  T,
  U,
  V,
  W,
  X,
  Y,
  Z,
  Digit0,
  Digit1,
  Digit2,
  Digit3,
  Digit4,
  Digit5,
  Digit6,
  Digit7,
  Digit8,
  Digit9,
  Escape,
  Space,
  Enter,
  Tab,
  Backspace,
  Delete,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  ArrowLeft,
  ArrowRight,
  ArrowUp,
  ArrowDown,
  ShiftLeft,
  ShiftRight,
  ControlLeft,
  ControlRight,
  AltLeft,
  AltRight,
  SuperLeft,
  SuperRight,
  Minus,
  Equal,
  Comma,
  Period,
  Count
};

enum class MouseButton : std::uint8_t { Left, Right, Middle, Back, Forward, Count };

// Held, pressed this frame and released this frame, for keys or mouse buttons.
template <typename T>
class ButtonInput {
 public:
  void press(T b) {
    if (held_back(b, true)) return;
    if (!held_.test(index(b))) pressed_.set(index(b));
    held_.set(index(b));
  }
  void release(T b) {
    if (held_back(b, false)) return;
    if (held_.test(index(b))) released_.set(index(b));
    held_.reset(index(b));
  }
  bool pressed(T b) const { return held_.test(index(b)); }
  bool just_pressed(T b) const { return pressed_.test(index(b)); }
  bool just_released(T b) const { return released_.test(index(b)); }
  bool any_pressed(std::initializer_list<T> bs) const {
    for (T b : bs)
      if (pressed(b)) return true;
    return false;
  }
  // Ends the frame: what was pressed or released is no longer "just". Events held back from the
  // frame that ended happen now.
  void clear_just() {
    pressed_.reset();
    released_.reset();
    const std::vector<std::pair<T, bool>> later = std::exchange(later_, {});
    for (auto [b, down] : later) down ? press(b) : release(b);
  }
  // Releases everything without reporting it (focus lost).
  void reset_all() {
    held_.reset();
    later_.clear();
    clear_just();
  }

 private:
  static constexpr std::size_t count = static_cast<std::size_t>(T::Count);
  static std::size_t index(T b) { return static_cast<std::size_t>(b); }
  // A button already pressed and let go within this frame keeps its next events for the next one,
  // so two quick clicks in one slow frame are still two clicks.
  bool held_back(T b, bool down) {
    const bool busy = (pressed_.test(index(b)) && released_.test(index(b))) ||
                      std::any_of(later_.begin(), later_.end(), [b](const auto& e) { return e.first == b; });
    if (busy) later_.emplace_back(b, down);
    return busy;
  }
  std::bitset<count> held_, pressed_, released_;
  std::vector<std::pair<T, bool>> later_;
};

enum class ScrollUnit : std::uint8_t { Line, Pixel };

struct MouseWheel {
  float x = 0.0f;
  float y = 0.0f;
  ScrollUnit unit = ScrollUnit::Line;
};

// Relative change of a two-finger pinch (positive spreads) and rotation (radians, counter-clockwise).
struct PinchGesture {
  float delta = 0.0f;
};
struct RotationGesture {
  float delta = 0.0f;
};

// The input resource, brought up to date in PreUpdate.
struct InputState {
  ButtonInput<KeyCode> keys;
  ButtonInput<MouseButton> mouse_buttons;
  // Physical pixels from the window's top left; none while the cursor is outside.
  std::optional<glm::vec2> cursor_position;
  // Cursor motion this frame, physical pixels.
  glm::vec2 mouse_motion{0.0f};
  std::vector<MouseWheel> wheel;
  std::vector<PinchGesture> pinch;
  std::vector<RotationGesture> rotation;

  // Starts a frame: clears the "just" sets and the per-frame events.
  void begin_frame() {
    keys.clear_just();
    mouse_buttons.clear_just();
    mouse_motion = glm::vec2(0.0f);
    wheel.clear();
    pinch.clear();
    rotation.clear();
  }
};

}  // namespace engine::input
