/*
 * Finds what lies under the pointer, steps a node's press state and moves scroll offsets. Picking
 * reads computed boxes and clips, so layout has to be up to date before it. The other two
 * functions take the current state and return the next one, leaving it to the caller to store it
 * and pass it back.
 */
#include "engine/ui/picking.hpp"

#include <algorithm>

#include <glm/common.hpp>

namespace engine::ui {
namespace {

// Right and bottom edges are excluded, so where two nodes meet at x = 100 only the right one takes
// that point.
bool contains(const ComputedNode& c, glm::vec2 p) {
  return p.x >= c.min.x && p.x < c.max.x && p.y >= c.min.y && p.y < c.max.y && p.x >= c.clip.x &&
         p.x < c.clip.z && p.y >= c.clip.y && p.y < c.clip.w;
}

}  // namespace

PickResult pick(const UiTree& tree, const PointerState& pointer) {
  PickResult result;
  if (!pointer.cursor) return result;
  const glm::vec2 p = *pointer.cursor;
  const auto order = tree.draw_order();
  UiTree::Id topmost = UiTree::none;
  bool blocked = false;
  // Backwards, so that what is drawn last is tested first.
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    const UiTree::Id id = *it;
    const NodeLook& look = tree.look(id);
    const Pickable pickable = look.pickable.value_or(Pickable{});
    if (!pickable.hoverable && !pickable.blocks_lower) continue;
    if (!contains(tree.computed(id), p)) continue;
    // A node that is not interactive can still start the search for a scroll target.
    if (topmost == UiTree::none) topmost = id;
    if (blocked) continue;
    if (pickable.hoverable && look.interactive) {
      result.hovered.push_back(id);
      result.over_ui = true;
    }
    // The blocker itself may already be in the hovered list; only nodes below it are cut off.
    if (pickable.blocks_lower && look.focus.value_or(FocusPolicy::Pass) == FocusPolicy::Block) {
      result.over_ui = true;
      blocked = true;
    }
  }
  for (UiTree::Id id = topmost; id != UiTree::none; id = tree.parent(id)) {
    const Overflow overflow = tree.style(id).overflow;
    if (overflow.x == OverflowAxis::Scroll || overflow.y == OverflowAxis::Scroll) {
      result.scroll_target = id;
      break;
    }
  }
  return result;
}

Interaction next_interaction(Interaction current, bool hovered, const PointerState& pointer) {
  // Moving onto a node with the button already held does not press it.
  const bool keeps_press = current == Interaction::Pressed && pointer.held && !pointer.just_released;
  if (hovered) {
    if (pointer.just_pressed || keeps_press) return Interaction::Pressed;
    return Interaction::Hovered;
  }
  // A press dragged off its node stays a press until the button is let go.
  return keeps_press ? Interaction::Pressed : Interaction::None;
}

ScrollPosition scrolled(const UiTree& tree, UiTree::Id id, const ScrollPosition& current, glm::vec2 delta) {
  const ComputedNode& c = tree.computed(id);
  // Content of 500 in a size of 200 at an inverse scale of 0.5 leaves 150 to scroll; the floor at
  // 0 keeps the clamp bounds ordered when the content fits.
  const glm::vec2 room = glm::max(c.content_size - c.size, glm::vec2(0)) * c.inverse_scale_factor;
  const Overflow overflow = tree.style(id).overflow;
  ScrollPosition next = current;
  if (overflow.x == OverflowAxis::Scroll)
    next.offset.x = std::clamp(current.offset.x + delta.x, 0.0f, room.x);
  if (overflow.y == OverflowAxis::Scroll)
    next.offset.y = std::clamp(current.offset.y + delta.y, 0.0f, room.y);
  return next;
}

}  // namespace engine::ui
