// The shipped campaign in config.json: it loads, its references resolve, its maps are sound, and
// between them its records use every theme, modifier kind, special, attack kind and trait.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "kr_sim/config/load.hpp"
#include "kr_sim/json/reader.hpp"
#include "kr_sim_run/play.hpp"

namespace {

using namespace kr_sim::config;

// Loaded once, on first use, and shared by all tests. If loading fails, the failure is recorded in
// the test that asked first, and every test then works on a default config, so look at the load
// error before any others.
const GameConfig& campaign() {
  static const GameConfig config = [] {
    auto loaded = load_game_config(OV_SOURCE_DIR "/config.json");
    if (!loaded) ADD_FAILURE() << loaded.error().to_string();
    return loaded ? std::move(loaded).value() : GameConfig{};
  }();
  return config;
}

// Keeps the record order, so comparing the result with a literal list checks order as well as
// content.
template <typename List>
std::vector<std::string> ids_of(const List& list) {
  std::vector<std::string> out;
  for (const auto& r : list) out.push_back(r.id);
  return out;
}

// Every enemy id a record names: wave groups, mixes, broods, death spawns and boss phases.
std::vector<std::pair<std::string, std::string>> enemy_references(const GameConfig& c) {
  std::vector<std::pair<std::string, std::string>> out;  // (where, id)
  // Each label begins with the record that holds the reference, so a failed look-up says where to
  // correct the config.
  for (const auto& e : c.enemies) {
    if (e.brood) out.emplace_back(e.id + " brood", e.brood->enemy_id);
    if (e.on_death_spawn) out.emplace_back(e.id + " death spawn", e.on_death_spawn->enemy_id);
    if (e.boss) {
      for (const auto& p : e.boss->phases) {
        if (p.spawn) out.emplace_back(e.id + " phase", p.spawn->enemy_id);
      }
    }
  }
  for (const auto& l : c.levels) {
    for (const auto& w : l.waves) {
      for (const auto& g : w.groups)
        out.emplace_back(l.name + " wave " + std::to_string(w.wave_number), g.enemy_id);
    }
    for (const auto& [id, factor] : l.mix) out.emplace_back(l.name + " mix", id);
  }
  return out;
}

// The lists are exact, order included: adding, removing or moving a tower, branch or ability in
// the config needs the same change here. Abilities are also chosen by index, so their order has
// meaning.
TEST(CampaignConfig, LoadsWithTheKindsTheGameRecognises) {
  const auto& c = campaign();
  EXPECT_EQ(ids_of(c.towers),
            (std::vector<std::string>{"arbalest", "catapult", "frost_obelisk", "arcane_spire", "skyhunter",
                                      "plague_mortar", "sun_lens", "warding_beacon"}));
  // Row t belongs to tower t in the list above.
  const std::vector<std::vector<std::string>> branches = {
      {"marksman", "repeater"},          {"firestorm", "crusher"}, {"glacier", "frostbite"},
      {"chain_lightning", "void_lance"}, {"flak", "dragonslayer"}, {"rot", "acid"},
      {"prism", "solar_flare"},          {"ostra", "seer"}};
  // Bounded by both sizes, so a wrong number of towers fails in the check above and does not read
  // past either list here.
  for (std::size_t t = 0; t < c.towers.size() && t < branches.size(); ++t) {
    EXPECT_EQ(ids_of(c.towers[t].branches), branches[t]) << c.towers[t].id;
  }
  EXPECT_EQ(ids_of(c.abilities), (std::vector<std::string>{"meteor", "blizzard", "barricade", "time_rift",
                                                           "holy_strike", "gold_rush", "war_horn"}));
  // A player who never chose gets the first three once all are unlocked.
  EXPECT_EQ(c.level_abilities(c.levels.size() - 1, {}, 3), (std::vector<std::size_t>{0, 1, 2}));
  EXPECT_EQ(c.levels.size(), 16u);
  // The aura names an enemy may use; an enemy without an aura passes.
  const std::set<std::string> auras = {"rage",  "brood", "ember", "ghost",     "shaman", "dust",
                                       "frost", "void",  "boss",  "boss_fire", "runes"};
  for (const auto& e : c.enemies) {
    // The model path follows from the id, so renaming an enemy means renaming its model as well.
    EXPECT_EQ(e.model, "models/enemies/" + e.id + ".glb");
    EXPECT_TRUE(!e.aura || auras.count(*e.aura)) << e.id << " aura " << e.aura.value_or("");
  }
  EXPECT_GE(c.ranks.size(), 2u);
}

// Looks up each id that one record uses to name another, and checks that the look-ups are
// unambiguous.
TEST(CampaignConfig, EveryIdReferenceResolves) {
  const auto& c = campaign();
  for (const auto& [where, id] : enemy_references(c)) EXPECT_TRUE(c.enemy(id)) << where << " names " << id;
  for (const auto& s : c.synergies) {
    EXPECT_TRUE(c.tower(s.tower)) << s.id << " tower " << s.tower;
    EXPECT_TRUE(c.tower(s.partner)) << s.id << " partner " << s.partner;
  }
  for (const auto& b : c.codex) {
    for (const auto& t : b.towers) EXPECT_TRUE(c.tower(t)) << b.id << " names " << t;
  }
  // Ids the look-ups resolve must be unique, or the later record could never be found.
  for (const auto& ids :
       {ids_of(c.towers), ids_of(c.enemies), ids_of(c.abilities), ids_of(c.synergies), ids_of(c.codex)}) {
    // A set drops repeats, so the sizes differ when an id occurs twice: a, b, a gives 2 against 3.
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size());
  }
}

