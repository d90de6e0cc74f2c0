#pragma once
// Internal: a per-step bucket grid over enemy positions, so a tower's range, an aura or a chain
// jump looks only at the buckets its radius touches. It changes which enemies are looked at,
// never the outcome: every choice breaks ties by list index, as a scan in list order would, and
// the exact distance test stays with the caller.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "kr_sim/sim/records.hpp"

namespace kr_sim::sim {

struct TargetEntry {
  float x;
  float z;
  float distance;
  float health;
  std::uint32_t index;  // position in the enemy list
  bool flying;
  bool targetable;  // alive and not hidden when the index was built
};

// Which enemies an index holds.
enum class IndexedEnemies : std::uint8_t {
  targetable,  // alive and not hidden
  alive,
  all,
};

class TargetIndex {
 public:
  // The chosen enemies, bucketed by position.
  void build(const std::vector<SimEnemy>& enemies, IndexedEnemies which = IndexedEnemies::targetable);

  // True when the index holds every enemy and each still stands, bit for bit, where it stood at
  // the build: the buckets then are what a fresh build would make. Health, distance and the
  // targetable flag may have changed since, so only callers that read those afresh may keep it.
  bool places_hold(const std::vector<SimEnemy>& enemies) const;

  // Calls f(entry) for every entry that may lie within `radius` of (x, z); the caller tests the
  // exact distance. Entries come bucket by bucket, in list order within a bucket.
  template <typename F>
  void for_each_near(float x, float z, float radius, F&& f) const {
    for (const TargetEntry& e : loose_) f(e);
    if (entries_.empty()) return;
    std::size_t x0 = 0;
    std::size_t x1 = columns_ - 1;
    std::size_t z0 = 0;
    std::size_t z1 = rows_ - 1;
    if (std::isfinite(x) && std::isfinite(z) && std::isfinite(radius)) {
      // A margin so rounding at a bucket edge never drops an entry the exact test would keep.
      radius = std::fabs(radius) * 1.001f + 0.01f;
      x0 = bucket(x - radius, min_x_, columns_);
      x1 = bucket(x + radius, min_x_, columns_);
      z0 = bucket(z - radius, min_z_, rows_);
      z1 = bucket(z + radius, min_z_, rows_);
    }
    for (std::size_t bz = z0; bz <= z1; ++bz) {
      for (std::size_t bx = x0; bx <= x1; ++bx) {
        const std::size_t b = bz * columns_ + bx;
        for (std::uint32_t k = starts_[b]; k < starts_[b + 1]; ++k) f(entries_[k]);
      }
    }
  }

 private:
  std::size_t bucket(float v, float min, std::size_t count) const {
    const float f = std::floor((v - min) / size_);
    if (!(f > 0.0f)) return 0;
    if (f >= static_cast<float>(count - 1)) return count - 1;
    return static_cast<std::size_t>(f);
  }

  float size_ = 1.0f;
  float min_x_ = 0.0f;
  float min_z_ = 0.0f;
  std::size_t columns_ = 0;
  std::size_t rows_ = 0;
  std::vector<std::uint32_t> starts_;
  std::vector<TargetEntry> entries_;
  std::vector<TargetEntry> loose_;  // positions that are not finite: seen by every query
  std::vector<TargetEntry> all_;
  std::vector<std::uint32_t> bucket_of_;
  std::vector<std::uint32_t> fill_;
  IndexedEnemies which_ = IndexedEnemies::targetable;
  bool built_ = false;
  std::vector<Vec2> places_;  // every enemy's position at the build, by list index
};

}  // namespace kr_sim::sim
