#include "engine/ecs/storage.hpp"

#include <algorithm>
#include <bit>

namespace engine::ecs {

std::uint32_t SparseSet::push(Entity e, Tick tick) {
  if (e.index >= sparse_.size()) sparse_.resize(std::size_t{e.index} + 1, npos);
  const auto i = static_cast<std::uint32_t>(dense_.size());
  sparse_[e.index] = i;
  dense_.push_back(e);
  added_.push_back(tick);
  changed_.push_back(tick);
  if (i % run_size == 0) {
    run_written_.push_back(0);
    run_ticks_.push_back(0);
  }
  ++version_;
  return i;
}

void SparseSet::commit_run(std::uint32_t run, std::uint64_t written, Tick tick) {
  if (written == 0) return;
  // Slots marked by the run's previous write but not by this one get that tick of their own.
  const Tick previous = run_ticks_[run];
  for (std::uint64_t left = run_written_[run] & ~written; left != 0; left &= left - 1)
    changed_[std::size_t{run} * run_size + static_cast<std::uint32_t>(std::countr_zero(left))] = previous;
  run_written_[run] = written;
  run_ticks_[run] = tick;
}

void SparseSet::changed_since(Tick last_run, Tick this_run, std::uint8_t* out) const {
  // Run by run, so a run no dense write marked is one branch-free loop over its own ticks.
  const std::size_t n = changed_.size();
  const Tick age = this_run - last_run;
  for (std::size_t first = 0; first < n; first += run_size) {
    const std::size_t length = std::min<std::size_t>(run_size, n - first);
    const Tick* own = changed_.data() + first;
    for (std::size_t j = 0; j < length; ++j) out[first + j] = static_cast<Tick>(this_run - own[j]) < age;
    const std::uint64_t written = run_written_[first / run_size];
    if (written == 0) continue;
    const std::uint8_t marked = static_cast<Tick>(this_run - run_ticks_[first / run_size]) < age;
    for (std::uint64_t left = written; left != 0; left &= left - 1)
      out[first + static_cast<std::size_t>(std::countr_zero(left))] = marked;
  }
}

void SparseSet::clamp_ticks(Tick now) {
  for (Tick& t : added_) clamp_tick(t, now);
  for (Tick& t : changed_) clamp_tick(t, now);
  for (Tick& t : run_ticks_) clamp_tick(t, now);
}

bool SparseSet::erase(Entity e) {
  const std::uint32_t i = index_of(e);
  if (i == npos) return false;
  const auto last = static_cast<std::uint32_t>(dense_.size() - 1);
  // Marks stay with their slots, so both slots' changes move into their own ticks first.
  settle(i);
  settle(last);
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
  if (last % run_size == 0) {
    run_written_.pop_back();
    run_ticks_.pop_back();
  }
  sparse_[e.index] = npos;
  ++version_;
  return true;
}

}  // namespace engine::ecs
