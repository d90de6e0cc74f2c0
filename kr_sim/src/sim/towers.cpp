// Tower stats for the step, reveal, targeting and firing, beams and their damage reports.
#include <algorithm>
#include <cmath>

#include "config_access.hpp"
#include "geometry.hpp"
#include "kr_sim/sim/sim.hpp"
#include "step_scratch.hpp"

namespace kr_sim::sim {
namespace {

// The tower's own specials win: the synergy list is searched only when the own list holds no T.
template <typename T>
const T* combined_first(const SimTower& t) {
  if (const T* p = cfg::first_special<T>(t.specials)) return p;
  return cfg::first_special<T>(t.synergy_specials);
}

template <typename T>
bool combined_has(const SimTower& t) {
  return combined_first<T>(t) != nullptr;
}

}  // namespace

// Works out each tower's multipliers from nothing every step, so a bonus ends with its source and
// nothing has to be undone. It also runs down the disable and embers timers, which is why tick
// calls it before run_reveal and run_targeting.
void Sim::run_tower_stats(float dt) {
  float range_factor = 1.0f;
  float shrine_damage = 1.0f;
  float shrine_range = 1.0f;
  for (const auto& m : level().modifiers) {
    if (!modifier_active(m)) continue;
    // Range modifiers multiply together, while of several active Shrines modifiers the last one in
    // the list replaces the others.
    if (const auto* r = std::get_if<config::ModifierKind::TowerRange>(&m.kind.value)) range_factor *= r->mult;
    if (const auto* s = std::get_if<config::ModifierKind::Shrines>(&m.kind.value)) {
      shrine_damage = s->damage_mult;
      shrine_range = s->range_mult;
    }
  }
  const float horn = war_horn_timer > 0.0f ? war_horn_mult : 1.0f;

  struct Support {
    Vec2 position;
    std::uint32_t id;
    float radius;
    float damage;
    float range;
    float fire_rate;
  };
  // Collected before the loop below lowers any timer, so a support tower whose disabling runs out
  // in this step helps from the next step on. The radius uses the base range and the level's
  // factor, not range_mult, so supports do not widen each other and tower order does not matter.
  std::vector<Support> supports;
  for (const SimTower& t : towers) {
    const auto* aura = std::get_if<config::AttackKind::Support>(&t.attack.value);
    if (aura && t.disabled_timer <= 0.0f) {
      supports.push_back({t.position, t.id, t.range * range_factor, aura->damage_mult, aura->range_mult,
                          aura->fire_rate_mult});
    }
  }
  for (SimTower& t : towers) {
    t.disabled_timer = cfg::fmax(t.disabled_timer - dt, 0.0f);
    t.embers_timer = cfg::fmax(t.embers_timer - dt, 0.0f);
    float bd = 1.0f;
    float br = 1.0f;
    float bf = 1.0f;
    for (const Support& s : supports) {
      // A tower never supports itself. The negated comparison also skips a NaN distance. Of the
      // auras in reach the best value counts for each stat separately: damage factors 1.2 and 1.3
      // give 1.3, not 1.56, and a factor below 1 changes nothing because the start is 1.
      if (s.id == t.id || !(dist2(s.position, t.position) <= s.radius * s.radius)) continue;
      bf = cfg::fmax(bf, s.fire_rate);
      bd = cfg::fmax(bd, s.damage);
      br = cfg::fmax(br, s.range);
    }
    // Shrine factors multiply on top of the best aura: 1.3 from an aura and 1.5 from a shrine make
    // 1.95.
    if (grid.shrine_cells.contains(t.cell)) {
      bd *= shrine_damage;
      br *= shrine_range;
    }
    t.damage_mult = t.synergy_damage_mult * bd;
    t.range_mult = br * t.synergy_range_mult * range_factor;
    t.fire_rate_mult = bf * t.synergy_fire_rate_mult * horn;
    // The timer was lowered above, so the step in which it reaches zero already goes without the
    // embers factor.
    if (t.embers_timer > 0.0f) t.fire_rate_mult *= t.embers_mult;
  }
}

// Sets the flag anew for each enemy, so it drops as soon as no working revealer covers the enemy.
// In tick it follows run_movement and run_tower_stats, so positions and disable timers are this
// step's.
void Sim::run_reveal() {
  struct Revealer {
    Vec2 position;
    float range;
  };
  std::vector<Revealer> revealers;
  for (const SimTower& t : towers) {
    if (t.disabled_timer <= 0.0f && combined_has<config::Special::Reveal>(t)) {
      revealers.push_back({t.position, t.effective_range()});
    }
  }
  for (SimEnemy& e : enemies) {
    e.is_revealed = std::any_of(revealers.begin(), revealers.end(), [&](const Revealer& r) {
      return dist2(e.position, r.position) <= r.range * r.range;
    });
  }
}

// First every tower chooses a target and queues its shot or beam hits, then the queues are carried
// out. Without the queues, damage from an early tower would change what a later one sees. The
// queued hits hold list indexes, so enemies and towers must keep their order until the hits are
// applied.
void Sim::run_targeting(float dt) {
  launches_.clear();
  beam_hits_.clear();
  StepScratch& scratch = scratch_.get();
  std::vector<std::size_t>& candidates = scratch.candidates;
  // Enemies have moved: built afresh, so health, distance and hiding are this step's.
  scratch.near.build(enemies, IndexedEnemies::all);
  const TargetIndex& targets = scratch.near;

  for (std::size_t ti = 0; ti < towers.size(); ++ti) {
    SimTower& t = towers[ti];
    // Runs down even while the tower is disabled or has no target, so a long pause leaves it ready
    // to fire at once.
    t.cooldown = cfg::fmax(t.cooldown - dt, 0.0f);
    const auto* beam = std::get_if<config::AttackKind::Beam>(&t.attack.value);
    // beam_time is not reset here; emptying beam_targets is enough, because the beam branch
    // restarts the time when it finds no previous main target.
    if (t.disabled_timer > 0.0f || std::holds_alternative<config::AttackKind::Support>(t.attack.value)) {
      t.target.reset();
      t.beam_targets.clear();
      continue;
    }
    const bool air = t.hits_air();
    const float range = t.effective_range();
    const float range2 = range * range;
    candidates.clear();
    // Ties go by list index, so the bucket order of the index does not matter.
    std::optional<std::size_t> chosen;
    float best_key = 0.0f;
    targets.for_each_near(t.position.x, t.position.z, range, [&](const TargetEntry& e) {
      // The index holds all enemies, so the unfit ones must be dropped here.
      if (!e.targetable || (e.flying && !air)) return;
      const float dx = e.x - t.position.x;
      const float dz = e.z - t.position.z;
      const float d2 = dx * dx + dz * dz;
      // Written as a negation so that a NaN distance, possible for the entries every query sees,
      // is rejected too.
      if (!(d2 <= range2)) return;
      if (beam) candidates.push_back(e.index);
      const std::size_t i = e.index;
      // First and Strongest give a tie to the higher index, Closest to the lower one. With equal
      // keys at indexes 3 and 7, the first two choose 7 and Closest chooses 3, whichever bucket
      // comes first.
      switch (t.target_mode) {
        case TargetMode::First:
          if (!chosen || e.distance > best_key || (e.distance == best_key && i > *chosen)) {
            chosen = i;
            best_key = e.distance;
          }
          break;
        case TargetMode::Closest:
          if (!chosen || d2 < best_key || (d2 == best_key && i < *chosen)) {
            chosen = i;
            best_key = d2;
          }
          break;
        case TargetMode::Strongest:
          if (!chosen || e.health > best_key || (e.health == best_key && i > *chosen)) {
            chosen = i;
            best_key = e.health;
          }
          break;
      }
    });
    if (!chosen) {
      t.target.reset();
      if (beam) {
        t.beam_targets.clear();
        t.beam_ramp = 1.0f;
        t.beam_time = 0.0f;
      }
      continue;
    }
    const SimEnemy& target = enemies[*chosen];
    t.target = target.id;

    if (beam) {
      // beam_targets still holds last step's list with the main target in front. Only a change of
      // that main target restarts the ramp; a change among the split targets does not.
      if (t.beam_targets.empty() || t.beam_targets.front() != target.id) t.beam_time = 0.0f;
      t.beam_time += dt;
      // With ramp 0.5 and max_mult 3, the factor is 2 after two seconds, reaches 3 after four and
      // stays there.
      t.beam_ramp = cfg::fmin(beam->max_mult, 1.0f + t.beam_time * beam->ramp);
      std::uint64_t extra = 0;
      // Split specials from both lists add up: 2 of its own and 1 from a synergy make three extra
      // targets.
      for (const auto* list : {&t.specials, &t.synergy_specials}) {
        for (const auto& s : *list) {
          if (const auto* split = std::get_if<config::Special::Split>(&s.value)) extra += split->targets;
        }
      }
      // A beam has no separate shots, so the fire rate scales its damage instead, and dt turns
      // damage per second into this step's share: 40 with all factors at 1 and dt 0.05 gives 2.
      // Each split target takes the full amount, not a part of it.
      const float amount = t.damage * t.damage_mult * t.fire_rate_mult * t.beam_ramp * dt;
      t.beam_targets.clear();
      t.beam_targets.push_back(target.id);
      beam_hits_.push_back({*chosen, amount, ti});
      if (extra > 0) {
        std::sort(candidates.begin(), candidates.end());  // back to list order
        // The main target is already queued and must not be hit twice.
        std::erase(candidates, *chosen);
        // Nearest to the main target, not to the tower, though candidates all lie in the tower's
        // range. The stable sort leaves equal distances in list order.
        std::stable_sort(candidates.begin(), candidates.end(), [&](std::size_t a, std::size_t b) {
          return dist2(enemies[a].position, target.position) < dist2(enemies[b].position, target.position);
        });
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(extra, candidates.size()));
        for (std::size_t k = 0; k < n; ++k) {
          t.beam_targets.push_back(enemies[candidates[k]].id);
          beam_hits_.push_back({candidates[k], amount, ti});
        }
      }
      continue;
    }

    if (t.cooldown <= 0.0f) {
      // The floor of 0.01 prevents a division by zero and caps the wait at 100 seconds. The
      // cooldown is set, not added to, so shots fall on whole steps: a rate of 3 with dt 0.1 waits
      // 0.333 and fires every fourth step.
      t.cooldown = 1.0f / cfg::fmax(t.fire_rate * t.fire_rate_mult, 0.01f);
      SimProjectile p;
      p.tower = t.id;
      p.tower_type = t.tower_type;
      p.target = target.id;
      p.target_position = target.position;
      p.position = t.position;
      p.origin = t.position;
      p.damage = t.damage * t.damage_mult;
      p.speed = t.projectile_speed;
      p.splash = t.splash;
      p.slow_factor = t.slow_factor;
      // Own specials come before synergy ones, the same precedence combined_first gives.
      p.specials = t.specials;
      p.specials.insert(p.specials.end(), t.synergy_specials.begin(), t.synergy_specials.end());
      p.hits_air = air;
      p.damage_type = t.damage_type;
      p.target_flying = target.is_flying;
      launches_.push_back(std::move(p));
    }
  }

