#pragma once
// The layout style of a UI node: a flexible box with px or percent lengths, absolute placement,
// overflow and display. Every px length is multiplied by the global UI scale when laid out.
#include <cstdint>

namespace engine::ui {

// A length: automatic, logical pixels, or a percentage of the parent (of the window for a root).
struct Val {
  enum class Kind : std::uint8_t { Auto, Px, Percent };
  Kind kind = Kind::Auto;
  float value = 0;

  static constexpr Val automatic() { return {}; }
  static constexpr Val px(float v) { return {Kind::Px, v}; }
  static constexpr Val percent(float v) { return {Kind::Percent, v}; }
  constexpr bool is_auto() const { return kind == Kind::Auto; }
  friend bool operator==(const Val&, const Val&) = default;
};

// One length per side.
struct UiRect {
  Val left, right, top, bottom;

  static constexpr UiRect all(Val v) { return {v, v, v, v}; }
  static constexpr UiRect px(float left, float right, float top, float bottom) {
    return {Val::px(left), Val::px(right), Val::px(top), Val::px(bottom)};
  }
  static constexpr UiRect axes(Val horizontal, Val vertical) {
    return {horizontal, horizontal, vertical, vertical};
  }
  friend bool operator==(const UiRect&, const UiRect&) = default;
};

enum class Display : std::uint8_t { Flex, None };
enum class PositionType : std::uint8_t { Relative, Absolute };
enum class FlexDirection : std::uint8_t { Row, Column };
enum class FlexWrap : std::uint8_t { NoWrap, Wrap };
// Default packs at the start, like Start, but lets builders tell an untouched value.
enum class JustifyContent : std::uint8_t {
  Default,
  Start,
  End,
  Center,
  SpaceBetween,
  SpaceAround,
  SpaceEvenly
};
// Default stretches, like Stretch, but lets builders tell an untouched value.
enum class AlignItems : std::uint8_t { Default, Start, End, Center, Stretch };
enum class AlignSelf : std::uint8_t { Auto, Start, End, Center, Stretch };
enum class OverflowAxis : std::uint8_t { Visible, Clip, Scroll };

struct Overflow {
  OverflowAxis x = OverflowAxis::Visible;
  OverflowAxis y = OverflowAxis::Visible;

  static constexpr Overflow clip() { return {OverflowAxis::Clip, OverflowAxis::Clip}; }
  static constexpr Overflow clip_y() { return {OverflowAxis::Visible, OverflowAxis::Clip}; }
  static constexpr Overflow scroll_y() { return {OverflowAxis::Visible, OverflowAxis::Scroll}; }
  friend bool operator==(const Overflow&, const Overflow&) = default;
};

// Sizes are border-box: width and height include padding and border.
struct Node {
  Display display = Display::Flex;
  PositionType position_type = PositionType::Relative;
  Overflow overflow;
  // Offsets: from the parent's padding box when absolute, a shift from the laid-out place otherwise.
  Val left, right, top, bottom;
  Val width, height;
  Val min_width, min_height;
  Val max_width, max_height;
  FlexDirection flex_direction = FlexDirection::Row;
  FlexWrap flex_wrap = FlexWrap::NoWrap;
  JustifyContent justify_content = JustifyContent::Default;
  AlignItems align_items = AlignItems::Default;
  AlignSelf align_self = AlignSelf::Auto;
  UiRect margin = UiRect::all(Val::px(0));  // negative values allowed
  UiRect padding = UiRect::all(Val::px(0));
  UiRect border = UiRect::all(Val::px(0));
  float flex_grow = 0;
  float flex_shrink = 1;
  Val flex_basis;
  Val row_gap = Val::px(0);
  Val column_gap = Val::px(0);

  friend bool operator==(const Node&, const Node&) = default;
};

}  // namespace engine::ui
