/*
 * Hands out asset ids as shared cells and reuses their indices. When the last holder lets go of a
 * cell, its id lands in dropped_; the owner collects it with take_dropped() and gives it back
 * through recycle().
 */
#include "engine/assets/handle.hpp"

namespace engine::assets::detail {

// The provider is held weakly, so a cell that outlives it just goes away.
HandleProvider::Cell::~Cell() {
  if (auto p = provider.lock()) p->drop(id);
}

std::shared_ptr<const HandleProvider::Cell> HandleProvider::allocate(
    const std::shared_ptr<HandleProvider>& self) {
  AssetId id;
  {
    std::lock_guard lock(mutex_);
    if (!free_.empty()) {
      id.index = free_.back();
      free_.pop_back();
    } else {
      id.index = static_cast<std::uint32_t>(generations_.size());
      generations_.push_back(0);
    }
    id.generation = generations_[id.index];
  }
  auto cell = std::make_shared<Cell>();
  cell->id = id;
  cell->provider = self;
  return cell;
}

std::vector<AssetId> HandleProvider::take_dropped() {
  std::lock_guard lock(mutex_);
  return std::exchange(dropped_, {});
}

// Raising the generation makes old ids stale: after {3, 0} is recycled, index 3 comes back as {3,
// 1}, and a second recycle of {3, 0} does nothing, so an index is not queued twice.
void HandleProvider::recycle(AssetId id) {
  std::lock_guard lock(mutex_);
  if (id.index >= generations_.size() || generations_[id.index] != id.generation) return;
  ++generations_[id.index];
  free_.push_back(id.index);
}

bool HandleProvider::is_current(AssetId id) {
  std::lock_guard lock(mutex_);
  return id.index < generations_.size() && generations_[id.index] == id.generation;
}

void HandleProvider::drop(AssetId id) {
  std::lock_guard lock(mutex_);
  dropped_.push_back(id);
}

}  // namespace engine::assets::detail
