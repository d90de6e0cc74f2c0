/*
 * Plans play from the state of a sim without changing it. The constructor does the costly work
 * once: it samples the roads, ranks the free cells for each tower kind and sets each kind's
 * weight. After that, decide reads the current state and returns commands, choosing a kind, then
 * that kind's next step, then whether the gold suffices. The tables are indexed like the
 * configuration's towers and hold for one level, so a planner must be used with a sim of the level
 * it was built from. The caller applies the commands.
 */
#include "strategy.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <set>
#include <string>

#include "kr_sim/num.hpp"
#include "play.hpp"

namespace kr_sim_run {

constexpr float sample_step = 0.5f;

std::vector<kr_sim::grid::Vec2> road_samples(const kr_sim::grid::Grid& grid) {
  std::vector<kr_sim::grid::Vec2> out;
  for (std::size_t p = 0; p < grid.paths.size(); ++p) {
    const float length = grid.path_length(p);
    // Written as a negated test so that a NaN length is skipped along with a negative one.
    if (!(length >= 0.0f)) continue;
    // Counted, not stepped: a float distance stops growing once the step is below its spacing.
    const double span = std::min<double>(length, std::numeric_limits<float>::max());
    // A path of length 3 gives 6 whole steps and so 7 points, at 0, 0.5 and on to 3. Lengths from
    // 8192 up would need more than the 16384 points allowed and take the other branch.
    const double whole = std::floor(span / sample_step);
    if (whole + 1.0 <= static_cast<double>(max_road_samples)) {
      const auto n = static_cast<std::size_t>(whole) + 1;
      for (std::size_t i = 0; i < n; ++i) out.push_back(grid.sample(p, static_cast<float>(i) * sample_step).position);
    } else {
      // There is one gap fewer than there are points, so the last point lands at the end of the
      // span.
      const double spacing = span / static_cast<double>(max_road_samples - 1);
      for (std::size_t i = 0; i < max_road_samples; ++i) {
        out.push_back(grid.sample(p, static_cast<float>(static_cast<double>(i) * spacing)).position);
      }
    }
  }
  return out;
}

namespace {

namespace cmd = kr_sim::sim::command;
namespace cfg = kr_sim::config;
using kr_sim::grid::Cell;
using kr_sim::grid::Vec2;
using kr_sim::sim::Sim;
using kr_sim::sim::TargetMode;

constexpr float shrine_bonus = 1.3f;
constexpr std::size_t towers_before_support = 4;

bool is_support(const cfg::TowerConfig& type) {
  return std::holds_alternative<cfg::AttackKind::Support>(type.attack.value);
}

bool hits_air(const cfg::TowerConfig& type) { return type.can_target_flying.value_or(false); }

// Takes the position of the living enemy with the most living enemies within 2 units, itself
// included; 4.0 is that radius squared. On a tie the earlier enemy stays. Gives none when nobody
// is alive, which keeps abilities from being cast at an empty field. The work grows with the
// square of the enemy count.
std::optional<Vec2> densest_point(const Sim& sim) {
  std::optional<Vec2> best;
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

// Enemy ids the level can bring: its wave groups and everything they release.
std::set<std::string> level_enemy_ids(const cfg::GameConfig& config, const cfg::LevelConfig& level) {
  std::vector<std::string> ids;
  for (const auto& wave : level.waves) {
    for (const auto& group : wave.groups) ids.push_back(group.enemy_id);
  }
  return with_released(config, std::move(ids));
}

// Joins the cells of every flood level, so a cell that floods only late in the run is left out
// from the start.
std::set<Cell> flooding_cells(const cfg::LevelConfig& level) {
  std::set<Cell> out;
  for (const auto& m : level.modifiers) {
    if (const auto* flood = std::get_if<cfg::ModifierKind::Flood>(&m.kind.value)) {
      for (const auto& cells : flood->levels) {
        for (const auto& c : cells) out.insert(Cell{c.col, c.row});
      }
    }
  }
  return out;
}

bool has_shrines_modifier(const cfg::LevelConfig& level) {
  return std::any_of(level.modifiers.begin(), level.modifiers.end(), [](const cfg::LevelModifier& m) {
    return std::holds_alternative<cfg::ModifierKind::Shrines>(m.kind.value);
  });
}


// Compares squared distances, which spares a square root per sample; a point exactly at the range
// counts. The result is a float so that the shrine bonus can scale it.
float coverage(Vec2 center, float range, const std::vector<Vec2>& road) {
  const float r2 = range * range;
  float n = 0.0f;
  for (const Vec2& p : road) {
    const float dx = p.x - center.x;
    const float dz = p.z - center.z;
    if (dx * dx + dz * dz <= r2) n += 1.0f;
  }
  return n;
}

// The number of branches already chosen for this kind, which raise_step uses to pick the next one.
std::size_t branched_of_kind(const Sim& sim, std::size_t kind) {
  return static_cast<std::size_t>(std::count_if(sim.towers.begin(), sim.towers.end(), [&](const auto& t) {
    return t.tower_type == kind && t.branch.has_value();
  }));
}

std::int32_t gold_of(float v) { return kr_sim::f32_to_i32(v); }

}  // namespace

// Goes through the towers in configuration order and adds one entry per kind to both tables, so
// that spots_[kind] and weights_[kind] can be indexed by tower type. A kind without a usable cell
// still gets its empty list, or later kinds would shift.
GreedyStrategy::GreedyStrategy(const Sim& sim) {
  const auto& config = *sim.config;
  const auto& level = sim.level();
  const auto& g = sim.grid;
  // Must be finished before the weights are set, since the anti-air weight depends on flyers_.
  for (const auto& id : level_enemy_ids(config, level)) {
    const auto* enemy = config.enemy(id);
    if (enemy && enemy->is_flying.value_or(false)) flyers_ = true;
  }
  const auto flooding = flooding_cells(level);
  const bool shrines = has_shrines_modifier(level);
  const auto road = road_samples(g);
  for (const auto& type : config.towers) {
    std::vector<Spot> spots;
    for (std::size_t x = 0; x < g.width; ++x) {
      for (std::size_t z = 0; z < g.depth; ++z) {
        const Cell cell{x, z};
        if (g.kind(cell) != kr_sim::grid::CellKind::Free || flooding.count(cell)) continue;
        float cover = coverage(g.cell_center(cell), type.range, road);
        if (shrines && g.shrine_cells.count(cell)) cover *= shrine_bonus;
        // Support kinds keep cells that reach no road, because build_step judges those by the
        // towers in range instead.
        if (cover > 0.0f || is_support(type)) spots.push_back({cell, cover});
      }
    }
    // Best cover first lets build_step stop at the first buildable cell. Equal cells keep the scan
    // order, which makes the choice repeatable.
    std::stable_sort(spots.begin(), spots.end(),
                     [](const Spot& a, const Spot& b) { return a.coverage > b.coverage; });
    spots_.push_back(std::move(spots));

    // Later lines override earlier ones: a support kind that also slows ends at 0.7. A weight is a
    // share of the gold, so 300 spent at 0.6 ranks equal to 500 spent at 1.0. A kind with reduced
    // ground damage gets 0 on a level without flyers, and focus_kind then passes over it.
    float weight = 1.0f;
    if (is_support(type)) weight = 0.6f;
    if (type.slow_factor > 0.0f) weight = 0.7f;
    if (type.ground_damage_mult.value_or(1.0f) < 1.0f) weight = flyers_ ? 0.8f : 0.0f;
    weights_.push_back(weight);
  }
}

// Commands are planned against the state as it stands, so at most one build or upgrade is returned
// per call; a second would be priced without the first one's effect. The caller is expected to
// apply them and ask again.
std::vector<kr_sim::sim::PlayerCommand> GreedyStrategy::decide(const Sim& sim) const {
  std::vector<kr_sim::sim::PlayerCommand> out;
  const auto& config = *sim.config;
  // Waits for the field to be empty and for no wave to be still running, so a wave is not called
  // on top of another.
  if (sim.enemies.empty() && sim.wave_runs.empty() && sim.next_wave()) out.push_back(cmd::CallNextWave{});

  if (const auto point = densest_point(sim)) {
    for (std::size_t i = 0; i < config.abilities.size(); ++i) {
      // An empty list means no restriction, not that nothing is allowed.
      const bool allowed =
          sim.allowed_abilities.empty() || kr_sim::sim::contains_index(i, sim.allowed_abilities);
      if (allowed && sim.level_index >= config.abilities[i].unlock_level &&
          sim.ability_cooldowns[i] <= 0.0f) {
        out.push_back(cmd::CastAbility{i, *point});
      }
    }
  }

  // Beams grow on one target: hold them on the toughest foe.
  for (const auto& t : sim.towers) {
    // Only beams not yet in this mode get the command, so it is not repeated on each call.
    if (std::holds_alternative<cfg::AttackKind::Beam>(t.attack.value) &&
        t.target_mode != TargetMode::Strongest) {
      out.push_back(cmd::SetTargetMode{t.id, TargetMode::Strongest});
    }
  }

  const auto kind = focus_kind(sim);
  if (!kind) return out;
  const auto step = next_step(sim, *kind);
  // An unaffordable step yields nothing, and no cheaper one is tried in its place. That is how
  // gold is saved up for it.
  if (step && step->cost <= sim.gold) out.push_back(step->command);
  return out;
}

// The unlocked kind with the least gold spent on it for its weight; the first kind that hits
// flyers while none stands on a level with flyers.
std::optional<std::size_t> GreedyStrategy::focus_kind(const Sim& sim) const {
  const auto& config = *sim.config;
  const auto unlocked = [&](std::size_t t) { return sim.level_index >= config.towers[t].unlock_level; };
  if (flyers_) {
    // One tower able to hit flyers is enough; from then on the choice goes by spending.
    const bool covered = std::any_of(sim.towers.begin(), sim.towers.end(),
                                     [&](const auto& t) { return t.can_target_flying || t.anti_air; });
    if (!covered) {
      // Returned even when the gold is short, so the first anti-air tower is saved for ahead of
      // anything else. Only if no such kind has a possible step does the ordinary choice below
      // run.
      for (std::size_t t = 0; t < config.towers.size(); ++t) {
        if (unlocked(t) && hits_air(config.towers[t]) && next_step(sim, t)) return t;
      }
    }
  }
  std::optional<std::size_t> best;
  float best_score = 0.0f;
  for (std::size_t t = 0; t < config.towers.size(); ++t) {
    // Leaving out weight 0 also keeps the division below valid.
    if (!unlocked(t) || weights_[t] <= 0.0f) continue;
    if (is_support(config.towers[t]) && sim.towers.size() < towers_before_support) continue;
    // A kind with nothing left to build or raise must be passed over; otherwise, as the least
    // spent on, it could hold the choice for good and block all other spending.
    if (!next_step(sim, t)) continue;
    const float score = static_cast<float>(sim.stats.tower_spending[t]) / weights_[t];
    // The strict comparison keeps the earlier kind on a tie, so with nothing spent yet the first
    // usable kind in the configuration is chosen.
    if (!best || score < best_score) {
      best = t;
      best_score = score;
    }
  }
  return best;
}

// For one kind: build the first, bring every tower to its branch, then alternate between
// another tower and a rank; when the road has no cell left, only raise.
std::optional<GreedyStrategy::Step> GreedyStrategy::next_step(const Sim& sim, std::size_t kind) const {
  const kr_sim::sim::SimTower* lowest = nullptr;
  std::size_t count = 0;
  for (const auto& t : sim.towers) {
    if (t.tower_type != kind) continue;
    ++count;
    // Raising the lowest tower keeps the kind level; among equals the earlier one in the sim's
    // list goes first.
    if (!lowest || t.level < lowest->level) lowest = &t;
  }
  if (!lowest) return build_step(sim, kind);
  // With ranks excluded this covers only the upgrade from level 1 and the branch at level 2, so no
  // further tower is placed while one of these is still open.
  if (auto raise = raise_step(sim, *lowest, false)) return raise;
  // With one branched tower the count is odd, so a second is placed. With two, the lowest is
  // ranked up instead, unless it is at its top level. Whichever is preferred, the other is tried
  // when it has no step.
  const bool prefer_build = count % 2 == 1 || lowest->level >= lowest->max_level;
  if (prefer_build) {
    if (auto build = build_step(sim, kind)) return build;
  }
  if (auto raise = raise_step(sim, *lowest, true)) return raise;
  return build_step(sim, kind);
}

std::optional<GreedyStrategy::Step> GreedyStrategy::build_step(const Sim& sim, std::size_t kind) const {
  const auto& type = sim.config->towers[kind];
  // The cell in this early step is only a placeholder: its cost is above the gold in hand, so
  // decide does not issue it. It still tells focus_kind that the kind has a step to save for.
  if (is_support(type)) {
    // Where the aura reaches most towers; the search waits until the gold is there.
    if (sim.gold < type.cost) return Step{cmd::PlaceTower{kind, {}}, type.cost};
    std::optional<Cell> best;
    std::size_t best_count = 0;
    const float r2 = type.range * type.range;
    for (const Spot& s : spots_[kind]) {
      if (!sim.grid.can_build(s.cell)) continue;
      const Vec2 c = sim.grid.cell_center(s.cell);
      std::size_t n = 0;
      for (const auto& t : sim.towers) {
        const float dx = t.position.x - c.x;
        const float dz = t.position.z - c.z;
        // Other support towers are not counted, so supports gather around attackers and not around
        // each other.
        if (!is_support(sim.config->towers[t.tower_type]) && dx * dx + dz * dz <= r2) ++n;
      }
      // Needs strictly more towers to replace the best, so among equal cells the one with the
      // better road cover stays, as the list is sorted by it.
      if (!best || n > best_count) {
        best = s.cell;
        best_count = n;
      }
    }
    // A support with no attacker in reach is not built at all.
    if (!best || best_count == 0) return std::nullopt;
    return Step{cmd::PlaceTower{kind, *best}, type.cost};
  }
  for (const Spot& s : spots_[kind]) {
    if (sim.grid.can_build(s.cell)) return Step{cmd::PlaceTower{kind, s.cell}, type.cost};
  }
  return std::nullopt;
}

// The step for one tower depends on its level: 1 is upgraded, 2 picks a branch, and from 3 on it
// buys ranks, if ranks_too allows it. None means the tower cannot go further under these terms.
std::optional<GreedyStrategy::Step> GreedyStrategy::raise_step(const Sim& sim,
                                                               const kr_sim::sim::SimTower& tower,
                                                               bool ranks_too) const {
  if (tower.level >= tower.max_level) return std::nullopt;
  const auto& config = *sim.config;
  const auto& type = config.towers[tower.tower_type];
  // A tower with base cost 100 is priced at 80 here.
  if (tower.level == 1)
    return Step{cmd::UpgradeTower{tower.id}, gold_of(static_cast<float>(tower.base_cost) * 0.8f)};
  if (tower.level == 2) {
    if (type.branches.empty()) return std::nullopt;
    // Taking turns by the count of branched towers: with two branches the first tower gets 0, the
    // second 1 and the third 0 again.
    const std::size_t b = branched_of_kind(sim, tower.tower_type) % type.branches.size();
    return Step{cmd::ChooseBranch{tower.id, b}, type.branches[b].cost};
  }
  // Ranks start at level 3, which reads ranks[0]; the bound check stops at the end of the list
  // even if max_level is higher.
  if (!ranks_too || tower.level - 3 >= config.ranks.size()) return std::nullopt;
  const float cost = static_cast<float>(tower.base_cost) * config.ranks[tower.level - 3].cost_mult;
  return Step{cmd::UpgradeTower{tower.id}, gold_of(cost)};
}

}  // namespace kr_sim_run
