#pragma once
// Internal: work memory of the step, kept between steps so the step allocates little.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "kr_sim/sim/sim.hpp"
#include "target_index.hpp"

namespace kr_sim::sim {

struct StepScratch {
  // Every enemy by place. Built after movement for targeting, then kept while no enemy moves,
  // comes or goes: projectiles, pools and the next step's auras reuse it.
  TargetIndex near;
  std::vector<std::size_t> found;
  std::vector<std::size_t> candidates;
  std::vector<std::uint8_t> struck;  // by enemy index; all clear between chains
  std::vector<std::size_t> chain;

  // The index of every enemy, rebuilt only when some enemy's place changed.
  const TargetIndex& enemies_by_place(const std::vector<SimEnemy>& enemies) {
    if (!near.places_hold(enemies)) near.build(enemies, IndexedEnemies::all);
    return near;
  }
};

}  // namespace kr_sim::sim
