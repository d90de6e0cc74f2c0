// Interaction states from the cursor, picked over what was drawn last frame.
#include "ui/ui_systems.hpp"

#include "engine/ui/picking.hpp"

#include <algorithm>

namespace engine::ui {

using ecs::Entity;

// Runs one pick over the tree and uses it for every Interaction and for UiPointer;
// RelativeCursorPosition is worked out from each node's own rectangle instead. Without an input
// resource the state keeps its defaults.
void update_pointer(ecs::ResMut<UiContext> context, std::optional<ecs::Res<input::InputState>> input,
                    ecs::Query<Entity, Interaction&> interactions,
                    ecs::Query<Entity, RelativeCursorPosition&> relative, ecs::ResMut<UiPointer> pointer) {
  const UiTree& tree = context->tree();
  PointerState state;
  if (input) {
    state.cursor = (*input)->cursor_position;
    state.held = (*input)->mouse_buttons.pressed(input::MouseButton::Left);
    state.just_pressed = (*input)->mouse_buttons.just_pressed(input::MouseButton::Left);
    state.just_released = (*input)->mouse_buttons.just_released(input::MouseButton::Left);
  }
  const PickResult picked = pick(tree, state);
  for (auto [e, interaction] : interactions) {
    const UiTree::Id id = context->node(e);
    // An entity with no node in the tree can't be hovered, but its Interaction is still stepped,
    // so it doesn't keep a stale state.
    const bool hovered = id != UiTree::none &&
                         std::find(picked.hovered.begin(), picked.hovered.end(), id) != picked.hovered.end();
    const Interaction next = next_interaction(interaction.get(), hovered, state);
    // Let go and pressed again within one slow frame: the node stays Pressed, yet it is a new click.
    const bool pressed_again = hovered && state.just_pressed && next == Interaction::Pressed;
    // An equal value leaves the component unmarked, so a second click has to be flagged by hand
    // for change queries to see it.
    if (!interaction.set_if_neq(next) && pressed_again) interaction.set_changed();
  }
  for (auto [e, position] : relative) {
    const UiTree::Id id = context->node(e);
    // Starting from the defaults resets the component when the node or the cursor is gone.
    RelativeCursorPosition next;
    if (id != UiTree::none && state.cursor) {
      const ComputedNode& c = tree.computed(id);
      const glm::vec2 size = c.max - c.min;
      // Measured from the node's top left corner: with x from 100 to 300, a cursor at 150 gives
      // 0.25. An empty node keeps the default, which avoids a division by zero.
      if (size.x > 0 && size.y > 0) next.normalized = (*state.cursor - c.min) / size;
      const glm::vec2 p = *state.cursor;
      // The lower edges count as inside and the upper ones don't, so a point on the border of two
      // touching nodes is over just one. The clip holds its minimum in x and y, its maximum in z
      // and w.
      next.over = c.visible && p.x >= c.min.x && p.x < c.max.x && p.y >= c.min.y && p.y < c.max.y &&
                  p.x >= c.clip.x && p.x < c.clip.z && p.y >= c.clip.y && p.y < c.clip.w;
    }
    position.set_if_neq(next);
  }
  pointer.set_if_neq(UiPointer{picked.over_ui});
}

void scroll_under_cursor(ecs::World& world) {
  auto* context = world.find_resource<UiContext>();
  const auto* input = world.resource<input::InputState>();
  if (!context || !input || input->wheel.empty()) return;
  glm::vec2 delta{0};
  for (const input::MouseWheel& w : input->wheel) {
    // A line counts as 48 units, so one line with y = 1 adds -48 to delta.y.
    const float unit = w.unit == input::ScrollUnit::Line ? 48.0f : 1.0f;
    delta -= glm::vec2(w.x, w.y) * unit;  // the wheel turned away from the user moves towards the top
  }
  PointerState state;
  state.cursor = input->cursor_position;
  const PickResult picked = pick(context->tree(), state);
  if (picked.scroll_target == UiTree::none) return;
  const Entity e = context->entity(picked.scroll_target);
  const ScrollPosition* current = world.get<ScrollPosition>(e);
  const ScrollPosition next =
      scrolled(context->tree(), picked.scroll_target, current ? *current : ScrollPosition{}, delta);
  // Writes only a real change, and gives the component to a target that had none.
  if (!current || !(*current == next)) world.insert(e, next);
}

}  // namespace engine::ui
