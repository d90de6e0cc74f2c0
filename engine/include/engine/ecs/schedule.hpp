#pragma once
// Schedules: systems with their order constraints, sets and run conditions, and the
// sequential executor. The order is the registration order, moved only where a constraint
// (before/after/chain) demands it.
#include "engine/ecs/schedule_label.hpp"
#include "engine/ecs/system.hpp"
#include "engine/ecs/system_times.hpp"
#include "engine/ecs/type_id.hpp"
#include "engine/ecs/world.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace engine::ecs {

// A system set: an empty struct or an enum value, e.g. SimVisualsSet{} or UiSystem::Layout.
struct SetId {
  TypeId type = 0;
  std::int64_t value = 0;
  std::string_view name;
  friend bool operator==(const SetId& a, const SetId& b) { return a.type == b.type && a.value == b.value; }
};

template <class S>
SetId set_id(S s) {
  static_assert(std::is_enum_v<S> || std::is_empty_v<S>, "a system set is an empty struct or an enum value");
  std::int64_t value = 0;
  if constexpr (std::is_enum_v<S>) value = static_cast<std::int64_t>(s);
  (void)s;
  return SetId{type_id<S>(), value, type_name<S>()};
}

struct OrderTarget {
  std::uintptr_t system = 0;  // a function's address, or 0 when the target is a set
  SetId set;
};

template <class T>
OrderTarget order_target(T t) {
  if constexpr (std::is_pointer_v<std::decay_t<T>> &&
                std::is_function_v<std::remove_pointer_t<std::decay_t<T>>>)
    return OrderTarget{system_key(t), {}};
  else
    return OrderTarget{0, set_id(t)};
}

using ConditionFactory = std::function<std::unique_ptr<System>()>;

template <class C>
ConditionFactory condition_factory(C c) {
  return [c]() { return make_system(c); };
}

struct NodeConfig {
  std::vector<SetId> sets;
  std::vector<OrderTarget> before;
  std::vector<OrderTarget> after;
  std::vector<ConditionFactory> conditions;
  void merge(const NodeConfig& other);
};

// The constraints every node takes, systems and sets alike; each returns the node itself so
// calls chain on a temporary.
template <class Self>
class NodeConstraints {
 public:
  template <class S>
  Self in_set(S s) && {
    config_.sets.push_back(set_id(s));
    return std::move(self());
  }
  template <class T>
  Self before(T t) && {
    config_.before.push_back(order_target(t));
    return std::move(self());
  }
  template <class T>
  Self after(T t) && {
    config_.after.push_back(order_target(t));
    return std::move(self());
  }
  // On a system or group every system evaluates its own copy; on a set it is evaluated once per
  // schedule run, before the set's first system.
  template <class C>
  Self run_if(C c) && {
    config_.conditions.push_back(condition_factory(std::move(c)));
    return std::move(self());
  }
  const NodeConfig& config() const { return config_; }

 protected:
  NodeConfig config_;

 private:
  Self& self() { return static_cast<Self&>(*this); }
};

// One system or a group of them, with constraints that apply to every system inside.
class SystemConfigs : public NodeConstraints<SystemConfigs> {
 public:
  SystemConfigs() = default;
  explicit SystemConfigs(std::unique_ptr<System> system) : system_(std::move(system)) {}
  explicit SystemConfigs(std::vector<SystemConfigs> children, bool chained)
      : children_(std::move(children)), chained_(chained) {}

  // Names the single system in reports.
  SystemConfigs named(std::string name) &&;
  // Runs the group's members one after another in the listed order.
  SystemConfigs chain() && {
    chained_ = true;
    return std::move(*this);
  }

  std::unique_ptr<System>& system() { return system_; }
  std::vector<SystemConfigs>& children() { return children_; }
  bool chained() const { return chained_; }

 private:
  std::unique_ptr<System> system_;
  std::vector<SystemConfigs> children_;
  bool chained_ = false;
};

