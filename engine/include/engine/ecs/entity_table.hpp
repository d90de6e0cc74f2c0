#pragma once
// A value per entity, found by the entity's index in two reads: a slot per index into a dense list
// of (entity, value). A slot answers only for the entity stored beside its value, so a stale id or
// a reused index finds nothing; clearing keeps both lists' memory for the next fill.
#include "engine/ecs/entity.hpp"

#include <cstdint>
#include <utility>
#include <vector>

namespace engine::ecs {

template <class T>
class EntityTable {
 public:
  struct Entry {
    Entity entity;
    T value;
  };

  // The value kept for this entity, or nullptr. Valid until the table next changes.
  const T* find(Entity entity) const {
    const std::uint32_t slot = slot_of(entity);
    return slot == none ? nullptr : &entries_[slot].value;
  }
  T* find(Entity entity) {
    const std::uint32_t slot = slot_of(entity);
    return slot == none ? nullptr : &entries_[slot].value;
  }
  bool contains(Entity entity) const { return slot_of(entity) != none; }

  // Keeps the value for the entity, replacing what its index held (an older generation's too).
  void insert(Entity entity, T value) {
    if (entity.index >= slots_.size()) slots_.resize(std::size_t{entity.index} + 1, none);
    const std::uint32_t slot = slots_[entity.index];
    if (slot < entries_.size() && entries_[slot].entity.index == entity.index) {
      entries_[slot] = {entity, std::move(value)};
      return;
    }
    slots_[entity.index] = static_cast<std::uint32_t>(entries_.size());
    entries_.push_back({entity, std::move(value)});
  }

  // Drops the entity's value; the last entry takes its slot. False when it had none.
  bool erase(Entity entity) {
    const std::uint32_t slot = slot_of(entity);
    if (slot == none) return false;
    if (slot + 1 != entries_.size()) {
      entries_[slot] = std::move(entries_.back());
      slots_[entries_[slot].entity.index] = slot;
    }
    entries_.pop_back();
    slots_[entity.index] = none;
    return true;
  }

  // Forgets every value; the stale slots fail their check until written again.
  void clear() { entries_.clear(); }

  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  // The entries in no promised order (insertion order until an erase).
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }

 private:
  static constexpr std::uint32_t none = ~std::uint32_t{0};

  std::uint32_t slot_of(Entity entity) const {
    if (entity.index >= slots_.size()) return none;
    const std::uint32_t slot = slots_[entity.index];
    return slot < entries_.size() && entries_[slot].entity == entity ? slot : none;
  }

  std::vector<std::uint32_t> slots_;
  std::vector<Entry> entries_;
};

}  // namespace engine::ecs