  // Launch.
  for (SimProjectile& p : launches_) {
    // Ids are handed out in tower order, after all choices are made.
    p.id = take_id();
    push(event::ProjectileLaunched{.tower = p.tower, .projectile = p.id});
    projectiles.push_back(std::move(p));
  }
  // Beam damage.
  for (const BeamHit& hit : beam_hits_) {
    const SimTower& t = towers[hit.tower];
    damage_enemy(hit.enemy, hit.amount, t.damage_type, combined_has<config::Special::ArmorPierce>(t),
                 t.tower_type, false, false);
    // The mark is set whether or not this hit was fatal, and a later beam with its own DeathBlast
    // replaces it.
    if (const auto* blast = combined_first<config::Special::DeathBlast>(t)) {
      enemies[hit.enemy].death_blast_mark =
          DeathBlastMark{blast->radius, blast->damage_fraction, t.tower_type};
    }
  }
  // Beam reports.
  for (SimTower& t : towers) {
    if (t.beam_targets.empty()) continue;
    // The damage itself was dealt step by step above; this only groups the events into one per
    // target each half second. The amount is computed from the present factors, not summed from
    // the hits.
    t.beam_report_timer += dt;
    if (t.beam_report_timer >= 0.5f) {
      // Subtracting keeps the remainder, so the pace does not drift: with dt 0.2 the timer reaches
      // 0.6, reports and goes on from 0.1.
      t.beam_report_timer -= 0.5f;
      const float amount = t.damage * t.damage_mult * t.fire_rate_mult * t.beam_ramp * 0.5f;
      for (std::uint32_t id : t.beam_targets) {
        push(event::EnemyDamaged{.area = false, .enemy = id, .amount = amount, .source = t.tower_type});
      }
    }
  }
}

}  // namespace kr_sim::sim