// Walks the levels in play order and checks what must hold from one to the next: unique ids, the
// name format and a tower level cap that never falls.
TEST(CampaignConfig, ActsNamesAndProgression) {
  const auto& c = campaign();
  std::uint32_t cap = 0;
  std::set<std::size_t> level_ids;
  for (std::size_t i = 0; i < c.levels.size(); ++i) {
    const auto& l = c.levels[i];
    EXPECT_LE(l.level_id, 999u) << l.name;
    // insert reports false in second when the id was already there, which catches a duplicate at
    // the later level.
    EXPECT_TRUE(level_ids.insert(l.level_id).second) << l.name;
    const auto cut = l.name.find(": ");
    // Asks for a colon and a space with at least one character after them: in "A: B" cut is 1 and
    // 3 < 4 passes, while "A: " gives 3 < 3 and fails.
    EXPECT_TRUE(cut != std::string::npos && cut + 2 < l.name.size()) << l.name;
    EXPECT_GE(c.max_tower_level(i), cap) << l.name;
    cap = c.max_tower_level(i);
  }
  // The loop above would accept a cap that stays flat throughout; this asks for a real rise
  // between the first and the last level.
  EXPECT_GT(c.max_tower_level(c.levels.size() - 1), c.max_tower_level(0));
  // Unlock levels are compared with the number of levels, so something that would unlock after the
  // last level fails.
  for (const auto& t : c.towers) EXPECT_LT(t.unlock_level, c.levels.size()) << t.id;
  for (std::size_t a = 0; a < c.abilities.size(); ++a) {
    EXPECT_LT(c.abilities[a].unlock_level, c.levels.size()) << c.abilities[a].id;
    // Abilities must be listed in the order they unlock; several may share a level.
    if (a > 0) {
      EXPECT_GE(c.abilities[a].unlock_level, c.abilities[a - 1].unlock_level) << c.abilities[a].id;
    }
  }
  // The last wave of every act's last level brings a boss.
  for (std::size_t i = 3; i < c.levels.size(); i += 4) {
    // With sixteen levels the indexes are 3, 7, 11 and 15, four levels to an act. One boss in any
    // group of the wave is enough.
    const auto& groups = c.levels[i].waves.back().groups;
    EXPECT_TRUE(std::any_of(groups.begin(), groups.end(), [&](const WaveEnemyGroup& g) {
      const auto* e = c.enemy(g.enemy_id);
      // The null test covers an unknown id, which EveryIdReferenceResolves reports by name.
      return e && e->boss;
    })) << c.levels[i].name;
  }
}

// Every enemy a wave can bring, with what it releases.
std::set<std::string> wave_enemies(const GameConfig& c, const WaveConfig& wave) {
  // The result is a set, so a kind that several groups bring counts once.
  std::vector<std::string> ids;
  for (const auto& g : wave.groups) ids.push_back(g.enemy_id);
  return kr_sim_run::with_released(c, std::move(ids));
}

// Carries the kinds already met across all levels in play order. A kind that is first released by
// another enemy counts as new too, so a wave may not bring a new enemy together with a new brood.
TEST(CampaignConfig, EachWaveIntroducesAtMostOneNewEnemy) {
  const auto& c = campaign();
  std::set<std::string> seen;
  for (const auto& l : c.levels) {
    for (const auto& w : l.waves) {
      std::vector<std::string> fresh;
      for (const auto& id : wave_enemies(c, w)) {
        if (!seen.count(id)) fresh.push_back(id);
      }
      EXPECT_LE(fresh.size(), 1u) << l.name << " wave " << w.wave_number << " brings " << fresh.size()
                                  << " new kinds";
      seen.insert(fresh.begin(), fresh.end());
    }
  }
  // Comparing sizes is enough because ids are unique and resolve, which EveryIdReferenceResolves
  // checks.
  EXPECT_EQ(seen.size(), c.enemies.size()) << "every enemy kind appears in the campaign";
}