template <class F>
SystemConfigs into_configs(F f) {
  if constexpr (std::is_same_v<std::decay_t<F>, SystemConfigs>)
    return f;
  else
    return SystemConfigs(make_system(std::move(f)));
}

// One system, to attach constraints: system(aim_turrets).after(tick_vfx).
template <class F>
SystemConfigs system(F f) {
  return into_configs(std::move(f));
}
template <class F>
SystemConfigs system(F f, std::string name) {
  return SystemConfigs(make_system(std::move(f), std::move(name)));
}

// Systems with no order among themselves.
template <class... F>
SystemConfigs group(F... fs) {
  std::vector<SystemConfigs> v;
  (v.push_back(into_configs(std::move(fs))), ...);
  return SystemConfigs(std::move(v), false);
}

// Systems (or groups) run one after the other in the listed order.
template <class... F>
SystemConfigs chain(F... fs) {
  std::vector<SystemConfigs> v;
  (v.push_back(into_configs(std::move(fs))), ...);
  return SystemConfigs(std::move(v), true);
}

// Constraints of a set: configure_sets(Update, set(SimVisualsSet{}).after(tick_vfx)).
class SetConfigs : public NodeConstraints<SetConfigs> {
 public:
  explicit SetConfigs(SetId id) : id_(id) {}
  const SetId& id() const { return id_; }

 private:
  SetId id_;
};

template <class S>
SetConfigs set(S s) {
  return SetConfigs(set_id(s));
}

class Schedule {
 public:
  explicit Schedule(ScheduleLabel label);
  ~Schedule();
  Schedule(const Schedule&) = delete;
  Schedule& operator=(const Schedule&) = delete;

  const ScheduleLabel& label() const { return label_; }
  void add_systems(SystemConfigs configs);
  void configure_set(SetConfigs configs);

  // Sets up new systems, orders them, runs each whose conditions hold and applies its
  // commands right after it. A schedule that is already running is not entered again.
  void run(World& world);
  bool running() const { return running_; }

  // The systems in execution order (after the first run or build()).
  std::vector<const System*> systems_in_order() const;
  void build(World& world);
  std::size_t system_count() const;
  // Brings the last runs of the systems and conditions older than max_change_age to that age.
  void clamp_ticks(Tick now);

 private:
  struct Node;
  struct SetInfo;
  struct Graph;
  // One system in run order, with what the run loop asks of it every frame: small, as the loop
  // reads the steps cold.
  struct Step {
    System* system;
    std::uint32_t node;  // in nodes_
    bool gated;          // it or a set it is in has run conditions
    bool deferred;       // it queues commands
  };
  // A step's entry in SystemTimes, found by name once while no resource comes or goes; read only
  // when the run is timed.
  struct StepTimes {
    SystemTimes::Entry* entry = nullptr;
    std::uint64_t revision = 0;
  };

  void flatten(SystemConfigs& configs, const NodeConfig& inherited, std::vector<std::size_t>& leaves);
  SetInfo& set_info(const SetId& id);
  bool conditions_hold(World& world, Node& node);

  ScheduleLabel label_;
  std::vector<std::unique_ptr<Node>> nodes_;
  std::vector<std::unique_ptr<SetInfo>> sets_;
  std::vector<std::pair<std::size_t, std::size_t>> chain_edges_;
  std::vector<std::size_t> order_;
  std::vector<Step> steps_;
  std::vector<StepTimes> step_times_;  // by step
  std::vector<std::int8_t> set_verdicts_;
  bool dirty_ = true;
  bool running_ = false;
};

// All schedules of a world, by label.
class Schedules {
 public:
  Schedule& get_or_create(const ScheduleLabel& label);
  Schedule* find(const ScheduleLabel& label);
  void clamp_ticks(Tick now);

 private:
  std::unordered_map<ScheduleLabel, std::unique_ptr<Schedule>, ScheduleLabelHash> schedules_;
};

}  // namespace engine::ecs
