#pragma once
// Components of one type in a sparse set: entity -> dense index, with values and change ticks in
// dense arrays so a query walks contiguous memory.
#include "engine/ecs/entity.hpp"
#include "engine/ecs/tick.hpp"
#include "engine/ecs/type_id.hpp"

#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine::ecs {

class World;

// The type-erased part: the index structure and the ticks. Values live in the typed subclass.
class SparseSet {
 public:
  static constexpr std::uint32_t npos = 0xffffffffu;

  using Hook = void (*)(World&, Entity);

  SparseSet(TypeId type, std::string_view name) : type_(type), name_(name) {}
  virtual ~SparseSet() = default;
  SparseSet(const SparseSet&) = delete;
  SparseSet& operator=(const SparseSet&) = delete;

  TypeId type() const { return type_; }
  std::string_view name() const { return name_; }
  std::size_t size() const { return dense_.size(); }
  bool empty() const { return dense_.empty(); }

  // Dense index of the entity's component, or npos. Stale ids never match.
  std::uint32_t index_of(Entity e) const {
    if (e.index >= sparse_.size()) return npos;
    const std::uint32_t i = sparse_[e.index];
    return (i != npos && dense_[i] == e) ? i : npos;
  }
  bool contains(Entity e) const { return index_of(e) != npos; }

  std::span<const Entity> entities() const { return dense_; }
  const Tick* added_ticks() const { return added_.data(); }

  // Change ticks. A dense scan that writes records its writes per run of `run_size` dense slots
  // (one bit per slot and one tick per run) instead of one tick per slot; each slot's own tick
  // holds its changes from everywhere else. A set bit is always the slot's latest change.
  static constexpr std::uint32_t run_size = 64;
  Tick changed_tick(std::uint32_t index) const {
    const std::uint32_t run = index / run_size;
    return (run_written_[run] >> (index % run_size) & 1u) ? run_ticks_[run] : changed_[index];
  }
  // The slot's own tick, for a write outside a dense scan: its run's mark is moved into it first.
  Tick* changed_slot(std::uint32_t index) {
    settle(index);
    return &changed_[index];
  }
  void set_changed(std::uint32_t index, Tick tick) { *changed_slot(index) = tick; }
  // out[i] = is_newer(changed_tick(i), last_run, this_run) for every slot; `out` holds size().
  void changed_since(Tick last_run, Tick this_run, std::uint8_t* out) const;
  // Records a dense scan's writes to run `run` at `tick`: bit i of `written` is slot
  // run * run_size + i. Slots it did not write keep their latest change.
  void commit_run(std::uint32_t run, std::uint64_t written, Tick tick);

  // Bumped whenever the dense order changes, so queries can cache layout checks.
  std::uint64_t layout_version() const { return version_; }

  // Brings every tick older than max_change_age before `now` up to that age.
  void clamp_ticks(Tick now);

  // Removes without hooks; false when the entity had no such component.
  bool erase(Entity e);

  Hook on_insert = nullptr;
  Hook on_remove = nullptr;

 protected:
  std::uint32_t push(Entity e, Tick tick);
  virtual void swap_remove_value(std::uint32_t index, std::uint32_t last) = 0;

 private:
  void settle(std::uint32_t index) {
    const std::uint32_t run = index / run_size;
    const std::uint64_t bit = std::uint64_t{1} << (index % run_size);
    if (run_written_[run] & bit) {
      changed_[index] = run_ticks_[run];
      run_written_[run] &= ~bit;
    }
  }

  TypeId type_;
  std::string_view name_;
  std::vector<std::uint32_t> sparse_;
  std::vector<Entity> dense_;
  std::vector<Tick> added_;
  std::vector<Tick> changed_;
  // Per run of dense slots: which slots its last dense write marked, and that write's tick.
  std::vector<std::uint64_t> run_written_;
  std::vector<Tick> run_ticks_;
  std::uint64_t version_ = 0;
};

template <class T>
class ComponentStorage final : public SparseSet {
 public:
  static_assert(std::is_move_constructible_v<T> && std::is_move_assignable_v<T>,
                "a component must be movable");
  static_assert(!std::is_reference_v<T> && !std::is_const_v<T>, "a component is a plain value type");
  static constexpr bool is_marker = std::is_empty_v<T>;

  ComponentStorage() : SparseSet(type_id<T>(), type_name<T>()) {}

  // Inserts or replaces; a replacement counts as a change, not an addition.
  T& insert(Entity e, T value, Tick tick) {
    const std::uint32_t i = index_of(e);
    if (i != npos) {
      set_changed(i, tick);
      if constexpr (is_marker)
        return marker();
      else
        return values_[i] = std::move(value);
    }
    push(e, tick);
    if constexpr (is_marker)
      return marker();
    else
      return values_.emplace_back(std::move(value));
  }

  T& value(std::uint32_t index) {
    if constexpr (is_marker)
      return marker();
    else
      return values_[index];
  }
  const T& value(std::uint32_t index) const {
    if constexpr (is_marker)
      return marker();
    else
      return values_[index];
  }
  T* values() {
    if constexpr (is_marker)
      return &marker();
    else
      return values_.data();
  }

  T* get(Entity e) {
    const std::uint32_t i = index_of(e);
    return i == npos ? nullptr : &value(i);
  }

 private:
  void swap_remove_value(std::uint32_t index, std::uint32_t last) override {
    if constexpr (!is_marker) {
      if (index != last) values_[index] = std::move(values_[last]);
      values_.pop_back();
    }
  }

  static T& marker() {
    static T instance{};
    return instance;
  }

  std::vector<T> values_;
};

}  // namespace engine::ecs
