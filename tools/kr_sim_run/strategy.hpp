#pragma once
// A simple built-in player, so every level can be checked as winnable without a person.
#include <vector>

#include "kr_sim/sim/sim.hpp"

namespace kr_sim_run {

// "greedy": calls waves on a clear field, builds the cheapest affordable tower on the free cell
// nearest the path, upgrades and specialises with spare gold, casts ready abilities on the
// densest group.
class GreedyStrategy {
 public:
  explicit GreedyStrategy(const kr_sim::sim::Sim& sim);
  std::vector<kr_sim::sim::PlayerCommand> decide(const kr_sim::sim::Sim& sim) const;

 private:
  struct Spot {
    kr_sim::grid::Cell cell;
    float path_distance;
  };
  std::vector<Spot> spots_;  // free cells, nearest the path first
};

}  // namespace kr_sim_run
