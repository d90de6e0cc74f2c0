#pragma once
// A simple built-in player, so every level can be checked as winnable without a person.
#include <cstddef>
#include <vector>

#include "kr_sim/sim/sim.hpp"

namespace kr_sim_run {

// Points along every path at which the planner measures road coverage: every half unit, or
// evenly spread `max_road_samples` of them on a longer path, so any road is sampled in bounded
// work. Each path's first and last points are included.
constexpr std::size_t max_road_samples = 1 << 14;
std::vector<kr_sim::grid::Vec2> road_samples(const kr_sim::grid::Grid& grid);

// "greedy": calls waves on a clear field and casts ready abilities on the densest group. Its
// gold goes to the unlocked tower kind it has spent least on (weighted by role: anti-air only
// where flyers come, support once a few towers stand), and for that kind it builds on the cell
// that covers most of the road, brings towers to their branch (alternating branches), then
// ranks them up. It saves when the next step is not affordable yet, never builds on cells the
// level will flood, and turns beam towers to the strongest target.
class GreedyStrategy {
 public:
  explicit GreedyStrategy(const kr_sim::sim::Sim& sim);
  std::vector<kr_sim::sim::PlayerCommand> decide(const kr_sim::sim::Sim& sim) const;

 private:
  struct Spot {
    kr_sim::grid::Cell cell;
    float coverage;  // road samples within the kind's range, shrines counted higher
  };
  struct Step {
    kr_sim::sim::PlayerCommand command;
    std::int32_t cost = 0;
  };

  std::optional<std::size_t> focus_kind(const kr_sim::sim::Sim& sim) const;
  std::optional<Step> next_step(const kr_sim::sim::Sim& sim, std::size_t kind) const;
  std::optional<Step> build_step(const kr_sim::sim::Sim& sim, std::size_t kind) const;
  std::optional<Step> raise_step(const kr_sim::sim::Sim& sim, const kr_sim::sim::SimTower& tower,
                                 bool ranks_too) const;

  std::vector<std::vector<Spot>> spots_;  // per tower kind, best cover first
  std::vector<float> weights_;            // per tower kind, 0: never built
  bool flyers_ = false;
};

}  // namespace kr_sim_run
