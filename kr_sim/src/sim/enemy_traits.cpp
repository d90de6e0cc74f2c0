// Barricades and meteor strikes running out, enemy traits and auras, regeneration and burns.
#include <algorithm>
#include <cmath>

#include "config_access.hpp"
#include "geometry.hpp"
#include "kr_sim/sim/sim.hpp"
#include "step_scratch.hpp"

namespace kr_sim::sim {
// Removes barricades that ran out of time or health, keeping the others in order.
void Sim::run_barricades(float dt) {
  std::size_t w = 0;
  for (std::size_t i = 0; i < barricades.size(); ++i) {
    SimBarricade& b = barricades[i];
    b.remaining -= dt;
    if (b.remaining > 0.0f && b.health > 0.0f) {
      // w never passes i, so this overwrites only slots already examined.
      barricades[w++] = b;
    } else {
      push(event::BarricadeBroken{.barricade = b.id, .position = b.position});
    }
  }
  barricades.resize(w);
}

// Splits off the strikes that are due and shortens the list first, then deals their damage from
// copies.
void Sim::run_strikes(float dt) {
  std::vector<PendingStrike> due;
  std::size_t w = 0;
  for (std::size_t i = 0; i < strikes.size(); ++i) {
    strikes[i].delay -= dt;
    if (strikes[i].delay <= 0.0f) {
      due.push_back(strikes[i]);
    } else {
      strikes[w++] = strikes[i];
    }
  }
  strikes.resize(w);
  for (const PendingStrike& s : due) {
    push(event::MeteorImpact{.radius = s.radius, .point = s.point});
    struct Target {
      std::size_t index;
      float falloff;
    };
    std::vector<Target> targets;
    for (std::size_t i = 0; i < enemies.size(); ++i) {
      const SimEnemy& e = enemies[i];
      if (!e.alive() || !within(e.position, s.point, s.radius)) continue;
      const float d = std::sqrt(dist2(e.position, s.point));
      // Damage falls with distance but not below 0.3: at radius 4, a distance of 2 gives 0.5 and a
      // distance of 4 gives 0.3. fmax turns the NaN of 0 / 0 into 0, which means full damage.
      targets.push_back({i, 1.0f - cfg::fmin(cfg::fmax(d / s.radius, 0.0f), 0.7f)});
    }
    for (const Target& t : targets) {
      const float amount = t.falloff * s.damage;
      if (!(amount > 0.0f)) continue;
      // Hidden enemies are gathered above too, but damage_area turns them away.
      damage_area(t.index, amount, std::nullopt);
    }
  }
}

void Sim::run_heal_auras(float dt) {
  struct Source {
    Vec2 position;
    std::uint32_t id;
    float radius;
    float per_second;
  };
  std::vector<Source> sources;
  for (const SimEnemy& e : enemies) {
    if (e.alive() && e.heal_aura)
      sources.push_back({e.position, e.id, e.heal_aura->radius, e.heal_aura->per_second});
  }
  if (sources.empty()) return;
  // Sources outside, targets inside: each enemy still gains from its healers in source order.
  const TargetIndex& near = scratch_.get().enemies_by_place(enemies);
  for (const Source& s : sources) {
    near.for_each_near(s.position.x, s.position.z, s.radius, [&](const TargetEntry& t) {
      SimEnemy& e = enemies[t.index];
      // The index lookup only narrows the candidates, so the exact distance is tested again. A
      // healer skips itself but can be healed by another.
      if (!e.alive() || e.id == s.id || !within(e.position, s.position, s.radius)) return;
      // Capped at full health: 95 of 100 with 20 per second over 0.5 s stops at 100.
      e.health = cfg::fmin(e.health + s.per_second * dt, e.max_health);
    });
  }
}

// Advances age and trait timers and queues what they trigger. Shield pulses and disable strikes
// are only collected here; run_shield_pulses and run_disable_strikes carry them out and so must
// run afterwards, before the next call clears the lists.
void Sim::run_traits(float dt) {
  spawn_requests_.clear();
  pulses_.clear();
  disable_strikes_.clear();
  const std::size_t room = spawn_room();
  auto queue_children = [&](const std::string& id, std::uint64_t count, const SimEnemy& parent, float step) {
    const auto type = enemy_type_index(id);
    if (!type) return;
    // More children than the field can hold would only be dropped later.
    const std::uint64_t left = room > spawn_requests_.size() ? room - spawn_requests_.size() : 0;
    const std::uint64_t n = std::min<std::uint64_t>(count, left);
    // Starts at 1 so that children appear behind the living parent: from distance 5 with step 0.3
    // they stand at 4.7, 4.4 and so on.
    for (std::uint64_t i = 1; i <= n; ++i) {
      const float d = cfg::fmax(0.0f, parent.distance - step * static_cast<float>(i));
      spawn_requests_.push_back({*type, parent.spawn_wave, parent.path, d});
    }
  };

  for (SimEnemy& e : enemies) {
    if (!e.alive()) continue;
    const config::EnemyConfig& type = config->enemies[e.enemy_type];
    e.age += dt;
    if (e.shred_timer > 0.0f) {
      e.shred_timer -= dt;
      // Cleared so that an old strong shred does not outlive its time through the maximum taken in
      // apply_hit_specials.
      if (e.shred_timer <= 0.0f) e.shred_amount = 0.0f;
    }
    // The flag makes this happen once, as the speed factor is multiplied in for good and healing
    // back above the threshold does not undo it.
    if (type.enrage && !e.is_enraged && e.health < type.enrage->below * e.max_health) {
      e.is_enraged = true;
      e.speed *= type.enrage->speed_mult;
      push(event::EnemyEnraged{.enemy = e.id});
    }
    if (type.brood) {
      e.brood_timer += dt;
      if (e.brood_timer >= type.brood->interval) {
        // Subtracting the interval instead of zeroing keeps the remainder: with an interval of 5,
        // a timer at 5.1 goes on from 0.1. One call releases one brood at most.
        e.brood_timer -= type.brood->interval;
        queue_children(type.brood->enemy_id, type.brood->count, e, 0.3f);
      }
    }
    // Ethereal during the first part of each period: with period 6 and duration 2, age 7 falls at
    // 1 and counts, age 9 falls at 3 and does not. The floor of 0.1 keeps fmod from dividing by
    // zero.
    e.is_ethereal =
        type.ethereal && std::fmod(e.age, cfg::fmax(type.ethereal->period, 0.1f)) < type.ethereal->duration;
    if (type.burrow) {
      float length = grid.path_length(e.path);
      // Guards the division below; the negated test also catches a NaN length.
      if (!(length > 0.001f)) length = 0.001f;
      const float share = e.distance / length;
      e.is_burrowed = type.burrow->from <= share && share <= type.burrow->to;
    } else {
      e.is_burrowed = false;
    }
    if (type.shield_aura) {
      e.shield_pulse_timer += dt;
      if (e.shield_pulse_timer >= type.shield_aura->interval) {
        e.shield_pulse_timer -= type.shield_aura->interval;
        pulses_.push_back({e.position, e.id, type.shield_aura->radius, type.shield_aura->amount});
      }
    }
    if (type.tower_disable) {
      e.disable_timer += dt;
      if (e.disable_timer >= type.tower_disable->interval) {
        e.disable_timer -= type.tower_disable->interval;
        disable_strikes_.push_back({e.position, type.tower_disable->radius, type.tower_disable->duration});
      }
    }
    if (type.boss) {
      const auto& phases = type.boss->phases;
      // A loop because one heavy hit can cross several thresholds: at 20 of 100 health, phases
      // below 0.7 and 0.4 are both entered. Phases are taken in list order, and one whose
      // threshold is not met holds back those after it.
      while (e.boss_phase < phases.size() && e.health < phases[e.boss_phase].below * e.max_health) {
        const config::BossPhase& phase = phases[e.boss_phase];
        e.speed *= phase.speed_mult;
        if (phase.shield > 0.0f) {
          // The shield is a share of maximum health added to what is left: 0.1 of 200 adds 20.
          e.shield += e.max_health * phase.shield;
          e.max_shield = cfg::fmax(e.max_shield, e.shield);
        }
        if (phase.spawn) queue_children(phase.spawn->enemy_id, phase.spawn->count, e, 0.4f);
        ++e.boss_phase;
        // Sent after the increment, so the first phase is reported as 1.
        push(event::BossPhaseEntered{.enemy = e.id, .phase = e.boss_phase});
      }
    }
  }
  // Spawning waits until the loop is over because adding to enemies could invalidate the reference
  // it holds.
  for (const SpawnRequest& r : spawn_requests_) spawn_enemy(r.enemy_type, r.wave, r.path, r.distance);
}

void Sim::run_haste_auras() {
  struct Source {
    Vec2 position;
    std::uint32_t id;
    float radius;
    float radius2;
    float mult;
  };
  std::vector<Source> sources;
  for (const SimEnemy& e : enemies) {
    if (!e.alive()) continue;
    const auto& aura = config->enemies[e.enemy_type].haste_aura;
    if (aura) sources.push_back({e.position, e.id, aura->radius, aura->radius * aura->radius, aura->speed_mult});
  }
  // Reset before the early return, so haste ends as soon as no source is in reach.
  for (SimEnemy& e : enemies) e.haste_mult = 1.0f;
  if (sources.empty()) return;
  // The largest factor in reach does not depend on the order the sources are seen in.
  const TargetIndex& near = scratch_.get().enemies_by_place(enemies);
  for (const Source& s : sources) {
    near.for_each_near(s.position.x, s.position.z, s.radius, [&](const TargetEntry& t) {
      SimEnemy& e = enemies[t.index];
      // Factors do not stack: sources of 1.2 and 1.5 give 1.5.
      if (s.id != e.id && dist2(e.position, s.position) <= s.radius2) e.haste_mult = cfg::fmax(e.haste_mult, s.mult);
    });
  }
}

void Sim::run_shield_pulses() {
  if (pulses_.empty()) return;
  // Each enemy's gain from a pulse does not depend on the order enemies are seen in.
  const TargetIndex& near = scratch_.get().enemies_by_place(enemies);
  for (const Pulse& p : pulses_) {
    near.for_each_near(p.position.x, p.position.z, p.radius, [&](const TargetEntry& t) {
      SimEnemy& e = enemies[t.index];
      if (!e.alive() || e.id == p.source || !within(e.position, p.position, p.radius)) return;
      // The cap is the larger of the enemy's maximum shield and the pulse amount. A shield of 20
      // with a pulse of 30 ends at 30 if the maximum is 0, and at 50 if the maximum is 60.
      e.shield = cfg::fmin(e.shield + p.amount, cfg::fmax(e.max_shield, p.amount));
      e.max_shield = cfg::fmax(e.max_shield, e.shield);
    });
    push(event::ShieldPulse{.radius = p.radius, .position = p.position});
  }
}

// Each strike disables the nearest tower in reach that is still working. The timer set by one
// strike is seen by the next, so two strikes in one call spread over two towers when the first
// lasts longer than zero.
void Sim::run_disable_strikes() {
  for (const DisableStrike& s : disable_strikes_) {
    SimTower* best = nullptr;
    float best_d2 = 0.0f;
    for (SimTower& t : towers) {
      if (t.disabled_timer > 0.0f) continue;
      const float d2 = dist2(t.position, s.position);
      if (!(d2 <= s.radius * s.radius)) continue;
      // The strict comparison leaves a tie with the earlier tower, which keeps the result fixed by
      // tower order.
      if (!best || d2 < best_d2) {
        best = &t;
        best_d2 = d2;
      }
    }
    if (!best) continue;
    best->disabled_timer = s.duration;
    push(event::TowerDisabled{.tower = best->id, .duration = s.duration, .source = s.position});
  }
}

void Sim::run_regen_and_burn(float dt) {
  for (std::size_t i = 0; i < enemies.size(); ++i) {
    SimEnemy& e = enemies[i];
    if (!e.alive()) continue;
    // Burning suspends regeneration; the timer is read before this step is taken off it.
    if (e.regen > 0.0f && !(e.burn_timer > 0.0f)) e.health = cfg::fmin(e.health + e.regen * dt, e.max_health);
    if (e.burn_timer > 0.0f) {
      e.burn_timer -= dt;
      // Booked under the tower type that lit the burn, without an event for each step. Being magic
      // damage, it ignores armour.
      damage_enemy(i, e.burn_dps * dt, config::DamageType::Magic, false, e.burn_source, false, false);
    }
    SimEnemy& after = enemies[i];
    // Held at zero so that a timer does not run on into negative values.
    after.stun_timer = cfg::fmax(after.stun_timer - dt, 0.0f);
    after.vulnerable_timer = cfg::fmax(after.vulnerable_timer - dt, 0.0f);
  }
}

}  // namespace kr_sim::sim
