// What a cast ability does at once; its delayed and timed parts act in the step.
#include <algorithm>

#include "config_access.hpp"
#include "geometry.hpp"
#include "kr_sim/sim/rng.hpp"
#include "kr_sim/sim/sim.hpp"

namespace kr_sim::sim {

void Sim::apply_ability_effect(const config::AbilityEffect& effect, float x, float z) {
  if (const auto* m = std::get_if<config::AbilityEffect::Meteor>(&effect.value)) {
    // Nothing is hit yet: run_strikes counts the delay down and deals the damage at this point.
    strikes.push_back(PendingStrike{{x, z}, m->delay, m->damage, m->radius});
  } else if (const auto* b = std::get_if<config::AbilityEffect::Blizzard>(&effect.value)) {
    // A second cast replaces the slow and the time left; they do not add up.
    blizzard_slow = b->slow;
    blizzard_timer = b->duration;
  } else if (const auto* bar = std::get_if<config::AbilityEffect::Barricade>(&effect.value)) {
    // The barricade is moved from the cast point to the nearest point on a path, and its distance
    // along that path is kept with it.
    const grid::PathPoint at = grid.nearest_path_point(x, z);
    SimBarricade s;
    s.id = take_id();
    s.path = at.path;
    s.distance = at.distance;
    s.position = at.point;
    s.health = bar->health;
    s.max_health = bar->health;
    s.remaining = bar->duration;
    barricades.push_back(s);
    push(event::BarricadePlaced{.barricade = s.id, .position = s.position});
  } else if (const auto* rift = std::get_if<config::AbilityEffect::TimeRift>(&effect.value)) {
    for (SimEnemy& e : enemies) {
      if (e.alive() && within(e.position, {x, z}, rift->radius))
        e.stun_timer = cfg::fmax(e.stun_timer, rift->duration);
    }
  } else if (const auto* holy = std::get_if<config::AbilityEffect::HolyStrike>(&effect.value)) {
    std::vector<std::size_t> candidates;
    for (std::size_t i = 0; i < enemies.size(); ++i) {
      if (enemies[i].alive() && !enemies[i].hidden()) candidates.push_back(i);
    }
    for (std::uint32_t n = 0; n < holy->targets && !candidates.empty(); ++n) {
      const std::size_t pick = SimRng::pick(rng_state, candidates.size());
      const std::size_t index = candidates[pick];
      // Swap-and-pop removal, so one cast cannot hit the same enemy twice. With candidates 0, 3, 5
      // and pick 0, the list becomes 5, 3. The list order feeds the random pick, so changing it
      // changes which enemies are hit for the same rng_state.
      candidates[pick] = candidates.back();
      candidates.pop_back();
      push(event::HolyStrikeHit{.position = enemies[index].position});
      // Indices stay valid through the loop because a killed enemy keeps its slot until
      // run_deaths. No source is given, so the damage counts as ability damage.
      damage_enemy(index, holy->damage, config::DamageType::Magic, false, std::nullopt, false, true);
    }
  } else if (const auto* rush = std::get_if<config::AbilityEffect::GoldRush>(&effect.value)) {
    gold_rush_mult = rush->mult;
    gold_rush_timer = rush->duration;
  } else if (const auto* horn = std::get_if<config::AbilityEffect::WarHorn>(&effect.value)) {
    war_horn_mult = horn->fire_rate_mult;
    war_horn_timer = horn->duration;
  }
}

}  // namespace kr_sim::sim
