#pragma once
// States: a State<S> resource with the current value and a NextState<S> with a pending one.
// Transitions are applied in the StateTransition schedule: OnExit(old), then OnEnter(new).
#include "engine/ecs/schedule_label.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/ecs/type_id.hpp"

#include <cstdint>
#include <optional>
#include <type_traits>

namespace engine::ecs {

template <class S>
class State {
 public:
  explicit State(S value) : value_(value) {}
  const S& get() const { return value_; }
  bool operator==(const S& s) const { return value_ == s; }
  void set(S value) { value_ = value; }

 private:
  S value_;
};

template <class S>
class NextState {
 public:
  // Asks for a transition at the next StateTransition; the last request of a frame wins.
  void set(S value) { pending_ = value; }
  void reset() { pending_.reset(); }
  const std::optional<S>& pending() const { return pending_; }
  std::optional<S> take() {
    auto out = pending_;
    pending_.reset();
    return out;
  }

 private:
  std::optional<S> pending_;
};

template <class S>
ScheduleLabel OnEnter(S value) {
  static_assert(std::is_enum_v<S>, "a state is an enum");
  return ScheduleLabel{"OnEnter", type_id<S>(), static_cast<std::int64_t>(value), type_name<S>()};
}
template <class S>
ScheduleLabel OnExit(S value) {
  static_assert(std::is_enum_v<S>, "a state is an enum");
  return ScheduleLabel{"OnExit", type_id<S>(), static_cast<std::int64_t>(value), type_name<S>()};
}

// Run condition: true while the state is `value` (false when the state is not registered).
template <class S>
auto in_state(S value) {
  return [value](std::optional<Res<State<S>>> state) { return state && (*state)->get() == value; };
}

// Run condition: true in the frames where the state changed.
template <class S>
auto state_changed() {
  return [](std::optional<Res<State<S>>> state) { return state && state->is_changed(); };
}

// Applies a pending transition of S; runs in StateTransition. The first run enters the
// initial state.
template <class S>
void apply_state_transition(World& world, Local<bool> entered) {
  if (!*entered) {
    *entered = true;
    if (const auto* s = world.resource<State<S>>()) world.run_schedule(OnEnter(s->get()));
  }
  auto next = world.resource_mut<NextState<S>>();
  auto current = world.resource_mut<State<S>>();
  if (!next || !current || !next.get().pending()) return;
  const S target = *next.bypass_change_detection().take();
  const S old = current.get().get();
  if (target == old) return;
  world.run_schedule(OnExit(old));
  current->set(target);
  world.run_schedule(OnEnter(target));
}

}  // namespace engine::ecs
