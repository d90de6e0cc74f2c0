// The player's seven commands: every refusal is decided before anything changes.
#include <algorithm>
#include <cmath>

#include "config_access.hpp"
#include "kr_sim/num.hpp"
#include "kr_sim/sim/sim.hpp"

namespace kr_sim::sim {
namespace {

// Costs and refunds: the f32 product truncated toward zero, saturated, NaN as 0.
std::int32_t truncate_gold(float v) { return f32_to_i32(v); }

// Visitor with one overload for each command. It works directly on the Sim, so a change made
// before a failed check would remain.
class Apply {
 public:
  explicit Apply(Sim& sim) : sim_(sim) {}

  CommandResult operator()(const command::PlaceTower& c) {
    const auto& towers = sim_.config->towers;
    if (c.tower_type >= towers.size()) return fail(CommandError::NotFound);
    const config::TowerConfig& type = towers[c.tower_type];
    if (sim_.level_index < type.unlock_level) return fail(CommandError::Locked);
    if (!sim_.grid.can_build(c.cell)) return fail(CommandError::CannotBuild);
    if (sim_.gold < type.cost) return fail(CommandError::NotEnoughGold);
    // The gold check above guarantees the cost is covered. spend does not touch the tower's
    // invested sum, which is set by hand below.
    spend(c.tower_type, type.cost);
    sim_.grid.occupied.insert(c.cell);

    SimTower t;
    t.id = sim_.next_id++;
    t.tower_type = c.tower_type;
    t.cell = c.cell;
    t.position = sim_.grid.cell_center(c.cell);
    t.level = 1;
    // Fixed when the tower is placed; UpgradeTower and ChooseBranch both test against this copy.
    t.max_level = sim_.config->max_tower_level(sim_.level_index);
    t.specials = type.specials;
    t.attack = type.attack;
    t.damage = type.damage;
    t.range = type.range;
    t.fire_rate = type.fire_rate;
    t.splash = type.splash_radius;
    t.slow_factor = type.slow_factor;
    t.projectile_speed = type.projectile_speed;
    t.can_target_flying = type.can_target_flying.value_or(false);
    t.damage_type = type.damage_type;
    t.base_cost = type.cost;
    t.invested = type.cost;
    // Read before the move below, after which t must not be relied on.
    const std::uint32_t id = t.id;
    sim_.towers.push_back(std::move(t));
    // Must follow push_back so that the new tower takes part.
    sim_.refresh_synergies();
    return CommandResult::ok(id);
  }

  // Handles level 1 to 2 with fixed factors and level 3 upwards with the configured ranks. The
  // step from 2 to 3 is refused here, as it belongs to ChooseBranch.
  CommandResult operator()(const command::UpgradeTower& c) {
    SimTower* t = find(c.tower);
    if (!t) return fail(CommandError::NotFound);
    if (t->level >= t->max_level) return fail(CommandError::CannotUpgrade);
    std::int32_t cost = 0;
    if (t->level == 1) {
      // A base cost of 72 gives 57.6, so 57 gold is charged.
      cost = truncate_gold(static_cast<float>(t->base_cost) * 0.8f);
      if (sim_.gold < cost) return fail(CommandError::NotEnoughGold);
      t->damage *= 1.35f;
      t->range *= 1.15f;
    } else {
      const auto& ranks = sim_.config->ranks;
      // Level 3 uses ranks[0], level 4 uses ranks[1]. Testing level < 3 first keeps the
      // subtraction from going below zero.
      if (!t->branch || t->level < 3 || t->level - 3 >= ranks.size())
        return fail(CommandError::CannotUpgrade);
      const config::RankConfig& rank = ranks[t->level - 3];
      cost = truncate_gold(static_cast<float>(t->base_cost) * rank.cost_mult);
      if (sim_.gold < cost) return fail(CommandError::NotEnoughGold);
      t->damage *= rank.damage_mult;
      t->fire_rate *= rank.fire_rate_mult;
      t->range *= rank.range_mult;
      if (auto* aura = std::get_if<config::AttackKind::Support>(&t->attack.value)) {
        // Scales the bonus above 1 and not the whole factor: an aura of 1.2 with a rank factor of
        // 1.5 becomes 0.2 * 1.5 + 1 = 1.3. The rank's damage factor drives all three aura bonuses.
        aura->damage_mult = (aura->damage_mult - 1.0f) * rank.damage_mult + 1.0f;
        aura->range_mult = (aura->range_mult - 1.0f) * rank.damage_mult + 1.0f;
        aura->fire_rate_mult = (aura->fire_rate_mult - 1.0f) * rank.damage_mult + 1.0f;
      }
    }
    t->level += 1;
    invest(*t, cost);
    return CommandResult::ok(t->id);
  }

