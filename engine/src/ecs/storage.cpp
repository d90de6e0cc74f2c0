#include "engine/ecs/storage.hpp"

namespace engine::ecs {

std::uint32_t SparseSet::push(Entity e, Tick tick) {
  if (e.index >= sparse_.size()) sparse_.resize(std::size_t{e.index} + 1, npos);
  const auto i = static_cast<std::uint32_t>(dense_.size());
  sparse_[e.index] = i;
  dense_.push_back(e);
  added_.push_back(tick);
  changed_.push_back(tick);
  ++version_;
  return i;
}

bool SparseSet::erase(Entity e) {
  const std::uint32_t i = index_of(e);
  if (i == npos) return false;
  const auto last = static_cast<std::uint32_t>(dense_.size() - 1);
  swap_remove_value(i, last);
  if (i != last) {
    const Entity moved = dense_[last];
    dense_[i] = moved;
    added_[i] = added_[last];
    changed_[i] = changed_[last];
    sparse_[moved.index] = i;
  }
  dense_.pop_back();
  added_.pop_back();
  changed_.pop_back();
  sparse_[e.index] = npos;
  ++version_;
  return true;
}

}  // namespace engine::ecs
