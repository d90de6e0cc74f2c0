/*
 * Pins the text the field guide shows for enemy traits: number formats, the rows built from an
 * EnemyConfig, and singular or plural names. The row tests fill in a default enemy, pass it to
 * enemy_trait_rows with a health multiplier, and compare the resulting titles, descriptions or
 * icons as whole lists, so a missing, extra or reordered row fails. Names in the texts are looked
 * up in the small config from roster_config.
 */
#include "ui/field_guide/trait_rows.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace kestrune::ui::field_guide {
namespace {

using kr_sim::config::EnemyConfig;
using kr_sim::config::GameConfig;
using kr_sim::config::StatusKind;

// One name takes an added s and the other already ends in one, which gives both plural rules
// something to work on.
GameConfig roster_config() {
  GameConfig config;
  EnemyConfig imp;
  imp.id = "imp";
  imp.name = "Imp";
  EnemyConfig moss;
  moss.id = "moss";
  moss.name = "Mosslings";
  config.enemies = {imp, moss};
  return config;
}

TEST(TraitNumbers, PlainAndPercentFormats) {
  struct Case {
    float value;
    std::string plain;
    std::string percent;
  };
  const std::vector<Case> cases = {
      {3.0f, "3", "300%"},   {2.96f, "3", "296%"},   {2.94f, "2.9", "294%"}, {2.5f, "2.5", "250%"},
      {0.35f, "0.3", "35%"}, {0.999f, "1", "100%"},  {0.25f, "0.2", "25%"},  {1.05f, "1", "105%"},
      {0.125f, "0.1", "12%"}, {-0.1f, "-0.1", "-10%"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(plain_number(c.value), c.plain) << c.value;
    EXPECT_EQ(percentage(c.value), c.percent) << c.value;
  }
}

// The first case sets nothing and expects no rows, so a default EnemyConfig has no traits and each
// row in the other cases comes from what its set function wrote.
TEST(EnemyTraitRows, OneRowPerTraitWithItsNumbers) {
  struct Case {
    std::string name;
    std::function<void(EnemyConfig&)> set;
    // Scales shield, regeneration and the healing rate of an aura, but not armour or distances:
    // with 2, an aura of radius 3 healing 4 reads as within 3 by 8/s.
    float hp_mult;
    std::vector<std::string> titles;
    std::vector<std::string> descriptions;
  };
  const std::vector<Case> cases = {
      {"none", [](EnemyConfig&) {}, 1.0f, {}, {}},
      {"negative numbers add nothing",
       [](EnemyConfig& e) {
         // Zero counts as absent just like a negative value, so a row needs a number above zero.
         e.armor = -1.0f;
         e.regen = 0.0f;
         e.evasion = -0.5f;
       },
       1.0f, {}, {}},
      {"magic immune", [](EnemyConfig& e) { e.magic_resist = 1.0f; }, 1.0f,
       {"Magic immune"},
       {"Spells cannot hurt it at all: only physical damage breaks it."}},
      {"warded just below immune", [](EnemyConfig& e) { e.magic_resist = 0.999f; }, 1.0f,
       {"Warded"},
       {"Shrugs off 100% of magic damage. Physical attacks work better."}},
      {"armour rounds to whole", [](EnemyConfig& e) { e.armor = 2.96f; }, 1.0f,
       {"Armoured"},
       {"Every physical hit loses 3 damage, so small, rapid hits barely scratch it. Heavy blows and "
        "armour-piercing shots work."}},
      {"shield and regen scale, armour does not",
       [](EnemyConfig& e) {
         // With the multiplier 1.5 the shield reads 40 * 1.5 = 60 and the regeneration 2 * 1.5 =
         // 3, while armour stays at 2.94 and prints as 2.9.
         e.shield = 40.0f;
         e.regen = 2.0f;
         e.armor = 2.94f;
       },
       1.5f, {"Armoured", "Shielded", "Regenerates"},
       {"Every physical hit loses 2.9 damage, so small, rapid hits barely scratch it. Heavy blows and "
        "armour-piercing shots work.",
        "A 60 point barrier absorbs damage before its health.",
        "Heals 3/s. Keep the pressure on: pauses between volleys let it recover."}},
      {"heal aura scales its rate only",
       [](EnemyConfig& e) { e.heal_aura = kr_sim::config::HealAura{3.0f, 4.0f}; }, 2.0f,
       {"Healer"},
       {"Heals every ally within 3 of it by 8/s. Kill it first."}},
      {"plurals", [](EnemyConfig& e) {
         // Imp becomes Imps, but Mosslings already ends in s and stays as it is. The 4.5 is the
         // interval between spawns and the last 2 is the count.
         e.on_death_spawn = kr_sim::config::DeathSpawn{"imp", 2};
         e.brood = kr_sim::config::Brood{"moss", 4.5f, 2};
       },
       1.0f, {"Splits on death", "Brood"},
       {"Releases 2 Imps when it dies.", "Spawns 2 Mosslings every 4.5s while it lives."}},
      {"singular for 0 and 1, unknown id shown as itself", [](EnemyConfig& e) {
         // Only counts above one take the plural, so zero reads "0 Imp". No enemy has the id wisp,
         // so the id itself stands in for the name.
         e.on_death_spawn = kr_sim::config::DeathSpawn{"imp", 0};
         e.brood = kr_sim::config::Brood{"wisp", 6.0f, 1};
       },
       1.0f, {"Splits on death", "Brood"},
       {"Releases 0 Imp when it dies.", "Spawns 1 wisp every 6s while it lives."}},
      {"haste below one and embers", [](EnemyConfig& e) {
         // The haste factor is shown as its difference from 1, so 0.9 gives -10%. The ember factor
         // is shown directly, so 0.6 gives 60% speed.
         e.haste_aura = kr_sim::config::HasteAura{2.5f, 0.9f};
         e.death_effect = kr_sim::config::DeathEffect{kr_sim::config::DeathEffect::Embers{3.0f, 4.0f, 0.6f}};
       },
       1.0f, {"War cry", "Choking embers"},
       {"Allies within 2.5 march -10% faster. Bring it down first.",
        "When it dies, towers within 3 fire at 60% speed for 4s."}},
      {"immune in list order", [](EnemyConfig& e) { e.immune = {StatusKind::Stun, StatusKind::Burn}; }, 1.0f,
       {"Immune"},
       {"Unaffected by stuns, burning."}},
      {"boss with phases", [](EnemyConfig& e) {
         // The phases are left empty because only their number, three, reaches the text; with
         // none, a different sentence is used.
         e.boss = kr_sim::config::BossConfig{"The Ash King", {{}, {}, {}}};
       },
       1.0f, {"Boss"},
       {"The Ash King. Changes tactics 3 times as its health drops."}},
      {"boss without phases", [](EnemyConfig& e) { e.boss = kr_sim::config::BossConfig{"Warden", {}}; }, 1.0f,
       {"Boss"},
       {"Warden. Its health shows at the top of the screen."}},
  };
  const GameConfig config = roster_config();
  for (const Case& c : cases) {
    // A new enemy for each case keeps one case's traits out of the next.
    EnemyConfig enemy;
    c.set(enemy);
    const auto rows = enemy_trait_rows(config, enemy, c.hp_mult);
    std::vector<std::string> titles, descriptions;
    for (const TraitRow& row : rows) {
      titles.emplace_back(row.title);
      descriptions.push_back(row.description);
    }
    EXPECT_EQ(titles, c.titles) << c.name;
    EXPECT_EQ(descriptions, c.descriptions) << c.name;
  }
}

// Sets every trait this table knows at once, so the icon list fixes the order of the rows. Two
// icons occur twice: trait_brood for the death spawn and the brood, trait_rage for enrage and the
// haste aura. An icon alone therefore does not identify a trait; its position does.
TEST(EnemyTraitRows, EveryTraitInTableOrderWithItsIcon) {
  EnemyConfig e;
  e.physical_resist = 0.3f;
  e.armor = 1.0f;
  // Anything below 1 is a partial ward; 1 would make the row "Magic immune" instead.
  e.magic_resist = 0.5f;
  e.evasion = 0.2f;
  e.shield = 10.0f;
  e.regen = 1.0f;
  e.heal_aura = kr_sim::config::HealAura{2.0f, 1.0f};
  e.on_death_spawn = kr_sim::config::DeathSpawn{"imp", 1};
  e.brood = kr_sim::config::Brood{"imp", 3.0f, 1};
  e.enrage = kr_sim::config::Enrage{0.5f, 1.5f};
  e.ethereal = kr_sim::config::Ethereal{4.0f, 1.0f};
  e.burrow = kr_sim::config::Burrow{0.2f, 0.4f};
  e.shield_aura = kr_sim::config::ShieldAura{3.0f, 20.0f, 5.0f};
  e.haste_aura = kr_sim::config::HasteAura{3.0f, 1.3f};
  e.tower_disable = kr_sim::config::TowerDisable{4.0f, 2.0f, 8.0f};
  e.death_effect = kr_sim::config::DeathEffect{kr_sim::config::DeathEffect::FreezeTowers{3.0f, 2.0f}};
  e.immune = {StatusKind::Slow};
  e.boss = kr_sim::config::BossConfig{"Tyrant", {{}}};
  const auto rows = enemy_trait_rows(roster_config(), e, 1.0f);
  std::vector<std::string> icons;
  for (const TraitRow& row : rows) icons.emplace_back(row.icon);
  const std::vector<std::string> expected = {
      "trait_plated", "trait_armor", "trait_warded", "trait_evasive", "trait_shield", "trait_regen",
      "trait_heal",   "trait_brood", "trait_brood",  "trait_rage",    "trait_ghost",  "trait_burrow",
      "trait_ward",   "trait_rage",  "trait_disable", "trait_freeze", "lock",         "trait_boss"};
  EXPECT_EQ(icons, expected);
  // Stops the test before the fixed indices and back() below can read past the rows.
  ASSERT_EQ(rows.size(), expected.size());
  // Index 14 is the tower disable row: radius 4, duration 2, period 8, in the order of its fields.
  EXPECT_EQ(rows[14].description, "Every 8s it shuts down towers within 4 for 2s.");
  // Index 12 is the shield aura: radius 3, 20 points, period 5; the multiplier of 1 leaves the
  // points unchanged.
  EXPECT_EQ(rows[12].description, "Every 5s it gives allies within 3 a 20 point shield.");
  const auto boss = rows.back().color.to_srgba();
  EXPECT_NEAR(boss[0], 0.95f, 1e-4f);
  EXPECT_NEAR(boss[1], 0.77f, 1e-4f);
  EXPECT_NEAR(boss[2], 0.36f, 1e-4f);
  EXPECT_EQ(boss[3], 1.0f);
}

// The name is looked up by id, then an s is added if the count is above one and the name does not
// already end in one.
TEST(EnemyDisplayName, PluralOnlyAboveOneAndNotTwice) {
  const GameConfig config = roster_config();
  EXPECT_EQ(enemy_display_name(config, "imp", 2), "Imps");
  EXPECT_EQ(enemy_display_name(config, "imp", 1), "Imp");
  EXPECT_EQ(enemy_display_name(config, "imp", 0), "Imp");
  EXPECT_EQ(enemy_display_name(config, "moss", 5), "Mosslings");
  // The plural rule also applies to an unknown id that stands in for a name.
  EXPECT_EQ(enemy_display_name(config, "ghoul", 3), "ghouls");
  EXPECT_EQ(enemy_display_name(config, "IMP", 1), "IMP");  // ids match byte for byte
}

}  // namespace
}  // namespace kestrune::ui::field_guide
