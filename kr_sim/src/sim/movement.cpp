// Enemies walk their paths with slows, stuns, terrain and barricades; leaks cost lives.
#include <algorithm>

#include "config_access.hpp"
#include "kr_sim/num.hpp"
#include "kr_sim/sim/sim.hpp"

namespace kr_sim::sim {

// Works in two passes: the first advances each living enemy by distance along its path and queues
// the ids of those that reach the end, the second removes them. No index shifts while enemies are
// still walking.
void Sim::run_movement(float dt) {
  // blizzard_slow is the share of speed taken away, so 0.3 leaves a factor of 0.7.
  const float blizzard = blizzard_timer > 0.0f ? 1.0f - blizzard_slow : 1.0f;
  struct Terrain {
    const std::vector<config::Cell>* cells;
    float speed_mult;
  };
  std::vector<Terrain> terrain;
  for (const auto& m : level().modifiers) {
    if (!modifier_active(m)) continue;
    if (const auto* t = std::get_if<config::ModifierKind::Terrain>(&m.kind.value))
      terrain.push_back({&t->cells, t->speed_mult});
  }
  const float size = grid.cell_size;
  const float half_w = static_cast<float>(grid.width) * size / 2.0f;
  const float half_d = static_cast<float>(grid.depth) * size / 2.0f;

  leaks_.clear();
  for (std::size_t i = 0; i < enemies.size(); ++i) {
    SimEnemy& e = enemies[i];
    if (!e.alive()) continue;
    // This stands before the stun test, so a slow keeps running out while the enemy is stunned.
    if (e.slow_timer > 0.0f && e.slow_amount > 0.0f) e.slow_timer -= dt;
    if (e.stun_timer > 0.0f) continue;
    float s = e.speed * e.haste_mult * blizzard;
    if (e.slowed()) s *= 1.0f - e.slow_amount;
    const float before = e.distance;
    float next = 0.0f;
    if (e.is_flying) {
      next = before + s * dt;
    } else {
      if (!terrain.empty()) {
        // World positions have their origin at the middle of the grid. With width 10 and cell size
        // 2, half_w is 10, so x = -3 gives 3.5 and lies in column 3. Negative results are turned
        // away before the conversion to unsigned.
        const float cx = (e.position.x + half_w) / size;
        const float cz = (e.position.z + half_d) / size;
        if (cx >= 0.0f && cz >= 0.0f) {
          const Cell cell{f32_to_u64(cx), f32_to_u64(cz)};
          if (grid.in_bounds(cell)) {
            for (const Terrain& t : terrain) {
              const bool on = std::any_of(t.cells->begin(), t.cells->end(), [&](const config::Cell& c) {
                return c.col == cell.x && c.row == cell.z;
              });
              // Overlapping terrain modifiers multiply; flying enemies skip terrain and barricades
              // alike.
              if (on) s *= t.speed_mult;
            }
          }
        }
      }
      next = before + s * dt;
      for (SimBarricade& b : barricades) {
        if (b.path != e.path || b.distance < before) continue;
        const float stop = b.distance - 0.85f;
        // A barricade at distance 10 stops enemies at 9.15. An enemy already at 9.5 stays there,
        // as the max keeps it from being pulled back. While held it wears the barricade down, and
        // the shortened next is what later barricades in the list are tested against.
        if (next >= stop) {
          b.health -= 25.0f * static_cast<float>(std::max(e.damage_to_base, 1)) * dt;
          next = cfg::fmax(stop, before);
        }
      }
    }
    e.distance = next;
    if (next >= grid.path_length(e.path)) {
      leaks_.push_back(e.id);
      continue;
    }
    const grid::PathSample at = grid.sample(e.path, next);
    e.position = at.position;
    e.next_waypoint = at.next_waypoint;
    // A held enemy keeps its last direction.
    if (next > before) e.direction = at.direction;
  }

  if (leaks_.empty()) return;
  // One order-keeping pass; the leaks were queued in list order.
  std::size_t w = 0;
  std::size_t q = 0;
  for (std::size_t i = 0; i < enemies.size(); ++i) {
    SimEnemy& e = enemies[i];
    if (q < leaks_.size() && e.id == leaks_[q]) {
      ++q;
      lives = saturating_sub(lives, e.damage_to_base);
      ++stats.leaked[e.enemy_type];
      // An enemy whose spawn_wave lies outside the table still costs lives and counts as leaked,
      // but is charged to no wave.
      if (e.spawn_wave < stats.wave_lives_lost.size()) {
        auto& lost = stats.wave_lives_lost[e.spawn_wave];
        lost = saturating_add(lost, e.damage_to_base);
      }
      push(event::EnemyLeaked{.enemy = e.id, .damage = e.damage_to_base});
      continue;
    }
    if (w != i) enemies[w] = std::move(e);
    ++w;
  }
  enemies.resize(w);
}

}  // namespace kr_sim::sim
