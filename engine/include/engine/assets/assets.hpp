#pragma once
// Assets<T>: the store of one asset type, with added, modified and removed notices.
// Used from one thread at a time (an ECS resource); handles may drop on any thread.
#include "engine/assets/handle.hpp"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace engine::assets {

namespace detail {
// Revisions are unique across every store, so a store put in another's place never repeats one.
inline std::uint64_t next_revision() {
  static std::atomic<std::uint64_t> last{0};
  return ++last;
}
}  // namespace detail

enum class AssetEventKind { Added, Modified, Removed };

template <typename T>
struct AssetEvent {
  AssetEventKind kind;
  AssetId id;
  friend bool operator==(const AssetEvent&, const AssetEvent&) = default;
};

template <typename T>
class Assets {
 public:
  // A store with ids of its own; the asset server hands out a store that shares its ids.
  Assets() : provider_(std::make_shared<detail::HandleProvider>()) {}
  explicit Assets(std::shared_ptr<detail::HandleProvider> provider) : provider_(std::move(provider)) {}

  // Adds an asset made in code and returns its first strong handle.
  Handle<T> add(T value) {
    Handle<T> handle(provider_->allocate(provider_));
    insert(handle.id(), std::move(value));
    return handle;
  }

  // Stores a value under a live id (added, or modified when one was there). Ids already
  // freed are ignored, so a load that finishes after its last handle dropped stores nothing.
  void insert(AssetId id, T value) {
    if (!provider_->is_current(id)) return;
    if (id.index >= slots_.size()) slots_.resize(id.index + 1);
    Slot& slot = slots_[id.index];
    const bool replaced = slot.value && slot.generation == id.generation;
    slot.generation = id.generation;
    slot.value = std::make_unique<T>(std::move(value));
    revision_ = detail::next_revision();
    events_.push_back({replaced ? AssetEventKind::Modified : AssetEventKind::Added, id});
    mark_changed(slot, id);
  }

  const T* get(AssetId id) const {
    if (id.index >= slots_.size()) return nullptr;
    const Slot& slot = slots_[id.index];
    return slot.value && slot.generation == id.generation ? slot.value.get() : nullptr;
  }
  const T* get(const Handle<T>& h) const { return get(h.id()); }

  // Mutable access counts as a modification.
  T* get_mut(AssetId id) {
    T* value = const_cast<T*>(std::as_const(*this).get(id));
    if (!value) return nullptr;
    revision_ = detail::next_revision();
    events_.push_back({AssetEventKind::Modified, id});
    mark_changed(slots_[id.index], id);
    return value;
  }
  T* get_mut(const Handle<T>& h) { return get_mut(h.id()); }
  // Writes that are no modification (the renderer dropping a CPU copy it has uploaded).
  T* get_untracked(AssetId id) {
    T* value = const_cast<T*>(std::as_const(*this).get(id));
    if (value) revision_ = detail::next_revision();
    return value;
  }

  // Frees the asset now, whatever handles remain (they then find nothing). False if absent.
  bool remove(AssetId id) {
    if (!contains(id)) return false;
    free_slot(id);
    return true;
  }

  bool contains(AssetId id) const { return get(id) != nullptr; }
  std::size_t size() const {
    std::size_t n = 0;
    for (const Slot& s : slots_) n += s.value ? 1 : 0;
    return n;
  }

  // Frees the assets whose last strong handle dropped; call once per frame.
  void update() {
    for (AssetId id : provider_->take_dropped()) {
      if (contains(id)) free_slot(id);
      provider_->recycle(id);
    }
  }

  // The notices since the previous call, in order.
  std::vector<AssetEvent<T>> take_events() { return std::exchange(events_, {}); }

  // For the one consumer that mirrors the store (the renderer's GPU copies), independent of
  // the notices: ids added or modified since its last call, each once and still present...
  std::vector<AssetId> take_changed() {
    std::vector<AssetId> out;
    out.reserve(changed_.size());
    for (AssetId id : changed_) {
      if (!contains(id)) continue;
      slots_[id.index].changed = false;
      out.push_back(id);
    }
    changed_.clear();
    return out;
  }
  // ...and ids freed since its last call.
  std::vector<AssetId> take_removed() { return std::exchange(removed_, {}); }

  const std::shared_ptr<detail::HandleProvider>& provider() const { return provider_; }

  // Changes whenever a value is stored, handed out for writing or freed: a reader may keep
  // pointers into the values between frames while it stays the same.
  std::uint64_t revision() const { return revision_; }

 private:
  struct Slot {
    std::uint32_t generation = 0;
    std::unique_ptr<T> value;
    bool changed = false;  // listed in changed_
  };

  void mark_changed(Slot& slot, AssetId id) {
    if (slot.changed) return;
    slot.changed = true;
    changed_.push_back(id);
  }
  void free_slot(AssetId id) {
    Slot& slot = slots_[id.index];
    slot.value.reset();
    slot.changed = false;
    revision_ = detail::next_revision();
    events_.push_back({AssetEventKind::Removed, id});
    removed_.push_back(id);
  }

  std::shared_ptr<detail::HandleProvider> provider_;
  std::vector<Slot> slots_;
  std::vector<AssetEvent<T>> events_;
  std::vector<AssetId> changed_;
  std::vector<AssetId> removed_;
  std::uint64_t revision_ = detail::next_revision();
};

}  // namespace engine::assets
