/*
 * Works out the prices and upgrade flags of a simulation tower and copies them, with its combat
 * values, into the view component. copy_from_sim calls tower_offer on each copy, so the offer
 * follows the tower's level, branch and invested money.
 */
#include "towers/tower.hpp"

#include "kr_sim/num.hpp"

namespace kestrune::towers {

TowerOffer tower_offer(const kr_sim::sim::SimTower& tower, const kr_sim::config::GameConfig& config) {
  const std::uint32_t level = tower.level, cap = tower.max_level;
  const std::size_t ranks = config.ranks.size();
  // level >= 3 is tested first because the subtraction is unsigned and would wrap for levels 1 and
  // 2.
  const bool ranked = level >= 3 && level - 3 < ranks;
  const auto base = static_cast<float>(tower.base_cost);
  TowerOffer offer;
  // A base cost of 100 gives 80 at level 1; at level 3 it is multiplied by ranks[0].
  offer.upgrade_cost = ranked ? kr_sim::f32_to_i32(base * config.ranks[level - 3].cost_mult)
                              : kr_sim::f32_to_i32(static_cast<float>(level) * (base * 0.8f));
  offer.sell_value =
      kr_sim::f32_to_i32(config.player.sell_refund_ratio * static_cast<float>(tower.invested));
  offer.can_upgrade = level < cap && (level == 1 || (tower.branch.has_value() && ranked));
  offer.needs_specialisation = level < cap && level == 2 && !tower.branch;
  // With 2 ranks the last level is 5: a tower at level 4 with cap 4 is map-capped, one at level 5
  // is not.
  offer.map_capped = level >= cap && level < ranks + 3;
  return offer;
}

void copy_from_sim(Tower& view, const kr_sim::sim::SimTower& tower, const kr_sim::config::GameConfig& config) {
  if (view.level != tower.level) view.level = tower.level;
  view.range = tower.range;
  view.fire_rate = tower.fire_rate;
  view.damage = tower.damage;
  view.splash = tower.splash;
  view.slow = tower.slow_factor;
  view.attack = tower.attack;
  view.target_mode = tower.target_mode;
  const TowerOffer offer = tower_offer(tower, config);
  view.upgrade_cost = offer.upgrade_cost;
  view.sell_value = offer.sell_value;
  view.can_upgrade = offer.can_upgrade;
  view.needs_specialisation = offer.needs_specialisation;
  view.map_capped = offer.map_capped;
  if (view.branch != tower.branch) view.branch = tower.branch;
}

}  // namespace kestrune::towers
