#pragma once
// Names of schedules: a kind ("Update") and, for state schedules, the state type and value.
#include "engine/ecs/type_id.hpp"
#include "engine/hash.hpp"

#include <cstdint>
#include <functional>
#include <string_view>

namespace engine::ecs {

struct ScheduleLabel {
  std::string_view kind;      // static text, e.g. "Update" or "OnEnter"
  TypeId type = 0xffffffffu;  // state type for OnEnter/OnExit
  std::int64_t value = 0;     // state value for OnEnter/OnExit
  std::string_view type_label = {};

  friend bool operator==(const ScheduleLabel& a, const ScheduleLabel& b) {
    return a.kind == b.kind && a.type == b.type && a.value == b.value;
  }
};

struct ScheduleLabelHash {
  std::size_t operator()(const ScheduleLabel& l) const noexcept {
    return static_cast<std::size_t>(hash_words(std::hash<std::string_view>{}(l.kind), l.type, l.value));
  }
};

}  // namespace engine::ecs
