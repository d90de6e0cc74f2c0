#pragma once
// Pointer picking over the retained UI tree: what lies under the cursor, top first, and how the
// interaction state of a node follows the pointer.
#include "engine/ui/tree.hpp"

#include <optional>
#include <vector>

namespace engine::ui {

struct PointerState {
  std::optional<glm::vec2> cursor;  // physical pixels; none when the cursor is outside the window
  bool held = false;                // the primary button is down
  bool just_pressed = false;
  bool just_released = false;
};

struct PickResult {
  std::vector<UiTree::Id> hovered;          // nodes that take hover, top first, down to the first that blocks
  bool over_ui = false;                     // something interactive or blocking is under the cursor
  UiTree::Id scroll_target = UiTree::none;  // the scrolling node around the topmost node hit
};

PickResult pick(const UiTree& tree, const PointerState& pointer);

// The next interaction state of a node that is (or is not) hovered this frame.
Interaction next_interaction(Interaction current, bool hovered, const PointerState& pointer);

// Scrolls a node by a wheel delta in logical pixels (positive moves the content up and left) and
// returns the new position, kept between 0 and the content's overflow.
ScrollPosition scrolled(const UiTree& tree, UiTree::Id id, const ScrollPosition& current, glm::vec2 delta);

}  // namespace engine::ui
