// The one damage rule (visibility, vulnerability, armour with its floor, resistance, shield
// first, statistics) and what a hit leaves on an enemy besides damage.
#include <algorithm>
#include <cmath>

#include "config_access.hpp"
#include "kr_sim/sim/sim.hpp"

namespace kr_sim::sim {
namespace {

// Shield first, then health; returns the part counted in the statistics.
float take(SimEnemy& e, float h) {
  // A NaN would otherwise stick in health and shield for good.
  if (std::isnan(h)) h = 0.0f;
  const float s = std::min(h, e.shield);
  e.shield -= s;
  const float r = h - s;
  const float before = e.health;
  e.health -= r;
  // Damage beyond the remaining health is not counted. With health 30 and shield 10, a hit of 50
  // takes 10 from the shield and 40 from health, leaving -10, and returns 30 + 10 = 40.
  return std::min(r, before) + s;
}

}  // namespace

// Works through the factors in a fixed order: ground factor, vulnerability, armour, resistance,
// then shield and health. The enemy is never removed here; run_deaths collects it later. source is
// a tower type index, and an empty one books the damage under abilities.
void Sim::damage_enemy(std::size_t index, float amount, config::DamageType type, bool armor_pierce,
                       std::optional<std::size_t> source, bool area, bool emit) {
  SimEnemy& e = enemies[index];
  float x = amount;
  if (source && !e.is_flying && *source < config->towers.size()) {
    if (const auto& g = config->towers[*source].ground_damage_mult) x = amount * *g;
  }
  // Written as a negation so that a NaN amount is turned away along with zero and negative ones.
  if (!(amount > 0.0f) || !e.alive()) return;
  const bool physical = type == config::DamageType::Physical;
  // Burrowing stops all damage, being ethereal only physical damage, and being revealed lifts
  // both.
  if ((e.is_burrowed || (physical && e.is_ethereal)) && !e.is_revealed) return;
  if (e.vulnerable_timer > 0.0f) x *= e.vulnerable_mult;
  if (physical && !armor_pierce) {
    const float a = cfg::fmax(e.armor - e.shred_amount, 0.0f);
    // A fifth of the damage always gets through armour: 20 against armour 5 gives 15, but against
    // armour 18 it gives 4 instead of 2.
    if (a > 0.0f) x = cfg::fmax(x - a, 0.2f * x);
  }
  const float h = (1.0f - (physical ? e.physical_resist : e.magic_resist)) * x;
  const float counted = take(e, h);
  if (source) {
    if (*source < stats.tower_damage.size()) stats.tower_damage[*source] += counted;
  } else {
    stats.ability_damage += counted;
  }
  // The event carries the full hit after resistance, which can exceed the counted damage when the
  // hit overkills.
  if (emit) push(event::EnemyDamaged{.area = area, .enemy = e.id, .amount = h, .source = source});
}

// Rule for meteors and death blasts: armour is ignored, magic resistance applies and no ground
// factor is used, so a caller that wants one must apply it first.
void Sim::damage_area(std::size_t index, float amount, std::optional<std::size_t> source) {
  SimEnemy& e = enemies[index];
  if (!e.alive() || e.hidden()) return;
  float x = amount;
  if (e.vulnerable_timer > 0.0f) x *= e.vulnerable_mult;
  const float h = (1.0f - e.magic_resist) * x;
  const float counted = take(e, h);
  if (source) {
    if (*source < stats.tower_damage.size()) stats.tower_damage[*source] += counted;
  } else {
    stats.ability_damage += counted;
  }
  push(event::EnemyDamaged{.area = true, .enemy = e.id, .amount = h, .source = source});
}

// Repeated effects merge by keeping the stronger value. Slow, burn and vulnerability timers
// restart, while stun and shred keep the longer time.
void Sim::apply_hit_specials(std::size_t index, const SimProjectile& projectile, float amount) {
  SimEnemy& e = enemies[index];
  const auto& immune = config->enemies[e.enemy_type].immune;
  auto is_immune = [&](config::StatusKind k) {
    return std::find(immune.begin(), immune.end(), k) != immune.end();
  };
  if (!e.alive()) return;
  if (projectile.slow_factor > 0.0f && !is_immune(config::StatusKind::Slow)) {
    e.slow_amount = cfg::fmax(e.slow_amount, projectile.slow_factor);
    e.slow_timer = 3.0f;
  }
  for (const auto& s : projectile.specials) {
    if (const auto* burn = std::get_if<config::Special::Burn>(&s.value)) {
      if (is_immune(config::StatusKind::Burn)) continue;
      // A fraction of 0.2 on a hit of 50 burns for 10 per second. A weaker burn later keeps that
      // rate but restarts the time and takes over the source.
      e.burn_dps = cfg::fmax(e.burn_dps, burn->dps_fraction * amount);
      e.burn_timer = burn->duration;
      e.burn_source = projectile.tower_type;
    } else if (const auto* stun = std::get_if<config::Special::Stun>(&s.value)) {
      if (!is_immune(config::StatusKind::Stun)) e.stun_timer = cfg::fmax(e.stun_timer, stun->duration);
    } else if (const auto* vul = std::get_if<config::Special::Vulnerable>(&s.value)) {
      e.vulnerable_mult = cfg::fmax(e.vulnerable_mult, vul->multiplier);
      e.vulnerable_timer = vul->duration;
    } else if (const auto* shred = std::get_if<config::Special::ArmorShred>(&s.value)) {
      e.shred_amount = cfg::fmax(e.shred_amount, shred->amount);
      e.shred_timer = cfg::fmax(e.shred_timer, shred->duration);
    } else if (const auto* blast = std::get_if<config::Special::DeathBlast>(&s.value)) {
      // The latest mark replaces an earlier one; it is read in run_deaths.
      e.death_blast_mark = DeathBlastMark{blast->radius, blast->damage_fraction, projectile.tower_type};
    }
  }
}

}  // namespace kr_sim::sim
