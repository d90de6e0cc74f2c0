// Projectiles home on their targets and hit on arrival (splash, single target, chains, pools);
// ground pools count down and hurt.
#include <algorithm>
#include <cmath>

#include "config_access.hpp"
#include "geometry.hpp"
#include "kr_sim/sim/rng.hpp"
#include "kr_sim/sim/sim.hpp"
#include "step_scratch.hpp"

namespace kr_sim::sim {

// Chain jumps of one projectile phase: positions and hiding do not change between targeting and
// the end of the pools, so targeting's index serves every jump; only health must be read afresh.
struct Sim::ChainSearch {
  // Null until the first chain of the phase, so a phase without chains asks for no index.
  // projectile_arrives sets all three pointers together.
  const TargetIndex* targets = nullptr;
  std::vector<std::uint8_t>* struck = nullptr;  // by enemy index; cleared after each chain
  std::vector<std::size_t>* chain = nullptr;
};

// At max_pools the pool at the front of the list, the oldest, makes room. The duration is stored
// twice: one copy counts down as remaining, the other keeps the full length for the contagion
// mark.
void Sim::add_pool(Vec2 position, std::size_t tower_type, float radius, float duration, float dps,
                   std::optional<PoolShred> shred, bool contagious) {
  if (pools.size() >= max_pools) pools.erase(pools.begin());
  GroundPool pool{take_id(), position, tower_type, radius, duration, duration, dps, shred, contagious};
  push(event::PoolCreated{.pool = pool.id,
                          .radius = radius,
                          .duration = duration,
                          .position = position,
                          .tower_type = tower_type});
  pools.push_back(pool);
}

// Compacts the list in place: w is the next slot to keep, so projectiles still in flight slide
// down in order and the resize drops the rest. Keeping the order matters because lookup by id is a
// binary search.
void Sim::run_projectiles(float dt) {
  ChainSearch chains;
  std::size_t w = 0;
  for (std::size_t i = 0; i < projectiles.size(); ++i) {
    SimProjectile& p = projectiles[i];
    bool target_alive = false;
    // The aim follows a living target. Once the target is dead or gone, the projectile flies on to
    // the last place stored.
    if (const auto idx = enemy_index(p.target); idx && enemies[*idx].alive()) {
      p.target_position = enemies[*idx].position;
      target_alive = true;
    }
    const float d = std::sqrt(dist2(p.position, p.target_position));
    const float step = p.speed * dt;
    // A projectile that cannot move forward would fly for ever: it arrives at once instead.
    if (step < d && p.speed > 0.0f) {
      const float dx = (p.target_position.x - p.position.x) / d;
      const float dz = (p.target_position.z - p.position.z) / d;
      p.position = {p.position.x + dx * step, p.position.z + dz * step};
      if (w != i) projectiles[w] = std::move(p);
      ++w;
      continue;
    }
    SimProjectile arrived = std::move(p);
    // Snapping to the aim point puts the splash centre and any pool there, not where the last step
    // began.
    arrived.position = arrived.target_position;
    projectile_arrives(arrived, target_alive, chains);
  }
  projectiles.resize(w);
}

// Announces the hit, lays the pool, then takes either the splash or the single-target branch. The
// pool therefore appears even when the target is dead or evades, and splash needs no living
// target.
void Sim::projectile_arrives(SimProjectile& p, bool target_alive, ChainSearch& chains) {
  push(event::ProjectileHit{
      .projectile = p.id, .splash = p.splash, .position = p.position, .tower_type = p.tower_type});
  const std::span<const config::Special> specials = p.specials;
  const bool pierce = cfg::has_special<config::Special::ArmorPierce>(specials);
  float air = 1.0f;
  float vs_slowed = 1.0f;
  for (const auto& s : specials) {
    // Of several bonuses of one sort only the largest counts, and starting from 1 means a
    // multiplier below 1 changes nothing. The tower's own air_damage_mult is multiplied on top and
    // may lower the result.
    if (const auto* b = std::get_if<config::Special::BonusVsAir>(&s.value))
      air = cfg::fmax(air, b->multiplier);
    if (const auto* v = std::get_if<config::Special::VsSlowed>(&s.value))
      vs_slowed = cfg::fmax(vs_slowed, v->multiplier);
  }
  const auto& tower_cfg = config->towers;
  if (p.tower_type < tower_cfg.size()) air *= tower_cfg[p.tower_type].air_damage_mult.value_or(1.0f);

  if (const auto* pool = cfg::first_special<config::Special::Pool>(specials)) {
    std::optional<PoolShred> shred;
    if (const auto* s = cfg::first_special<config::Special::ArmorShred>(specials))
      shred = PoolShred{s->amount, s->duration};
    // The pool's dps is a share of the projectile's damage: a dps_fraction of 0.2 with damage 50
    // gives 10.
    add_pool(p.position, p.tower_type, pool->radius, pool->duration, pool->dps_fraction * p.damage, shred,
             cfg::has_special<config::Special::Contagion>(specials));
  }

  if (p.splash > 0.0f) {
    for (std::size_t i = 0; i < enemies.size(); ++i) {
      const SimEnemy& e = enemies[i];
      if (!e.alive() || e.hidden() || (e.is_flying && !p.hits_air)) continue;
      const float d2 = dist2(e.position, p.position);
      if (!(d2 <= p.splash * p.splash)) continue;
      const float d = std::sqrt(d2);
      // Damage falls linearly with distance, down to 30 percent. With splash 4, an enemy at
      // distance 1 takes 75 percent, and one at 3.6 takes 30, because the loss of 0.9 is capped at
      // 0.7.
      const float value = (e.slowed() ? vs_slowed : 1.0f) * p.damage * (e.is_flying ? air : 1.0f) *
                          (1.0f - cfg::fmin(cfg::fmax(d / p.splash, 0.0f), 0.7f));
      damage_enemy(i, value, p.damage_type, pierce, p.tower_type, true, true);
      apply_hit_specials(i, p, value);
    }
    // Splash hits never reach the evasion roll or the chain below.
    return;
  }

  if (!target_alive) return;
  // target_alive means run_projectiles has just found this id, so the lookup is dereferenced
  // without a test.
  const std::size_t ti = *enemy_index(p.target);
  if (p.target_flying && !p.hits_air) return;
  // A number is drawn only for targets that can evade, so other hits leave rng_state alone; an
  // extra draw here would shift all later rolls. An evasion of 0.25 evades rolls below 0.25, and
  // an evasion of 1 always evades, as rolls stay below 1.
  if (enemies[ti].evasion > 0.0f) {
    const float r = SimRng::next(rng_state);
    if (enemies[ti].evasion > r) {
      push(event::AttackEvaded{.enemy = p.target});
      return;
    }
  }
  auto hit_amount = [&](const SimEnemy& e, float base) {
    return (e.slowed() ? vs_slowed : 1.0f) * (e.is_flying ? air * base : base);
  };
  const float amount = hit_amount(enemies[ti], p.damage);
  damage_enemy(ti, amount, p.damage_type, pierce, p.tower_type, false, true);
  apply_hit_specials(ti, p, amount);

  const auto* chain = cfg::first_special<config::Special::Chain>(specials);
  if (!chain) return;
  // Set up by the first chain and shared by the later ones of this phase. The flags are sized to
  // the enemy list, so its indices must not shift until the phase ends.
  if (!chains.targets) {
    StepScratch& scratch = scratch_.get();
    chains.targets = &scratch.enemies_by_place(enemies);
    chains.struck = &scratch.struck;
    chains.chain = &scratch.chain;
    chains.struck->assign(enemies.size(), 0);
  }
  std::vector<std::uint8_t>& struck_by_index = *chains.struck;
  std::vector<std::size_t>& struck = *chains.chain;
  // The first target counts as struck, so no jump returns to it.
  struck.assign(1, ti);
  struck_by_index[ti] = 1;
  Vec2 origin = enemies[ti].position;
  float base = p.damage;
  const float range2 = chain->range * chain->range;
  for (std::uint32_t jump = 0; jump < chain->jumps; ++jump) {
    // The nearest in range; of equal distances the earlier in the list.
    std::optional<std::size_t> next;
    float best = 0.0f;
    chains.targets->for_each_near(origin.x, origin.z, chain->range, [&](const TargetEntry& t) {
      const std::size_t i = t.index;
      const SimEnemy& e = enemies[i];
      if (!t.targetable || struck_by_index[i] || !e.alive() || (e.is_flying && !p.hits_air)) return;
      const float d2 = dist2(e.position, origin);
      if (!(d2 <= range2)) return;
      // The index breaks ties, so the choice does not depend on the order in which the search
      // visits enemies.
      if (!next || d2 < best || (d2 == best && i < *next)) {
        next = i;
        best = d2;
      }
    });
    if (!next) break;
    const Vec2 to = enemies[*next].position;
    push(event::ChainJump{.from = origin, .to = to, .tower_type = p.tower_type});
    struck_by_index[*next] = 1;
    struck.push_back(*next);
    // Falloff compounds from the projectile's damage: 100 with a falloff of 0.5 gives 50, then 25,
    // before the slowed and air factors of each enemy.
    base *= chain->falloff;
    const float jump_amount = hit_amount(enemies[*next], base);
    damage_enemy(*next, jump_amount, p.damage_type, pierce, p.tower_type, false, true);
    apply_hit_specials(*next, p, jump_amount);
    origin = to;
  }
  // Clears just the flags this chain set, which leaves them all clear for the next chain without a
  // sweep of the whole list.
  for (const std::size_t i : struck) struck_by_index[i] = 0;
}

// Gathers the hits of all pools first and deals them afterwards, so each pool picks its enemies
// before any pool damage of this step lands.
void Sim::run_pools(float dt) {
  if (pools.empty()) return;
  struct PoolHit {
    std::size_t enemy;
    float amount;
    std::size_t tower_type;
    std::optional<PoolShred> shred;
    std::optional<ContagionMark> mark;
  };
  std::vector<PoolHit> hits;
  StepScratch& scratch = scratch_.get();
  const TargetIndex& near = scratch.enemies_by_place(enemies);
  std::vector<std::size_t>& found = scratch.found;
  for (GroundPool& pool : pools) {
    // Time is taken off before the hits are gathered, but expired pools are erased after. A pool
    // with 0.05 left therefore still deals damage for a whole dt of 0.1.
    pool.remaining -= dt;
    std::optional<ContagionMark> mark;
    if (pool.contagious) {
      // The mark is a reduced pool with the same dps: radius 4 and duration 5 become 3 and 3.
      mark = ContagionMark{pool.radius * 0.75f, pool.dps, pool.duration * 0.6f, pool.tower_type};
    }
    found.clear();
    near.for_each_near(pool.position.x, pool.position.z, pool.radius, [&](const TargetEntry& t) {
      const SimEnemy& e = enemies[t.index];
      if (!t.targetable || !e.alive() || e.is_flying) return;
      if (dist2(e.position, pool.position) <= pool.radius * pool.radius) found.push_back(t.index);
    });
    // Hits land in list order, as the totals they add up to depend on it.
    std::sort(found.begin(), found.end());
    for (const std::size_t i : found) hits.push_back({i, pool.dps * dt, pool.tower_type, pool.shred, mark});
  }
  std::erase_if(pools, [](const GroundPool& g) { return g.remaining <= 0.0f; });
  for (const PoolHit& h : hits) {
    damage_enemy(h.enemy, h.amount, config::DamageType::Magic, false, h.tower_type, true, false);
    SimEnemy& e = enemies[h.enemy];
    // Hits are in pool order, so with several contagious pools the last one's mark stays.
    if (h.mark) e.contagion_mark = h.mark;
    if (h.shred) {
      // Amount and timer are raised separately: shreds of 2 for 5 and 4 for 1 end as 4 for 5.
      e.shred_amount = cfg::fmax(e.shred_amount, h.shred->amount);
      e.shred_timer = cfg::fmax(e.shred_timer, h.shred->duration);
    }
  }
}

}  // namespace kr_sim::sim