  CommandResult operator()(const command::ChooseBranch& c) {
    SimTower* t = find(c.tower);
    if (!t) return fail(CommandError::NotFound);
    // A branch can be taken once, at level 2, and only if the tower's cap lets it reach level 3.
    if (t->level != 2 || t->max_level < 3 || t->branch) return fail(CommandError::CannotUpgrade);
    const auto& branches = sim_.config->towers[t->tower_type].branches;
    if (c.branch >= branches.size()) return fail(CommandError::NotFound);
    const config::BranchConfig& b = branches[c.branch];
    if (sim_.gold < b.cost) return fail(CommandError::NotEnoughGold);
    t->level = 3;
    t->branch = c.branch;
    // Multiplies the current values, so the level 2 increase in damage and range is kept.
    t->damage *= b.damage_mult;
    t->fire_rate *= b.fire_rate_mult;
    t->range *= b.range_mult;
    // An optional field the branch leaves out keeps the tower's present value.
    if (b.splash_radius) t->splash = *b.splash_radius;
    if (b.slow_factor) t->slow_factor = *b.slow_factor;
    if (b.attack) t->attack = *b.attack;
    // Appended after the tower type's own specials, so first_special finds the type's entry before
    // one of the same kind from the branch.
    t->specials.insert(t->specials.end(), b.specials.begin(), b.specials.end());
    invest(*t, b.cost);
    return CommandResult::ok(t->id);
  }

  CommandResult operator()(const command::SellTower& c) {
    const SimTower* found = sim_.tower(c.tower);
    if (!found) return fail(CommandError::NotFound);
    // The pointer leads into the towers vector, so its offset from data() is the index to erase.
    const auto at = sim_.towers.begin() + (found - sim_.towers.data());
    // Taken out before erase, which shifts the later towers down and would leave found pointing at
    // another one. The refund, statistics and cell below still need its values.
    const SimTower t = std::move(*at);
    sim_.towers.erase(at);
    const std::int32_t refund =
        truncate_gold(static_cast<float>(t.invested) * sim_.config->player.sell_refund_ratio);
    sim_.gold = saturating_add(sim_.gold, refund);
    auto& spent = sim_.stats.tower_spending[t.tower_type];
    // The statistic is net spending per tower type, so the refund is taken off.
    spent = saturating_sub(spent, refund);
    // Frees the cell taken by PlaceTower; synergies are then worked out without the sold tower.
    sim_.grid.occupied.erase(t.cell);
    sim_.refresh_synergies();
    return CommandResult::ok();
  }

  CommandResult operator()(const command::SetTargetMode& c) {
    SimTower* t = find(c.tower);
    if (!t) return fail(CommandError::NotFound);
    t->target_mode = c.mode;
    return CommandResult::ok(t->id);
  }

  CommandResult operator()(const command::CallNextWave&) {
    const auto next = sim_.next_wave();
    if (!next) return fail(CommandError::NoNextWave);
    // The bonus is paid only while earlier waves are still running, so this is tested before the
    // next one starts. An early_call_mult of 1.25 gives 62.5, rounded to 63 gold.
    if (!sim_.wave_runs.empty()) {
      sim_.gold = saturating_add(sim_.gold, f32_to_i32(std::round(sim_.early_call_mult * 50.0f)));
    }
    sim_.start_wave(*next);
    return CommandResult::ok();
  }

  CommandResult operator()(const command::CastAbility& c) {
    const auto& abilities = sim_.config->abilities;
    if (c.ability >= abilities.size()) return fail(CommandError::UnknownAbility);
    const config::AbilityConfig& a = abilities[c.ability];
    if (sim_.level_index < a.unlock_level) return fail(CommandError::Locked);
    // An empty list means that no ability is restricted.
    if (!sim_.allowed_abilities.empty() && !contains_index(c.ability, sim_.allowed_abilities)) {
      return fail(CommandError::AbilityNotAllowed);
    }
    if (sim_.ability_cooldowns[c.ability] > 0.0f) return fail(CommandError::OnCooldown);
    sim_.ability_cooldowns[c.ability] = a.cooldown;
    sim_.apply_ability_effect(a.effect, c.point.x, c.point.z);
    // Pushed after the effect, so events the effect raises at once, such as BarricadePlaced, come
    // before AbilityCast.
    sim_.events.push_back(event::AbilityCast{.ability = c.ability, .point = c.point});
    return CommandResult::ok();
  }

 private:
  static CommandResult fail(CommandError e) { return CommandResult::fail(e); }

  // The cast is sound because sim_ is a non-const reference. The pointer leads into the towers
  // vector and must not be kept across an insert or erase.
  SimTower* find(std::uint32_t id) { return const_cast<SimTower*>(sim_.tower(id)); }

  void spend(std::size_t tower_type, std::int32_t cost) {
    sim_.gold = saturating_sub(sim_.gold, cost);
    auto& spent = sim_.stats.tower_spending[tower_type];
    spent = saturating_add(spent, cost);
  }

  // Also raises the sum that SellTower refunds from, so later payments for a tower go through here
  // and not straight to spend.
  void invest(SimTower& t, std::int32_t cost) {
    t.invested = saturating_add(t.invested, cost);
    spend(t.tower_type, cost);
  }

  Sim& sim_;
};

}  // namespace

CommandResult Sim::apply(const PlayerCommand& command) {
  // Tested once for all commands, so the overloads can assume a running game.
  if (state != RunState::Running) return CommandResult::fail(CommandError::NotRunning);
  return std::visit(Apply{*this}, command);
}

}  // namespace kr_sim::sim
