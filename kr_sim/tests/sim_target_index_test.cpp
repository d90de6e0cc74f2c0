/*
 * The index sorts enemies into buckets by position, so a range query visits only the buckets near
 * it. A query may hand over enemies outside the circle, so the caller makes the exact distance
 * check, and each entry's index leads back to the enemy in the vector it was built from. These
 * tests compare queries with a plain scan and then check when an index built earlier still matches
 * the enemies.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "sim/target_index.hpp"

namespace {

using kr_sim::sim::SimEnemy;
using kr_sim::sim::TargetEntry;
using kr_sim::sim::TargetIndex;

// The bucket grid must hand every query exactly the enemies a full scan would accept.
TEST(SimTargetIndex, FindsWhatAFullScanFinds) {
  // A fixed seed repeats the same crowds on every run, so a failing round and query can be
  // reproduced.
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> coord(-20.0f, 20.0f);
  std::uniform_real_distribution<float> radius(0.0f, 8.0f);
  for (int round = 0; round < 20; ++round) {
    // The crowds grow from 300 enemies in the first round to 1250 in the last.
    std::vector<SimEnemy> enemies(300 + 50 * round);
    for (std::size_t i = 0; i < enemies.size(); ++i) {
      auto& e = enemies[i];
      e.position = {coord(rng), coord(rng)};
      if (i % 17 == 0) e.position.x = std::round(e.position.x);  // on bucket edges
      e.health = (i % 11 == 0) ? 0.0f : 10.0f;
      e.is_burrowed = i % 13 == 0;
      // Every second burrowed enemy is also revealed: number 13 is hidden, while number 26 can be
      // found.
      e.is_revealed = i % 26 == 0;
    }
    // A position that is not a number fails every distance comparison, so this enemy belongs in no
    // result, yet the build must still cope with it.
    enemies[3].position = {std::nanf(""), 1.0f};
    TargetIndex index;
    index.build(enemies);
    for (int q = 0; q < 50; ++q) {
      const float x = coord(rng);
      const float z = coord(rng);
      const float r = q % 10 == 0 ? 2.0f : radius(rng);
      std::vector<std::uint32_t> found;
      index.for_each_near(x, z, r, [&](const TargetEntry& e) {
        // The same arithmetic as in the full scan, so rounding at the rim of the circle cannot
        // make the two disagree.
        const float dx = e.x - x;
        const float dz = e.z - z;
        if (dx * dx + dz * dz <= r * r) found.push_back(e.index);
      });
      std::vector<std::uint32_t> want;
      for (std::size_t i = 0; i < enemies.size(); ++i) {
        const auto& e = enemies[i];
        if (!e.alive() || e.hidden()) continue;
        const float dx = e.position.x - x;
        const float dz = e.position.z - z;
        if (dx * dx + dz * dz <= r * r) want.push_back(static_cast<std::uint32_t>(i));
      }
      // Buckets are visited in their own order, while the scan runs by rising index. An enemy
      // handed over twice would still show after sorting.
      std::sort(found.begin(), found.end());
      ASSERT_EQ(found, want) << "round " << round << " query " << q;
    }
  }
}

TEST(SimTargetIndex, InfiniteRangeSeesEveryone) {
  std::vector<SimEnemy> enemies(5);
  for (std::size_t i = 0; i < enemies.size(); ++i) {
    enemies[i].health = 1.0f;
    enemies[i].position = {static_cast<float>(i) * 100.0f, 0.0f};
  }
  TargetIndex index;
  index.build(enemies);
  std::size_t seen = 0;
  // No distance check here: the count is right only if each enemy is handed over exactly once,
  // although the range has no finite bounds.
  index.for_each_near(0.0f, 0.0f, INFINITY, [&](const TargetEntry&) { ++seen; });
  EXPECT_EQ(seen, 5u);
}

// A kept index may serve only while every enemy stands exactly where it stood at the build.
TEST(SimTargetIndex, PlacesHoldOnlyWhileNoEnemyMovesComesOrGoes) {
  using kr_sim::sim::IndexedEnemies;
  auto crowd = [] {
    std::vector<SimEnemy> enemies(6);
    for (std::size_t i = 0; i < enemies.size(); ++i) {
      enemies[i].health = 10.0f;
      enemies[i].position = {static_cast<float>(i) * 1.5f, 2.0f};
    }
    // NaN never equals itself, yet the unchanged crowd must hold, while -0 equals 0 and must not.
    // Plain float comparison would get both wrong, so positions have to match bit for bit.
    enemies[4].position = {std::nanf(""), 0.0f};
    return enemies;
  };
  struct Case {
    const char* name;
    IndexedEnemies which;
    void (*change)(std::vector<SimEnemy>&);
    bool holds;
  };
  const Case cases[] = {
      {"nothing changed", IndexedEnemies::all, [](std::vector<SimEnemy>&) {}, true},
      {"health and hiding changed", IndexedEnemies::all,
       [](std::vector<SimEnemy>& e) {
         // An index of all enemies lists the dead and hidden too, so these changes alter no place.
         e[1].health = 0.0f;
         e[2].is_burrowed = true;
       },
       true},
      {"one moved by a hair", IndexedEnemies::all,
       [](std::vector<SimEnemy>& e) { e[2].position.z = std::nextafter(e[2].position.z, 9.0f); }, false},
      {"minus zero for zero", IndexedEnemies::all, [](std::vector<SimEnemy>& e) { e[0].position.x = -0.0f; },
       false},
      {"one came", IndexedEnemies::all, [](std::vector<SimEnemy>& e) { e.push_back(e[0]); }, false},
      {"the last went", IndexedEnemies::all, [](std::vector<SimEnemy>& e) { e.pop_back(); }, false},
      {"one went, the rest moved up", IndexedEnemies::all,
       [](std::vector<SimEnemy>& e) {
         // Removing one and adding one keeps the count at 6, so comparing sizes alone would miss
         // this change.
         e.erase(e.begin() + 1);
         e.push_back(e[0]);
       },
       false},
      {"built for targets only", IndexedEnemies::targetable, [](std::vector<SimEnemy>&) {}, false},
      {"built for the living only", IndexedEnemies::alive, [](std::vector<SimEnemy>&) {}, false},
  };
  for (const Case& c : cases) {
    std::vector<SimEnemy> enemies = crowd();
    TargetIndex index;
    // Built before the change, so the index describes the crowd as it was.
    index.build(enemies, c.which);
    c.change(enemies);
    EXPECT_EQ(index.places_hold(enemies), c.holds) << c.name;
  }
  // Even an empty list does not match an index that was never built, though both hold no enemies.
  EXPECT_FALSE(TargetIndex{}.places_hold({})) << "never built";
}

}  // namespace
