/*
 * Dresses the main menu with a ready-made defence near the keep and eases the camera towards it.
 * Free cells beside the enemy path are ranked by distance to the keep, and towers are placed and
 * upgraded through ordinary simulation commands; their views are then spawned and recorded by id.
 * Staging happens once per built world, guarded by stage_pending, while the camera easing runs on
 * every menu frame.
 */
#include "visuals/cinematics/stage.hpp"

#include "towers/tower_view.hpp"

#include <algorithm>
#include <compare>
#include <cmath>
#include <limits>

namespace kestrune::visuals::cinematics {
namespace {

using kr_sim::grid::Cell;
using kr_sim::grid::Vec2;
namespace command = kr_sim::sim::command;

float segment_distance(Vec2 p, Vec2 a, Vec2 b) {
  const float abx = b.x - a.x, abz = b.z - a.z;
  const float length_sq = abx * abx + abz * abz;
  // Projects p onto the segment's line; a zero-length segment falls back to its start point. The
  // clamp then keeps the nearest point between the ends.
  float t = length_sq > 0.0f ? ((p.x - a.x) * abx + (p.z - a.z) * abz) / length_sq : 0.0f;
  t = std::clamp(t, 0.0f, 1.0f);
  return std::hypot(p.x - (a.x + abx * t), p.z - (a.z + abz * t));
}

float path_distance(Vec2 p, const std::vector<Vec2>& path) {
  if (path.size() == 1) return std::hypot(p.x - path[0].x, p.z - path[0].z);
  // An empty path leaves this at infinity, so no cell counts as near it.
  float best = std::numeric_limits<float>::infinity();
  for (std::size_t i = 0; i + 1 < path.size(); ++i) best = std::min(best, segment_distance(p, path[i], path[i + 1]));
  return best;
}

// The first tower type the simulation accepts on the cell, trying each type once from the
// counter on; the counter moves on with every attempt.
std::optional<std::uint32_t> place_any(kr_sim::sim::Sim& sim, Cell cell, std::size_t& attempt) {
  const std::size_t types = sim.config->towers.size();
  for (std::size_t tried = 0; tried < types; ++tried) {
    // The counter wraps over the types and carries on across cells, which varies the towers: with
    // 3 types, attempt 4 tries type 1.
    const auto placed = sim.apply(command::PlaceTower{attempt++ % types, cell});
    if (const auto id = placed.id()) return id;
  }
  return std::nullopt;
}

}  // namespace

std::vector<Cell> staging_candidates(const kr_sim::grid::Grid& grid, glm::vec3 keep) {
  struct Candidate {
    Cell cell;
    float score;
  };
  std::vector<Candidate> found;
  const float c = grid.cell_size;
  const float w = static_cast<float>(grid.width), d = static_cast<float>(grid.depth);
  for (std::size_t x = 0; x < grid.width; ++x) {
    for (std::size_t z = 0; z < grid.depth; ++z) {
      if (grid.kind({x, z}) != kr_sim::grid::CellKind::Free) continue;
      // The grid is centred on the origin: with width 10 and cell size 2, column 0 has its centre
      // at x = -9.
      const Vec2 centre{static_cast<float>(x) * c - w * c / 2.0f + c / 2.0f,
                        static_cast<float>(z) * c - d * c / 2.0f + c / 2.0f};
      if (grid.main_path.empty() || !(path_distance(centre, grid.main_path) < 1.6f * c)) continue;
      found.push_back({{x, z}, std::hypot(centre.x - keep.x, centre.z - keep.z)});
    }
  }
  // Cells at equal distance keep their scan order, so the same map yields the same staging.
  // strong_order is a total order, so even a NaN score cannot break the sort.
  std::stable_sort(found.begin(), found.end(), [](const Candidate& a, const Candidate& b) {
    return std::strong_order(a.score, b.score) < 0;
  });
  std::vector<Cell> out;
  out.reserve(found.size());
  for (const Candidate& candidate : found) out.push_back(candidate.cell);
  return out;
}

std::vector<std::uint32_t> stage_towers(kr_sim::sim::Sim& sim, glm::vec3 keep) {
  std::vector<std::uint32_t> placed;
  if (sim.config->towers.empty()) return placed;
  const std::vector<Cell> candidates = staging_candidates(sim.grid, keep);
  sim.gold = staging_gold;
  std::size_t attempt = 0;
  // Takes candidates 1, 3, 5 and so on, leaving gaps between towers. A refused cell is skipped
  // without trying its neighbour, and a single candidate places nothing.
  for (std::size_t i = 1; i < candidates.size() && placed.size() < most_staged_towers; i += 2) {
    const auto id = place_any(sim, candidates[i], attempt);
    if (!id) continue;
    // Results are not checked: a tower counts as staged even if an upgrade is refused.
    for (int n = 0; n < 3; ++n) sim.apply(command::UpgradeTower{*id});
    sim.apply(command::ChooseBranch{*id, placed.size() % 2});
    placed.push_back(*id);
  }
  return placed;
}

void stage_menu_battle(engine::prelude::Res<engine::prelude::State<state::GameState>> state,
                       engine::prelude::Res<environment::LevelLoading> loading,
                       engine::prelude::Res<engine::time::RealTime> real_time,
                       engine::prelude::Res<map::MapGrid> map, engine::prelude::Res<state::LoadedConfig> config,
                       engine::prelude::ResMut<Cinematics> cinematics, engine::prelude::ResMut<kr_sim::sim::Sim> sim,
                       engine::prelude::ResMut<sim_bridge::SimEntities> entities,
                       engine::prelude::Query<input::MainCamera&> cameras, engine::prelude::Commands commands) {
  if (state->get() != state::GameState::MainMenu || loading->active || map->main_path.size() < 2) return;
  const Cinematics& seen = cinematics.get();
  // Forgetting the last intro level lets the next game start play its intro, even for the same
  // level.
  if (seen.intro_pending || seen.intro_level) {
    cinematics->intro_pending = false;
    cinematics->intro_level.reset();
  }
  const glm::vec3 keep = map->main_path.back();
  // Staging needs a simulation without towers; otherwise the flag stays up and later frames check
  // again.
  if (seen.stage_pending && sim.get().towers.empty()) {
    cinematics->stage_pending = false;
    for (const std::uint32_t id : stage_towers(*sim, keep)) {
      const kr_sim::sim::SimTower* tower = sim.get().tower(id);
      if (!tower) continue;
      entities->towers.insert_or_assign(id, towers::spawn_tower_view(commands, *tower, **config, *map));
    }
  }
  const auto camera = cameras.single();
  if (!camera) return;
  input::MainCamera& rig = *camera.value;
  // At 60 frames per second this covers 2.5% of the remaining distance; the cap at 1 keeps a long
  // frame from overshooting.
  const float k = std::min(1.5f * real_time->delta_secs(), 1.0f);
  const glm::vec3 focus{0.82f * keep.x, 0.82f * keep.y + 0.6f, 0.82f * keep.z};
  rig.focus += (focus - rig.focus) * k;
  rig.distance += (13.0f - rig.distance) * k;
  rig.pitch += (0.42f - rig.pitch) * k;
}

}  // namespace kestrune::visuals::cinematics
