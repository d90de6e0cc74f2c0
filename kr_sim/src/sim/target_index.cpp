/*
 * Builds the bucket table that range queries read. A build copies the chosen enemies into flat
 * entries, finds the box around them, picks a bucket size and counting-sorts the entries so that
 * each bucket is one contiguous run. Entries without a finite position go to a separate list
 * instead. A second check compares the stored positions with the present ones, so a caller can
 * tell whether the table still fits. The working vectors are members, so their capacity carries
 * over from one build to the next.
 */
#include "target_index.hpp"

#include <algorithm>
#include <bit>

namespace kr_sim::sim {

namespace {

bool holds(const SimEnemy& e, IndexedEnemies which) {
  switch (which) {
    case IndexedEnemies::targetable: return e.alive() && !e.hidden();
    case IndexedEnemies::alive: return e.alive();
    case IndexedEnemies::all: return true;
  }
  return true;
}

// Compares bits, not values: a NaN matches the same NaN, and 0.0 differs from -0.0, where == would
// say the opposite in both cases.
bool same_bits(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }

}  // namespace

// An index over a subset is refused, since an enemy can join or leave the subset without moving.
bool TargetIndex::places_hold(const std::vector<SimEnemy>& enemies) const {
  if (!built_ || which_ != IndexedEnemies::all || places_.size() != enemies.size()) return false;
  for (std::size_t i = 0; i < enemies.size(); ++i) {
    const Vec2 now = enemies[i].position;
    if (!same_bits(now.x, places_[i].x) || !same_bits(now.z, places_[i].z)) return false;
  }
  return true;
}

void TargetIndex::build(const std::vector<SimEnemy>& enemies, IndexedEnemies which) {
  entries_.clear();
  loose_.clear();
  which_ = which;
  built_ = true;
  places_.resize(enemies.size());
  for (std::size_t i = 0; i < enemies.size(); ++i) places_[i] = enemies[i].position;
  std::vector<TargetEntry>& all = all_;
  all.clear();
  float max_x = 0.0f;
  float max_z = 0.0f;
  bool first = true;
  for (std::size_t i = 0; i < enemies.size(); ++i) {
    const SimEnemy& e = enemies[i];
    if (!holds(e, which)) continue;
    const TargetEntry t{e.position.x, e.position.z, e.distance, e.health,
                        static_cast<std::uint32_t>(i), e.is_flying, e.alive() && !e.hidden()};
    // Kept out of the box: one infinite coordinate would make the span infinite and leave no
    // usable bucket size.
    if (!std::isfinite(t.x) || !std::isfinite(t.z)) {
      loose_.push_back(t);
      continue;
    }
    if (first) {
      min_x_ = max_x = t.x;
      min_z_ = max_z = t.z;
      first = false;
    } else {
      min_x_ = std::min(min_x_, t.x);
      max_x = std::max(max_x, t.x);
      min_z_ = std::min(min_z_, t.z);
      max_z = std::max(max_z, t.z);
    }
    all.push_back(t);
  }
  // starts_ keeps its old content here; for_each_near returns on empty entries_ before it computes
  // columns_ - 1, which would wrap.
  if (all.empty()) {
    columns_ = rows_ = 0;
    return;
  }
  // Buckets of two units, made coarser when the enemies spread far, so the table stays small.
  constexpr double max_buckets = 1 << 16;
  // A span of 1000 by 1000 needs 501 * 501 = 251001 buckets at size 2, too many; at size 4 it
  // needs 251 * 251 = 63001, which fits.
  double size = 2.0;
  const double span_x = static_cast<double>(max_x) - min_x_;
  const double span_z = static_cast<double>(max_z) - min_z_;
  while ((span_x / size + 1.0) * (span_z / size + 1.0) > max_buckets) size *= 2.0;
  size_ = static_cast<float>(size);
  columns_ = static_cast<std::size_t>(span_x / size) + 1;
  rows_ = static_cast<std::size_t>(span_z / size) + 1;

  // Counting sort by bucket keeps list order inside each bucket.
  starts_.assign(columns_ * rows_ + 1, 0);
  bucket_of_.resize(all.size());
  for (std::size_t k = 0; k < all.size(); ++k) {
    const std::size_t b = bucket(all[k].z, min_z_, rows_) * columns_ + bucket(all[k].x, min_x_, columns_);
    bucket_of_[k] = static_cast<std::uint32_t>(b);
    // Counted one slot up, so the running sum below turns starts_[b] into the first entry of
    // bucket b and starts_[b + 1] into its end: counts 2, 0, 3 become 0, 2, 2, 5.
    ++starts_[b + 1];
  }
  for (std::size_t b = 1; b < starts_.size(); ++b) starts_[b] += starts_[b - 1];
  entries_.resize(all.size());
  // A copy that moves forward as entries are placed, so starts_ itself stays intact for the
  // queries.
  fill_.assign(starts_.begin(), starts_.end() - 1);
  for (std::size_t k = 0; k < all.size(); ++k) entries_[fill_[bucket_of_[k]]++] = all[k];
}

}  // namespace kr_sim::sim
