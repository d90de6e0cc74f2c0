// The run configuration: bought codex ranks and a chosen challenge worked into a copy.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "kr_sim/config/game_config.hpp"

namespace kr_sim::config {
namespace {

// Wrapping addition, done in unsigned arithmetic so it is defined.
std::int32_t wrapping_add(std::int32_t a, std::int32_t b) {
  // The sum wraps modulo 2^32, so 2147483647 plus 1 gives -2147483648.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

// Bonuses add up before they are applied: two ranks of 0.1 damage make 0.2, a factor of 1.2 and
// not 1.21.
void add_bonus(CodexBonus& total, const CodexBonus& b) {
  total.damage += b.damage;
  total.range += b.range;
  total.fire_rate += b.fire_rate;
  total.splash += b.splash;
  total.ability_cooldown += b.ability_cooldown;
  total.ability_power += b.ability_power;
  total.starting_gold = wrapping_add(total.starting_gold, b.starting_gold);
  total.lives = wrapping_add(total.lives, b.lives);
}

// A branch beyond the end of the bought list counts as 0, and a count above the number of ranks is
// cut to it. Callers rely on this to index ranks without a further check.
std::size_t bought_ranks(const CodexBranch& branch, std::span<const std::uint8_t> bought, std::size_t index) {
  const std::size_t count = index < bought.size() ? bought[index] : 0;
  return std::min(count, branch.ranks.size());
}

void scale_tower(TowerConfig& tower, const CodexBonus& total) {
  tower.damage *= 1.0f + total.damage;
  tower.range *= 1.0f + total.range;
  tower.fire_rate *= 1.0f + total.fire_rate;
  tower.splash_radius *= 1.0f + total.splash;
}

// The one number of each effect that ability power strengthens.
float& power_field(AbilityEffect& effect) {
  // std::visit needs an overload for every alternative, so an effect added to the variant does not
  // compile until its number is picked here.
  struct Pick {
    float& operator()(AbilityEffect::Meteor& e) const { return e.damage; }
    float& operator()(AbilityEffect::Blizzard& e) const { return e.duration; }
    float& operator()(AbilityEffect::Barricade& e) const { return e.health; }
    float& operator()(AbilityEffect::TimeRift& e) const { return e.duration; }
    float& operator()(AbilityEffect::HolyStrike& e) const { return e.damage; }
    float& operator()(AbilityEffect::GoldRush& e) const { return e.duration; }
    float& operator()(AbilityEffect::WarHorn& e) const { return e.duration; }
  };
  return std::visit(Pick{}, effect.value);
}

// The reference points either at the shared defaults or into config, so config must outlive its
// use. A level out of range and a level without tuning both get the defaults.
const ChallengeTuning& tuning_of(const GameConfig& config, std::size_t level) {
  static const ChallengeTuning defaults{};
  if (level >= config.levels.size() || !config.levels[level].challenges) return defaults;
  return *config.levels[level].challenges;
}

std::string gold_suffix(std::int32_t gold) {
  if (gold < 1) return {};
  return " +" + std::to_string(gold) + " starting gold.";
}

void apply_challenge(GameConfig& run, ChallengeKind challenge) {
  DifficultyConfig* difficulties[] = {&run.difficulties.easy, &run.difficulties.normal,
                                      &run.difficulties.hard};
  // With the largest size_t as unlock level, the unlock_level <= level test in level_abilities()
  // fails for any real level index.
  constexpr std::size_t locked = std::numeric_limits<std::size_t>::max();
  switch (challenge) {
    case ChallengeKind::IronWill:
      // Replaces the lives outright, including those added by the codex, which is why for_run()
      // applies the challenge last.
      for (DifficultyConfig* d : difficulties) d->lives = 1;
      for (LevelConfig& level : run.levels) {
        // Levels without their own tuning get no extra gold, whereas Heroic below falls back to
        // the default health factor.
        if (level.challenges)
          level.bonus_gold = wrapping_add(level.bonus_gold, level.challenges->iron_will_gold);
      }
      break;
    case ChallengeKind::Heroic:
      for (DifficultyConfig* d : difficulties) d->enemy_speed_mult *= 1.1f;
      for (LevelConfig& level : run.levels) {
        const float heroic = level.challenges ? level.challenges->heroic_hp : ChallengeTuning{}.heroic_hp;
        // A level without a multiplier counts as 1. An existing 1.2 with a heroic_hp of 1.5
        // becomes 1.8.
        level.enemy_hp_mult = level.enemy_hp_mult.value_or(1.0f) * heroic;
      }
      break;
    case ChallengeKind::OldGuard:
      for (LevelConfig& level : run.levels) {
        if (level.challenges)
          level.bonus_gold = wrapping_add(level.bonus_gold, level.challenges->old_guard_gold);
      }
      // Towers are kept by exact id, so renaming one of these three in the configuration would
      // lock it under this challenge.
      for (TowerConfig& tower : run.towers) {
        if (tower.id != "arbalest" && tower.id != "catapult" && tower.id != "frost_obelisk")
          tower.unlock_level = locked;
      }
      for (AbilityConfig& ability : run.abilities) ability.unlock_level = locked;
      break;
  }
}

}  // namespace

// The totals have the same length and order as the branches, so for_run() can pair them by index.
// A branch with nothing bought keeps a default total.
std::vector<CodexBonus> codex_bonus_totals(std::span<const CodexBranch> branches,
                                           std::span<const std::uint8_t> bought) {
  std::vector<CodexBonus> totals(branches.size());
  for (std::size_t i = 0; i < branches.size(); ++i) {
    const std::size_t k = bought_ranks(branches[i], bought, i);
    for (std::size_t r = 0; r < k; ++r) add_bonus(totals[i], branches[i].ranks[r].bonus);
  }
  return totals;
}

// Works on a copy and leaves this configuration unchanged, so a later run starts again from the
// loaded values and bonuses do not pile up.
GameConfig GameConfig::for_run(std::span<const std::uint8_t> bought, std::uint8_t challenge) const {
  GameConfig run = *this;
  const std::vector<CodexBonus> totals = codex_bonus_totals(codex, bought);
  CodexBonus global;
  for (std::size_t b = 0; b < codex.size(); ++b) {
    const CodexBranch& branch = codex[b];
    // A branch that lists no towers is global: its total is gathered for the whole run. A branch
    // with towers contributes just the four factors in scale_tower(), and to the listed towers
    // alone.
    if (branch.towers.empty()) {
      add_bonus(global, totals[b]);
      continue;
    }
    for (TowerConfig& tower : run.towers) {
      if (std::find(branch.towers.begin(), branch.towers.end(), tower.id) != branch.towers.end()) {
        scale_tower(tower, totals[b]);
      }
    }
  }
  // Global factors multiply those of the branches: 0.1 damage from a branch and 0.1 from the
  // global total give 1.1 * 1.1 = 1.21.
  for (TowerConfig& tower : run.towers) scale_tower(tower, global);
  // fmax: a NaN cooldown bonus falls back to the floor instead of poisoning every cooldown.
  const float cooldown_factor = std::fmax(1.0f - global.ability_cooldown, 0.3f);
  for (AbilityConfig& ability : run.abilities) {
    ability.cooldown *= cooldown_factor;
    power_field(ability.effect) *= 1.0f + global.ability_power;
  }
  for (DifficultyConfig* d : {&run.difficulties.easy, &run.difficulties.normal, &run.difficulties.hard}) {
    d->starting_gold = wrapping_add(d->starting_gold, global.starting_gold);
    d->lives = wrapping_add(d->lives, global.lives);
  }
  // A byte that matches no challenge leaves the run with its codex bonuses alone.
  if (const auto kind = challenge_from_byte(challenge)) apply_challenge(run, *kind);
  return run;
}

// Adds up rank costs from the first rank on, with counts limited as in for_run(), so ranks that do
// not exist cost nothing.
std::uint32_t GameConfig::codex_spent(std::span<const std::uint8_t> bought) const {
  std::uint32_t spent = 0;
  for (std::size_t i = 0; i < codex.size() && i < bought.size(); ++i) {
    const std::size_t k = bought_ranks(codex[i], bought, i);
    for (std::size_t r = 0; r < k; ++r) spent += codex[i].ranks[r].cost;  // unsigned: wraps
  }
  return spent;
}

std::vector<ChallengeKind> GameConfig::level_challenges(std::size_t level) const {
  const ChallengeTuning& tuning = tuning_of(*this, level);
  std::vector<ChallengeKind> kinds;
  if (!tuning.no_iron_will) kinds.push_back(ChallengeKind::IronWill);
  if (!tuning.no_heroic) kinds.push_back(ChallengeKind::Heroic);
  if (!tuning.no_old_guard) kinds.push_back(ChallengeKind::OldGuard);
  return kinds;
}

std::string challenge_description(ChallengeKind kind, const GameConfig& config, std::size_t level) {
  const ChallengeTuning& tuning = tuning_of(config, level);
  switch (kind) {
    case ChallengeKind::IronWill:
      return "A single life: one enemy through the gate and the keep falls." +
             gold_suffix(tuning.iron_will_gold);
    case ChallengeKind::Heroic: {
      // The factor is turned into the extra share: 1.25 gives 25, and a factor below 1 gives a
      // negative percentage.
      const float percent = (tuning.heroic_hp - 1.0f) * 100.0f;
      // The largest float has 39 digits before the point, so 64 characters hold any result and the
      // error code needs no check.
      char buf[64];
      // Fixed with no decimals rounds the exact binary value, ties to even.
      const auto res = std::to_chars(buf, buf + sizeof buf, percent, std::chars_format::fixed, 0);
      return "Enemies have " + std::string(buf, res.ptr) + "% more health and march 10% faster.";
    }
    case ChallengeKind::OldGuard:
      return "Only the Arbalest, Catapult and Frost Obelisk. No abilities." +
             gold_suffix(tuning.old_guard_gold);
  }
  // Reached when kind holds a value that none of the cases names.
  return {};
}

}  // namespace kr_sim::config
