#pragma once
// A typed store of renderer assets behind generational handles. Mutable access marks an entry
// changed so the renderer re-uploads it; many users share one entry through its handle.
#include "engine/render/handle.hpp"

#include <cassert>
#include <optional>
#include <utility>
#include <vector>

namespace engine::render {

template <typename T>
class Store {
 public:
  Handle<T> add(T value) {
    std::uint32_t index;
    if (!free_.empty()) {
      index = free_.back();
      free_.pop_back();
    } else {
      index = static_cast<std::uint32_t>(slots_.size());
      slots_.emplace_back();
    }
    Slot& slot = slots_[index];
    slot.value = std::move(value);
    Handle<T> handle{index, slot.generation};
    mark_changed(slot, handle);
    ++live_;
    return handle;
  }

  bool contains(Handle<T> h) const { return find(h) != nullptr; }
  // Null for a stale or foreign handle.
  const T* get(Handle<T> h) const {
    const Slot* s = find(h);
    return s ? &*s->value : nullptr;
  }
  // Marks the entry changed even when the caller writes nothing: take it only to write.
  T* get_mut(Handle<T> h) {
    Slot* s = const_cast<Slot*>(find(h));
    if (!s) return nullptr;
    mark_changed(*s, h);
    return &*s->value;
  }
  // Writes that need no re-upload (the renderer dropping a CPU copy it has uploaded).
  T* get_untracked(Handle<T> h) { return const_cast<T*>(get(h)); }
  // Frees the slot; the handle and its copies become stale.
  bool remove(Handle<T> h) {
    Slot* s = const_cast<Slot*>(find(h));
    if (!s) return false;
    s->value.reset();
    s->changed = false;
    ++s->generation;
    free_.push_back(h.index);
    removed_.push_back(h);
    --live_;
    return true;
  }
  std::size_t size() const { return live_; }

  // Entries added or changed since the last call, each once, still present.
  std::vector<Handle<T>> take_changed() {
    std::vector<Handle<T>> out;
    out.reserve(changed_.size());
    for (Handle<T> h : changed_) {
      if (Slot* s = const_cast<Slot*>(find(h))) {
        s->changed = false;
        out.push_back(h);
      }
    }
    changed_.clear();
    return out;
  }
  std::vector<Handle<T>> take_removed() { return std::exchange(removed_, {}); }

 private:
  struct Slot {
    std::optional<T> value;
    std::uint32_t generation = 0;
    bool changed = false;
  };

  const Slot* find(Handle<T> h) const {
    if (h.index >= slots_.size()) return nullptr;
    const Slot& s = slots_[h.index];
    return (s.generation == h.generation && s.value) ? &s : nullptr;
  }
  void mark_changed(Slot& s, Handle<T> h) {
    if (!s.changed) {
      s.changed = true;
      changed_.push_back(h);
    }
  }

  std::vector<Slot> slots_;
  std::vector<std::uint32_t> free_;
  std::vector<Handle<T>> changed_;
  std::vector<Handle<T>> removed_;
  std::size_t live_ = 0;
};

}  // namespace engine::render
