// Deaths with rewards, death effects, blasts, contagion and death spawns; the end of the run.
#include <algorithm>
#include <cmath>

#include "config_access.hpp"
#include "geometry.hpp"
#include "kr_sim/num.hpp"
#include "kr_sim/sim/sim.hpp"

namespace kr_sim::sim {

// Handles rewards, death effects, blasts and spawns in one pass. A blast can kill enemies further
// on, which this pass still reaches; one killed among the survivors already passed stays in the
// list until the next call.
void Sim::run_deaths() {
  const float gold_factor = gold_rush_timer > 0.0f ? gold_rush_mult : 1.0f;
  // Order-keeping compaction: [0, w) holds the survivors so far, [i + 1, end) the enemies not
  // yet examined (children of death spawns join at the end); [w, i] is a gap.
  std::size_t w = 0;
  for (std::size_t i = 0; i < enemies.size(); ++i) {
    if (enemies[i].alive()) {
      // The test avoids moving an enemy onto itself.
      if (w != i) enemies[w] = std::move(enemies[i]);
      ++w;
      continue;
    }
    // Moved out because spawn_enemy can add to the vector, and a reference into it might then
    // dangle.
    const SimEnemy dead = std::move(enemies[i]);
    const config::EnemyConfig& type = config->enemies[dead.enemy_type];
    ++stats.killed[dead.enemy_type];
    // A reward of 5 with a factor of 1.5 gives 7.5, rounded to 8 gold.
    const std::int32_t reward = f32_to_i32(std::round(static_cast<float>(dead.gold_reward) * gold_factor));
    stats.kill_gold = saturating_add(stats.kill_gold, reward);
    gold = saturating_add(gold, reward);
    // Ten points per gold paid, so 8 gold gives 80; a negative reward does not lower the score.
    score = saturating_add(score, saturating_mul(std::max(reward, 0), 10));
    push(event::EnemyKilled{.enemy = dead.id});

    if (type.death_effect) {
      if (const auto* freeze = std::get_if<config::DeathEffect::FreezeTowers>(&type.death_effect->value)) {
        std::vector<std::uint32_t> hit;
        for (SimTower& t : towers) {
          if (!within(t.position, dead.position, freeze->radius)) continue;
          t.disabled_timer = cfg::fmax(t.disabled_timer, freeze->duration);
          hit.push_back(t.id);
        }
        for (std::uint32_t id : hit) {
          push(event::TowerDisabled{.tower = id, .duration = freeze->duration, .source = dead.position});
        }
      } else if (const auto* embers = std::get_if<config::DeathEffect::Embers>(&type.death_effect->value)) {
        std::vector<std::uint32_t> hit;
        for (SimTower& t : towers) {
          if (!within(t.position, dead.position, embers->radius)) continue;
          // The longer time stays, but the newest fire rate factor replaces the old one.
          t.embers_timer = cfg::fmax(t.embers_timer, embers->duration);
          t.embers_mult = embers->fire_rate_mult;
          hit.push_back(t.id);
        }
        for (std::uint32_t id : hit)
          push(event::TowerEmbersApplied{.tower = id, .duration = embers->duration});
      }
    }

    if (dead.death_blast_mark) {
      const DeathBlastMark m = *dead.death_blast_mark;
      push(event::DeathBlastExploded{.radius = m.radius, .position = dead.position});
      const float amount = dead.max_health * m.damage_fraction;
      std::optional<float> ground;
      // The ground factor of the tower type that set the mark is looked up here because
      // damage_area does not apply one.
      if (m.tower_type < config->towers.size()) ground = config->towers[m.tower_type].ground_damage_mult;
      auto blast = [&](std::size_t k) {
        const SimEnemy& e = enemies[k];
        if (!e.alive() || e.hidden() || !within(e.position, dead.position, m.radius)) return;
        if (!(amount > 0.0f)) return;
        const float x = (!e.is_flying && ground) ? amount * *ground : amount;
        damage_area(k, x, m.tower_type);
      };
      // Two loops skip the gap [w, i], whose slots hold moved-from enemies that must not be read.
      for (std::size_t k = 0; k < w; ++k) blast(k);
      for (std::size_t k = i + 1; k < enemies.size(); ++k) blast(k);
    }

    if (const auto& m = dead.contagion_mark) {
      // Created from the copy, at the place of death, so it does not depend on the enemy's slot.
      add_pool(dead.position, m->tower_type, m->radius, m->duration, m->dps, std::nullopt, true);
    }

    if (type.on_death_spawn) {
      if (const auto child = enemy_type_index(type.on_death_spawn->enemy_id)) {
        // Capped so that a huge configured count cannot cause a huge loop; the room left is still
        // checked before each spawn.
        const std::uint64_t n = std::min<std::uint64_t>(type.on_death_spawn->count, max_enemies);
        for (std::uint64_t k = 0; k < n; ++k) {
          if (spawn_room() == 0) break;
          // The first child appears where the parent died and the others 0.35 apart behind it, not
          // before the path's start: a death at 0.5 gives 0.5, 0.15, 0.
          const float d = cfg::fmax(0.0f, dead.distance - 0.35f * static_cast<float>(k));
          spawn_enemy(*child, dead.spawn_wave, dead.path, d);
        }
      }
    }
  }
  // Drops the gap and the dead at the end; until here the vector still has its old length.
  enemies.resize(w);
}

void Sim::run_end_test() {
  // Loss is tested first, so losing the last life together with clearing the last enemy counts as
  // a loss.
  if (lives < 1) {
    lives = 0;
    state = RunState::Lost;
    push(event::RunLost{});
    return;
  }
  // wave_index counts from zero: with 3 waves the last has index 2, and 2 + 1 >= 3 holds.
  const bool all_started = wave_index + 1 >= wave_count();
  // A level without waves has nothing to defend against: it is won at once.
  const bool started = wave_active || wave_count() == 0;
  // Needs the running waves finished as well as the field empty, since a wave may still have
  // enemies to send.
  if (started && wave_runs.empty() && enemies.empty() && all_started) {
    state = RunState::Won;
    push(event::RunWon{});
  }
}

}  // namespace kr_sim::sim