// The bounds are strict: with a width of 10, column 9 is the last one inside.
bool inside(const MapConfig& m, Cell cell) { return cell.col < m.grid_width && cell.row < m.grid_depth; }

// Marks each cell from one waypoint to the next, both ends included. Taking the minimum and
// maximum lets a leg run in either direction: from column 2, row 5 to column 2, row 3 it marks
// rows 3, 4 and 5. The set merges corners and crossings that legs share.
std::set<Cell> path_cells(const MapConfig& m) {
  std::set<Cell> out;
  auto walk = [&](const std::vector<Cell>& points) {
    // Written as i + 1 < size so an empty list makes no legs; size - 1 would wrap.
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
      const Cell a = points[i], b = points[i + 1];
      for (auto x = std::min(a.col, b.col); x <= std::max(a.col, b.col); ++x) {
        for (auto z = std::min(a.row, b.row); z <= std::max(a.row, b.row); ++z) out.insert({x, z});
      }
    }
  };
  walk(m.waypoints);
  for (const auto& p : m.extra_paths) walk(p);
  return out;
}

// Checks the waypoints first, because path_cells gives a true road only when each leg is straight.
TEST(CampaignConfig, MapsAreSound) {
  for (const auto& l : campaign().levels) {
    const auto& m = l.map;
    std::vector<std::vector<Cell>> paths{m.waypoints};
    paths.insert(paths.end(), m.extra_paths.begin(), m.extra_paths.end());
    for (const auto& p : paths) {
      // An ASSERT, not an EXPECT, since p.back() below needs a point. It ends the whole test, so
      // later levels go unchecked until this is put right.
      ASSERT_GE(p.size(), 2u) << l.name;
      for (std::size_t i = 0; i < p.size(); ++i) {
        EXPECT_TRUE(inside(m, p[i])) << l.name;
        // Corners only: a pair that differs in both would mark a whole rectangle as road.
        if (i > 0) {
          EXPECT_TRUE(p[i].col == p[i - 1].col || p[i].row == p[i - 1].row) << l.name << " waypoint " << i;
        }
      }
      // Every path ends at the keep.
      EXPECT_EQ(p.back(), m.waypoints.back()) << l.name;
    }
    // Covers the main path and the extra ones, so a blocked or shrine cell may lie on none of
    // them.
    const auto road = path_cells(m);
    for (const auto& cells : {m.blocked, m.shrines}) {
      for (const Cell cell : cells) {
        EXPECT_TRUE(inside(m, cell) && !road.count(cell))
            << l.name << " cell " << cell.col << "," << cell.row;
      }
    }
    const bool shrine_rule =
        std::any_of(l.modifiers.begin(), l.modifiers.end(), [](const LevelModifier& mod) {
          return std::holds_alternative<ModifierKind::Shrines>(mod.kind.value);
        });
    // Fails in both directions: a shrines rule without cells would do nothing, and cells without
    // the rule would give no bonus.
    EXPECT_EQ(shrine_rule, !m.shrines.empty())
        << l.name << ": shrine cells and the shrines rule come together";
    for (const auto& mod : l.modifiers) {
      // Modifier waves are indexes from zero: a level with 10 waves accepts 0 to 9.
      for (const auto w : mod.waves) EXPECT_LT(w, l.waves.size()) << l.name;
    }
  }
}

// Collects which alternative each variant holds. When the number of distinct indexes equals the
// variant's size, every alternative is in use.
template <typename Variant>
std::set<std::size_t> indices_of(const std::vector<Variant>& values) {
  std::set<std::size_t> out;
  for (const auto& v : values) out.insert(v.value.index());
  return out;
}

