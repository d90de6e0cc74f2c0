/*
 * Pins down how much of a tower's damage reaches an enemy, which towers are listed for it and in
 * what order, and how a share is put into words. The share is a product of factors between 0 and
 * 1, and the table changes one or two settings at a time before a last case multiplies them all.
 * The list is sorted by that share, and the verdict turns it into a text and a colour.
 */
#include "ui/field_guide/effectiveness.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace kestrune::ui::field_guide {
namespace {

using kr_sim::config::AttackKind;
using kr_sim::config::DamageType;
using kr_sim::config::EnemyConfig;
using kr_sim::config::Special;
using kr_sim::config::TowerConfig;

// A plain attacker: ground-only, physical and without specials, as the cases that leave it alone
// show. The damage of 10 makes the armour sums easy to follow.
TowerConfig archer() {
  TowerConfig t;
  t.id = "archer";
  t.name = "Archer";
  t.damage = 10.0f;
  return t;
}

TEST(TowerEffectiveness, EachFactorInItsPlace) {
  struct Case {
    std::string name;
    std::function<void(TowerConfig&)> tower;
    std::function<void(EnemyConfig&)> enemy;
    float share;
  };
  // Generic, so that it fits both the tower's and the enemy's slot.
  const auto none = [](auto&) {};
  // The armour factor is 1 - armor / max(damage, 1), never below 0.2. Armour 2.5 against 10 damage
  // leaves 0.75, and armour 10 against 5 would give -1 and so stops at 0.2. With 0.5 against 0.5
  // the divisor is 1, which leaves 0.5.
  const std::vector<Case> cases = {
      {"plain", none, none, 1.0f},
      {"support", [](TowerConfig& t) { t.attack.value = AttackKind::Support{}; }, none, 0.0f},
      {"flyer, ground-only tower", none, [](EnemyConfig& e) { e.is_flying = true; }, 0.0f},
      {"flyer, air factor clamps to 1",
       [](TowerConfig& t) {
         // Without this flag the share would be 0 whatever the air factor is.
         t.can_target_flying = true;
         t.air_damage_mult = 2.0f;
       },
       [](EnemyConfig& e) { e.is_flying = true; }, 1.0f},
      {"walker uses the ground factor",
       [](TowerConfig& t) {
         // The air factor is set only to show that a walker doesn't read it.
         t.air_damage_mult = 2.0f;
         t.ground_damage_mult = 0.5f;
       },
       none, 0.5f},
      {"physical resist", none, [](EnemyConfig& e) { e.physical_resist = 0.25f; }, 0.75f},
      {"magic tower reads magic resist",
       [](TowerConfig& t) { t.damage_type = DamageType::Magic; },
       [](EnemyConfig& e) {
         // Reading the wrong resist would leave 0.1 instead of 0.5.
         e.physical_resist = 0.9f;
         e.magic_resist = 0.5f;
       },
       0.5f},
      {"resist above 1 clamps to 0", none, [](EnemyConfig& e) { e.physical_resist = 1.5f; }, 0.0f},
      {"negative resist clamps to 1", none, [](EnemyConfig& e) { e.physical_resist = -0.5f; }, 1.0f},
      {"ethereal halves physical", none, [](EnemyConfig& e) { e.ethereal = kr_sim::config::Ethereal{3, 1}; },
       0.5f},
      {"ethereal spares magic", [](TowerConfig& t) { t.damage_type = DamageType::Magic; },
       [](EnemyConfig& e) { e.ethereal = kr_sim::config::Ethereal{3, 1}; }, 1.0f},
      {"evasion halves a single shot", none, [](EnemyConfig& e) { e.evasion = 0.5f; }, 0.5f},
      {"chain does not exempt from evasion",
       [](TowerConfig& t) { t.specials = {Special{Special::Chain{}}}; },
       [](EnemyConfig& e) { e.evasion = 0.5f; }, 0.5f},
      {"splash ignores evasion", [](TowerConfig& t) { t.splash_radius = 1.5f; },
       [](EnemyConfig& e) { e.evasion = 0.5f; }, 1.0f},
      {"beam ignores evasion", [](TowerConfig& t) { t.attack.value = AttackKind::Beam{}; },
       [](EnemyConfig& e) { e.evasion = 0.5f; }, 1.0f},
      {"pool ignores evasion", [](TowerConfig& t) { t.specials = {Special{Special::Pool{}}}; },
       [](EnemyConfig& e) { e.evasion = 0.5f; }, 1.0f},
      {"armour floors at 0.2",
       [](TowerConfig& t) { t.damage = 5.0f; },
       [](EnemyConfig& e) { e.armor = 10.0f; }, 0.2f},
      {"armour against damage below 1 divides by 1",
       [](TowerConfig& t) { t.damage = 0.5f; },
       [](EnemyConfig& e) { e.armor = 0.5f; }, 0.5f},
      {"armour partly", none, [](EnemyConfig& e) { e.armor = 2.5f; }, 0.75f},
      {"armour pierce", [](TowerConfig& t) { t.specials = {Special{Special::ArmorPierce{}}}; },
       [](EnemyConfig& e) { e.armor = 10.0f; }, 1.0f},
      {"magic ignores armour", [](TowerConfig& t) { t.damage_type = DamageType::Magic; },
       [](EnemyConfig& e) { e.armor = 10.0f; }, 1.0f},
      {"all together",
       [](TowerConfig& t) { t.ground_damage_mult = 0.8f; },
       [](EnemyConfig& e) {
         // The five factors are resist 0.5, ground 0.8, evasion 0.5, armour 1 - 5 / 10 = 0.5 and
         // ethereal 0.5, which make 0.05.
         e.physical_resist = 0.5f;
         e.evasion = 0.5f;
         e.armor = 5.0f;
         e.ethereal = kr_sim::config::Ethereal{1, 1};
       },
       0.5f * 0.8f * 0.5f * 0.5f * 0.5f},
  };
  for (const Case& c : cases) {
    // A fresh pair for each case, so no change carries over to the next.
    TowerConfig tower = archer();
    EnemyConfig enemy;
    c.tower(tower);
    c.enemy(enemy);
    EXPECT_FLOAT_EQ(tower_effectiveness(tower, enemy), c.share) << c.name;
  }
}

TEST(TowerEffects, BuildableNonSupportTowersBestFirstStable) {
  kr_sim::config::GameConfig config;
  TowerConfig a = archer();
  a.id = "a";
  TowerConfig magic = archer();
  magic.id = "magic";
  magic.damage_type = DamageType::Magic;
  TowerConfig b = archer();
  b.id = "b";
  TowerConfig late = archer();
  late.id = "late";
  late.damage_type = DamageType::Magic;
  late.unlock_level = 3;
  TowerConfig support = archer();
  support.id = "support";
  support.attack.value = AttackKind::Support{};
  // Against a physical resist of 0.5 the towers a and b keep 0.5, while magic and late keep 1.
  // Equal shares must stay in this order.
  config.towers = {a, magic, support, b, late};
  EnemyConfig plated;
  plated.physical_resist = 0.5f;
  std::vector<std::string> ids;
  for (const TowerEffect& effect : tower_effects(config, 2, plated)) ids.push_back(effect.tower->id);
  // At level 2 late is still locked.
  EXPECT_EQ(ids, (std::vector<std::string>{"magic", "a", "b"}));
  ids.clear();
  for (const TowerEffect& effect : tower_effects(config, 3, plated)) ids.push_back(effect.tower->id);
  // A tower counts from its unlock level on, so level 3 includes late. It passes a and b but stays
  // behind magic, which has the same share and was configured earlier.
  EXPECT_EQ(ids, (std::vector<std::string>{"magic", "late", "a", "b"}));
}

TEST(TowerVerdict, WordsPercentagesAndColours) {
  struct Case {
    float share;
    bool flyer;
    std::string text;
    char colour;  // r red, g green, y gold
  };
  // A flyer out of reach is named before the share is looked at, even at 0.8. Green starts at 0.95
  // and gold at 0.6. A share of 0.125 is 12.5 percent and shows as 12, not 13.
  const std::vector<Case> cases = {
      {0.8f, true, "cannot hit it", 'r'}, {0.001f, false, "immune", 'r'}, {0.0f, false, "immune", 'r'},
      {0.95f, false, "full damage", 'g'}, {1.0f, false, "full damage", 'g'}, {0.6f, false, "60% damage", 'y'},
      {0.945f, false, "94% damage", 'y'}, {0.59f, false, "59% damage", 'r'}, {0.125f, false, "12% damage", 'r'},
  };
  for (const Case& c : cases) {
    EnemyConfig enemy;
    enemy.is_flying = c.flyer;
    const Verdict v = tower_verdict(archer(), enemy, c.share);
    EXPECT_EQ(v.text, c.text) << c.share;
    const auto rgb = v.color.to_srgba();
    // The green channel alone tells the three colours apart; the closest two differ by 0.03, far
    // more than the tolerance.
    const float green = c.colour == 'g' ? 0.8f : c.colour == 'y' ? 0.77f : 0.36f;
    EXPECT_NEAR(rgb[1], green, 1e-4f) << c.share;
  }
}

}  // namespace
}  // namespace kestrune::ui::field_guide
