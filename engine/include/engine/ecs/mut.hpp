#pragma once
// Mutable access that marks a change only when it is actually dereferenced for writing.
#include "engine/ecs/tick.hpp"

#include <utility>

namespace engine::ecs {

template <class T>
class Mut {
 public:
  Mut() = default;
  Mut(T* value, Tick* changed, Tick tick) : value_(value), changed_(changed), tick_(tick) {}

  explicit operator bool() const { return value_ != nullptr; }

  // Writing access: marks the value changed.
  T* operator->() const {
    set_changed();
    return value_;
  }
  T& operator*() const {
    set_changed();
    return *value_;
  }

  // Reading access: marks nothing.
  const T& get() const { return *value_; }
  // Writing access that does not count as a change.
  T& bypass_change_detection() const { return *value_; }

  void set_changed() const { *changed_ = tick_; }

  // Assigns and marks only when the new value differs; true when it did.
  bool set_if_neq(T next) const {
    if (*value_ == next) return false;
    *value_ = std::move(next);
    set_changed();
    return true;
  }

 private:
  T* value_ = nullptr;
  Tick* changed_ = nullptr;
  Tick tick_ = 0;
};

}  // namespace engine::ecs