// The expected counts for modifiers, specials, attacks and death effects come from the variant
// types, so a newly added alternative fails here until the campaign uses it.
TEST(CampaignConfig, CoversEveryThemeModifierSpecialAttackAndTrait) {
  const auto& c = campaign();
  std::set<std::string> themes;
  std::vector<ModifierKind> modifiers;
  for (const auto& l : c.levels) {
    themes.insert(l.map.theme);
    for (const auto& m : l.modifiers) modifiers.push_back(m.kind);
  }
  // An exact comparison, so a misspelt or additional theme fails just as a missing one does.
  EXPECT_EQ(themes,
            (std::set<std::string>{"sky", "hell", "void", "swamp", "ruins", "sunken", "verdant", "graveyard",
                                   "frost", "storm", "volcano", "crystal", "desert", "canyon"}));
  EXPECT_EQ(indices_of(modifiers).size(), std::variant_size_v<decltype(ModifierKind::value)>);

  std::vector<Special> specials;
  std::vector<AttackKind> attacks;
  for (const auto& t : c.towers) {
    specials.insert(specials.end(), t.specials.begin(), t.specials.end());
    attacks.push_back(t.attack);
    for (const auto& b : t.branches) {
      specials.insert(specials.end(), b.specials.begin(), b.specials.end());
      // A branch's attack is optional; only one that is set adds to the count.
      if (b.attack) attacks.push_back(*b.attack);
    }
  }
  EXPECT_EQ(indices_of(specials).size(), std::variant_size_v<decltype(Special::value)>);
  EXPECT_EQ(indices_of(attacks).size(), std::variant_size_v<decltype(AttackKind::value)>);

  std::vector<DeathEffect> deaths;
  std::set<StatusKind> immune;
  std::set<std::string> traits;
  for (const auto& e : c.enemies) {
    // One row per trait, evaluated for each enemy. A trait counts as covered once a single enemy
    // has it; numeric traits count when above zero.
    const std::vector<std::pair<const char*, bool>> has = {{"heal_aura", e.heal_aura.has_value()},
                                                           {"on_death_spawn", e.on_death_spawn.has_value()},
                                                           {"enrage", e.enrage.has_value()},
                                                           {"brood", e.brood.has_value()},
                                                           {"ethereal", e.ethereal.has_value()},
                                                           {"burrow", e.burrow.has_value()},
                                                           {"shield_aura", e.shield_aura.has_value()},
                                                           {"haste_aura", e.haste_aura.has_value()},
                                                           {"tower_disable", e.tower_disable.has_value()},
                                                           {"boss phases", e.boss && !e.boss->phases.empty()},
                                                           {"armor", e.armor > 0},
                                                           {"shield", e.shield > 0},
                                                           {"physical_resist", e.physical_resist > 0},
                                                           {"magic_resist", e.magic_resist > 0},
                                                           {"evasion", e.evasion > 0},
                                                           {"flying", e.is_flying.value_or(false)}};
    for (const auto& [name, present] : has) {
      if (present) traits.insert(name);
    }
    if (e.death_effect) deaths.push_back(*e.death_effect);
    immune.insert(e.immune.begin(), e.immune.end());
  }
  // The number of rows in the table above; a new row must raise it.
  EXPECT_EQ(traits.size(), 16u);
  EXPECT_EQ(indices_of(deaths).size(), std::variant_size_v<decltype(DeathEffect::value)>);
  // Written by hand, unlike the variant counts: three different kinds must appear among the
  // immunities of all enemies together.
  EXPECT_EQ(immune.size(), 3u);
}

// Names of tools/icons/manifest.json.
std::set<std::string> icon_names() {
  // Binary mode hands the parser the bytes as they are, with no line-ending translation.
  std::ifstream in(OV_SOURCE_DIR "/tools/icons/manifest.json", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const std::string s = text.str();
  kr_sim::json::Reader reader(s);
  std::set<std::string> names;
  reader.begin_object();
  std::string key;
  // Only the top-level keys are wanted, but each value must still be skipped for the reader to
  // reach the next key.
  while (reader.next_key(key)) {
    names.insert(key);
    reader.skip_value();
  }
  // The loop also ends when the reader fails, so without this check a broken manifest would show
  // up only as a list of missing icons.
  EXPECT_FALSE(reader.failed());
  return names;
}

// Icon names for towers, enemies and abilities are built from a prefix and the id, while a codex
// record names its icon itself. The check runs one way: an icon in the manifest that nothing uses
// is not reported.
TEST(CampaignConfig, EveryTowerEnemyAndAbilityHasItsIcon) {
  const auto& c = campaign();
  const auto names = icon_names();
  for (const auto& t : c.towers) EXPECT_TRUE(names.count("tower_" + t.id)) << t.id;
  for (const auto& e : c.enemies) EXPECT_TRUE(names.count("enemy_" + e.id)) << e.id;
  for (const auto& a : c.abilities) EXPECT_TRUE(names.count("ability_" + a.id)) << a.id;
  for (const auto& b : c.codex) EXPECT_TRUE(names.count(b.icon)) << b.id << " icon " << b.icon;
}

}  // namespace
