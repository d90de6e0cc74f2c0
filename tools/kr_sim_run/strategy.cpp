#include "strategy.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "kr_sim/num.hpp"

namespace kr_sim_run {
namespace {

namespace cmd = kr_sim::sim::command;
using kr_sim::sim::Sim;

std::optional<kr_sim::grid::Vec2> densest_point(const Sim& sim) {
  std::optional<kr_sim::grid::Vec2> best;
  std::size_t best_count = 0;
  for (const auto& e : sim.enemies) {
    if (!e.alive()) continue;
    std::size_t count = 0;
    for (const auto& o : sim.enemies) {
      const float dx = o.position.x - e.position.x;
      const float dz = o.position.z - e.position.z;
      if (o.alive() && dx * dx + dz * dz <= 4.0f) ++count;
    }
    if (!best || count > best_count) {
      best = e.position;
      best_count = count;
    }
  }
  return best;
}

}  // namespace

GreedyStrategy::GreedyStrategy(const Sim& sim) {
  const auto& g = sim.grid;
  for (std::size_t x = 0; x < g.width; ++x) {
    for (std::size_t z = 0; z < g.depth; ++z) {
      if (g.kind({x, z}) != kr_sim::grid::CellKind::Free) continue;
      const auto c = g.cell_center({x, z});
      const auto p = g.nearest_path_point(c.x, c.z);
      spots_.push_back({{x, z}, std::hypot(c.x - p.point.x, c.z - p.point.z)});
    }
  }
  std::stable_sort(spots_.begin(), spots_.end(),
                   [](const Spot& a, const Spot& b) { return a.path_distance < b.path_distance; });
}

std::vector<kr_sim::sim::PlayerCommand> GreedyStrategy::decide(const Sim& sim) const {
  std::vector<kr_sim::sim::PlayerCommand> out;
  const auto& cfg = *sim.config;
  if (sim.enemies.empty() && sim.wave_runs.empty() && sim.next_wave()) out.push_back(cmd::CallNextWave{});

  if (const auto point = densest_point(sim)) {
    for (std::size_t i = 0; i < cfg.abilities.size(); ++i) {
      const bool allowed =
          sim.allowed_abilities.empty() || kr_sim::sim::contains_index(i, sim.allowed_abilities);
      if (allowed && sim.level_index >= cfg.abilities[i].unlock_level && sim.ability_cooldowns[i] <= 0.0f) {
        out.push_back(cmd::CastAbility{i, *point});
      }
    }
  }

  // The cheapest tower the gold buys, on the nearest free cell from which it reaches the path.
  std::optional<std::size_t> cheapest;
  for (std::size_t t = 0; t < cfg.towers.size(); ++t) {
    const auto& type = cfg.towers[t];
    if (type.cost > sim.gold || sim.level_index < type.unlock_level) continue;
    if (!cheapest || type.cost < cfg.towers[*cheapest].cost) cheapest = t;
  }
  if (cheapest) {
    for (const Spot& s : spots_) {
      if (s.path_distance > cfg.towers[*cheapest].range) break;
      if (sim.grid.can_build(s.cell)) {
        out.push_back(cmd::PlaceTower{*cheapest, s.cell});
        return out;
      }
    }
  }

  // Spare gold: the first tower in build order that can afford its next step.
  for (const auto& t : sim.towers) {
    if (t.level >= t.max_level) continue;
    const auto& type = cfg.towers[t.tower_type];
    if (t.level == 1) {
      if (kr_sim::f32_to_i32(static_cast<float>(t.base_cost) * 0.8f) <= sim.gold) {
        out.push_back(cmd::UpgradeTower{t.id});
        return out;
      }
    } else if (t.level == 2) {
      for (std::size_t b = 0; b < type.branches.size(); ++b) {
        if (type.branches[b].cost <= sim.gold) {
          out.push_back(cmd::ChooseBranch{t.id, b});
          return out;
        }
      }
    } else if (t.level - 3 < cfg.ranks.size()) {
      const float cost = static_cast<float>(t.base_cost) * cfg.ranks[t.level - 3].cost_mult;
      if (kr_sim::f32_to_i32(cost) <= sim.gold) {
        out.push_back(cmd::UpgradeTower{t.id});
        return out;
      }
    }
  }
  return out;
}

}  // namespace kr_sim_run
