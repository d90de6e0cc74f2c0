/*
 * Estimates how well towers do against an enemy by multiplying independent reductions into one
 * share, without simulating any shots. The list builder runs that estimate for each tower it
 * admits and sorts the results, and the verdict turns a share into words and a colour. The verdict
 * takes the share as given, so it must come from the same tower and enemy.
 */
#include "ui/field_guide/effectiveness.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <compare>
#include <optional>
#include <variant>

#include "ui/theme/palette.hpp"

namespace kestrune::ui::field_guide {

namespace {

using engine::render::Color;
using kr_sim::config::AttackKind;
using kr_sim::config::DamageType;
using kr_sim::config::EnemyConfig;
using kr_sim::config::Special;
using kr_sim::config::TowerConfig;

template <typename Kind>
bool has_special(const TowerConfig& tower) {
  return std::any_of(tower.specials.begin(), tower.specials.end(),
                     [](const Special& s) { return std::holds_alternative<Kind>(s.value); });
}

bool is_support(const TowerConfig& tower) { return std::holds_alternative<AttackKind::Support>(tower.attack.value); }
bool flies(const EnemyConfig& enemy) { return enemy.is_flying.value_or(false); }
bool hits_air(const TowerConfig& tower) { return tower.can_target_flying.value_or(false); }

}  // namespace

// For a physical tower of damage 20 with no specials, splash or factor, against resistance 0.2,
// evasion 0.1 and armour 8: 0.8 * 0.9 * (1 - 8/20) = 0.432, shown as "43% damage".
float tower_effectiveness(const TowerConfig& tower, const EnemyConfig& enemy) {
  if (is_support(tower)) return 0.0f;
  std::optional<float> type_factor;
  if (flies(enemy)) {
    if (!hits_air(tower)) return 0.0f;
    type_factor = tower.air_damage_mult;
  } else {
    type_factor = tower.ground_damage_mult;
  }
  const bool physical = tower.damage_type == DamageType::Physical;
  float s = 1.0f - (physical ? enemy.physical_resist : enemy.magic_resist);
  if (type_factor) s *= *type_factor;
  if (enemy.ethereal && physical) s *= 0.5f;
  const bool beam = std::holds_alternative<AttackKind::Beam>(tower.attack.value);
  // Beams, pools and splash ignore evasion; other attacks lose the dodged part on average.
  if (!beam && !has_special<Special::Pool>(tower) && !(tower.splash_radius > 0.0f)) s *= 1.0f - enemy.evasion;
  if (physical && enemy.armor > 0.0f && !has_special<Special::ArmorPierce>(tower)) {
    // The max keeps a tower with zero damage from dividing by zero. Armour 30 against damage 20
    // gives -0.5, which the clamp raises to 0.2, so armour alone never blocks more than 80%.
    const float a = 1.0f - enemy.armor / std::max(tower.damage, 1.0f);
    s *= std::clamp(a, 0.2f, 1.0f);
  }
  return std::clamp(s, 0.0f, 1.0f);
}

std::vector<TowerEffect> tower_effects(const kr_sim::config::GameConfig& config, std::size_t level,
                                       const EnemyConfig& enemy) {
  std::vector<TowerEffect> effects;
  for (const TowerConfig& tower : config.towers)
    if (tower.unlock_level <= level && !is_support(tower))
      effects.push_back({&tower, tower_effectiveness(tower, enemy)});
  // The total order keeps the sort sound even for a NaN share from absurd numbers.
  std::stable_sort(effects.begin(), effects.end(), [](const TowerEffect& a, const TowerEffect& b) {
    return std::is_gt(std::strong_order(a.share, b.share));
  });
  return effects;
}

Verdict tower_verdict(const TowerConfig& tower, const EnemyConfig& enemy, float share) {
  using theme::palette::red;
  // Tested before the share, which is also 0 here and would read as "immune".
  if (flies(enemy) && !hits_air(tower)) return {"cannot hit it", red};
  if (share <= 0.001f) return {"immune", red};
  if (share >= 0.95f) return {"full damage", theme::palette::green};
  // Rounding can print "95% damage" for 0.946, just short of the full-damage threshold.
  std::string text = fmt::format("{:.0f}% damage", share * 100.0f);
  if (share >= 0.6f) return {std::move(text), theme::palette::gold};
  return {std::move(text), red};
}

}  // namespace kestrune::ui::field_guide
