/*
 * Tests the right-hand content of the field guide: the pages for an enemy, the symbols and the
 * synergies, and the figures printed on them. PageWorld builds one page from a small made-up
 * configuration and walks the resulting tree, so the tests can ask for texts, colours and image
 * tints without a running game. The figures for health, speed and bounty are checked by direct
 * calls. Several tests reach parts of a page by child position, so they depend on the order in
 * which the page spawns its parts.
 */
#include "ui/field_guide/guide_page.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "config/hex_color.hpp"
#include "engine/ui/style.hpp"
#include "engine/ui/text.hpp"
#include "ui/field_guide/looks.hpp"
#include "ui/field_guide/trait_rows.hpp"
#include "ui/theme/palette.hpp"
#include "ui_game_fixture.hpp"

namespace kestrune::ui::field_guide {
namespace {

using namespace engine::prelude;
using engine::render::Color;
using kr_sim::config::EnemyConfig;
using kr_sim::config::GameConfig;
using kr_sim::config::LevelConfig;
namespace palette = theme::palette;

// All factors are 1, so the figures equal the configured numbers unless a case changes something.
kr_sim::config::DifficultyConfig plain_difficulty() {
  kr_sim::config::DifficultyConfig d;
  d.name = "Normal";
  d.enemy_hp_mult = d.enemy_speed_mult = d.gold_reward_mult = 1.0f;
  return d;
}

// The neutral enemy behind the expected texts: 100 health, speed 2 and a bounty of 10, with no
// trait set.
EnemyConfig enemy(std::string id, std::string name) {
  EnemyConfig e;
  e.id = std::move(id);
  e.name = std::move(name);
  e.health = 100;
  e.speed = 2;
  e.gold_reward = 10;
  e.damage_to_base = 1;
  e.color_hex = "804020";
  return e;
}

// An orc that walks, a bat that flies and splits into mites, a boss, a mite that only the bat
// releases; one level of three waves.
GameConfig fixture() {
  GameConfig c;
  c.enemies = {enemy("orc", "Orc"), enemy("bat", "Bat"), enemy("king", "King"), enemy("mite", "Mite")};
  c.enemies[1].is_flying = true;
  c.enemies[1].description = "Swoops.";
  // The released kind is named by id; the mite below is in no wave, so this is its only way into
  // the roster.
  c.enemies[1].on_death_spawn = kr_sim::config::DeathSpawn{"mite", 2};
  c.enemies[2].boss = kr_sim::config::BossConfig{"The King", {}};
  // Negative on purpose, to see how the page prints it.
  c.enemies[2].damage_to_base = -3;
  LevelConfig level;
  level.name = "Ford";
  // The second wave stays empty. Pages count waves from 1, so waves[0] is shown as wave 1.
  level.waves.resize(3);
  level.waves[0].groups = {{"orc", 4, 1.0f, {}, {}}, {"bat", 2, 1.0f, {}, {}}};
  level.waves[2].groups = {{"king", 1, 1.0f, {}, {}}};
  c.levels = {level};
  kr_sim::config::TowerConfig bow;
  bow.id = "bow";
  bow.name = "Bow";
  bow.damage = 10;
  bow.color_hex = "c08040";
  c.towers = {bow};
  return c;
}

// Builds one page into a bare world and reads it back.
class PageWorld {
 public:
  // The parent is spawned in the body, when the world has been constructed.
  explicit PageWorld(GameConfig config) : config_(std::move(config)) { column_ = world_.spawn(engine::ui::Node{}); }

  void build(std::optional<GuidePage> page) {
    const auto roster = level_roster(config_, 0);
    const auto difficulty = plain_difficulty();
    // The system runs within this call, so the roster and the difficulty it captures by reference
    // are still alive.
    engine::ecs::run_system_once(world_, [&](Commands commands) {
      guide_page(commands, column_, PageInputs{page, roster, config_, 0, difficulty, 1.0f, assets_, save_});
    });
  }
  // Fill this in before build, which hands it to the page; a later change doesn't alter what was
  // built.
  save::SaveData& save() { return save_; }

  std::vector<Entity> children(Entity e) {
    const auto* c = world_.get<Children>(e);
    return c ? c->entities : std::vector<Entity>{};
  }
  std::vector<std::string> texts() { return texts_under(column_); }
  // The texts come in the order of the tree, which lets a test compare a whole card or take the
  // first text of a cell as its title.
  std::vector<std::string> texts_under(Entity e) {
    std::vector<std::string> out;
    visit(e, [&](Entity n) {
      if (const auto* t = world_.get<engine::ui::Text>(n)) out.push_back(t->value);
    });
    return out;
  }
  bool shows(const std::string& text) {
    const auto all = texts();
    return std::find(all.begin(), all.end(), text) != all.end();
  }
  // The colour of the first text equal to `text`.
  std::optional<Color> colour_of(const std::string& text) {
    // Stays empty when no text matches, and an empty optional equals no colour, so a missing text
    // fails the comparison.
    std::optional<Color> found;
    visit(column_, [&](Entity n) {
      const auto* t = world_.get<engine::ui::Text>(n);
      if (!found && t && t->value == text) found = world_.get<engine::ui::TextColor>(n)->color;
    });
    return found;
  }
  std::vector<Color> image_tints() {
    std::vector<Color> out;
    visit(column_, [&](Entity n) {
      if (const auto* image = world_.get<engine::ui::ImageNode>(n)) out.push_back(image->tint);
    });
    return out;
  }
  Entity column() const { return column_; }
  engine::ecs::World& world() { return world_; }

 private:
  // Depth first, a parent before its children and the children in their order. The order of texts
  // and tints and the meaning of "first" in colour_of rest on this.
  void visit(Entity e, const std::function<void(Entity)>& f) {
    f(e);
    for (Entity child : children(e)) visit(child, f);
  }
  GameConfig config_;
  theme::UiAssets assets_;
  save::SaveData save_;
  engine::ecs::World world_;
  Entity column_;
};

std::size_t count(const std::vector<std::string>& texts, const std::string& text) {
  return static_cast<std::size_t>(std::count(texts.begin(), texts.end(), text));
}

TEST(GuideFigures, HealthSpeedAndBounty) {
  struct Case {
    const char* name;
    std::function<void(EnemyConfig&, LevelConfig&, kr_sim::config::DifficultyConfig&)> change;
    std::vector<std::pair<std::size_t, std::size_t>> waves;  // the kind's (wave number, count)
    std::string health, speed, bounty;
  };
  const std::vector<Case> cases = {
      // Three waves and a ramp of 0.01: the first two give 0.99 and 1.0, one number.
      {"ramp 0.99 and 1.0",
       [](EnemyConfig& e, LevelConfig& l, auto&) {
         // The health factor climbs evenly from 1 - ramp in the first wave to 1 + ramp in the
         // last. Here that gives 990 and 1000, too close together to be worth a range, so the
         // lower one stands alone.
         e.health = 1000;
         l.hp_ramp = 0.01f;
         l.waves.resize(3);
       },
       {{1, 1}, {2, 1}}, "990", "Steady (2)", "10 gold"},
      // Eleven waves and a ramp of 0.1: the first two give 0.9 and 0.92, a range.
      {"ramp 0.9 and 0.92",
       [](EnemyConfig& e, LevelConfig& l, auto&) {
         // Over eleven waves each step is 2 * 0.1 / 10 = 0.02, so waves 1 and 2 give 900 and 920.
         // The case lists wave 2 first, yet the range must still run from low to high.
         e.health = 1000;
         l.hp_ramp = 0.1f;
         l.waves.resize(11);
       },
       {{2, 1}, {1, 1}}, "900 to 920", "Steady (2)", "10 gold"},
      {"released only: factor 1 on the shown difficulty",
       [](EnemyConfig&, LevelConfig& l, auto& d) {
         // With no wave of its own the kind gets no ramp, however steep it is. Only the difficulty
         // counts: 100 * 1.5 = 150.
         l.hp_ramp = 0.5f;
         l.waves.resize(4);
         d.enemy_hp_mult = 1.5f;
       },
       {}, "150", "Steady (2)", "10 gold"},
      {"speed 1.6", [](EnemyConfig& e, auto&, auto&) { e.speed = 1.6f; }, {}, "100", "Steady (1.6)", "10 gold"},
      {"speed 2.4", [](EnemyConfig& e, auto&, auto&) { e.speed = 2.4f; }, {}, "100", "Fast (2.4)", "10 gold"},
      {"speed 3.5", [](EnemyConfig& e, auto&, auto&) { e.speed = 3.5f; }, {}, "100", "Very fast (3.5)", "10 gold"},
      {"speed from the difficulty",
       [](EnemyConfig& e, auto&, auto& d) {
         // 2.0 * 1.48 = 2.96 is printed with one decimal as 3, and the word follows the scaled
         // speed, since an unscaled 2 would read "Steady".
         e.speed = 2.0f;
         d.enemy_speed_mult = 1.48f;
       },
       {}, "100", "Fast (3)", "10 gold"},
      {"bounty 12.5 rounds up", [](auto&, auto&, auto& d) { d.gold_reward_mult = 1.25f; }, {}, "100", "Steady (2)",
       "13 gold"},
      {"bounty with the level's factor",
       [](auto&, LevelConfig& l, auto& d) {
         // Both factors apply: 10 * 2 * 0.25 = 5.
         d.gold_reward_mult = 2.0f;
         l.reward_mult = 0.25f;
       },
       {}, "100", "Steady (2)", "5 gold"},
      {"bounty saturates",
       [](EnemyConfig& e, auto&, auto& d) {
         // Four times INT_MAX doesn't fit an int, so the figure stops at the largest one.
         e.gold_reward = INT_MAX;
         d.gold_reward_mult = 4.0f;
       },
       {}, "100", "Steady (2)", "2147483647 gold"},
  };
  for (const Case& c : cases) {
    // Everything is made anew for each case, so a change touches only its own row.
    EnemyConfig e = enemy("orc", "Orc");
    LevelConfig level;
    auto difficulty = plain_difficulty();
    c.change(e, level, difficulty);
    LevelEnemyEntry entry;
    entry.waves = c.waves;
    // Read after the change, since a case may have raised it.
    const float hp_mult = difficulty.enemy_hp_mult;
    EXPECT_EQ(health_figure(e, entry, level, hp_mult), c.health) << c.name;
    EXPECT_EQ(speed_figure(e, difficulty), c.speed) << c.name;
    EXPECT_EQ(bounty_figure(e, difficulty, level), c.bounty) << c.name;
  }
}

TEST(GuideEnemyPage, AWalkerWithoutTricks) {
  PageWorld page(fixture());
  // The number is the enemy's index in the configuration, not its place in the roster.
  page.build(pages::Enemy{0});
  const auto texts = page.texts();
  EXPECT_TRUE(page.shows("Ground  \u00b7  walks the path"));
  EXPECT_FALSE(page.shows("Flying  \u00b7  only anti-air towers can hit it"));
  EXPECT_TRUE(page.shows("No tricks: only its health and speed stand in your way."));
  EXPECT_TRUE(page.shows("Wave 1  \u00b7  x4"));
  EXPECT_TRUE(page.shows("4 in all"));
  EXPECT_EQ(page.colour_of("Orc"), palette::parchment);
  // The portrait's icon is the first image: parchment for a walker.
  ASSERT_FALSE(page.image_tints().empty());
  EXPECT_EQ(page.image_tints().front(), palette::parchment);
  // No description: the details column holds the name and kind lines only.
  const Entity header = page.children(page.column()).front();
  const Entity details = page.children(header).at(1);
  EXPECT_EQ(page.children(details).size(), 2u);
  EXPECT_EQ(count(texts, "NEW"), 0u);
}

TEST(GuideEnemyPage, AFlyerWithADescriptionAndItsBrood) {
  PageWorld page(fixture());
  page.build(pages::Enemy{1});
  EXPECT_TRUE(page.shows("Flying  \u00b7  only anti-air towers can hit it"));
  // The colour marks a flyer twice, in the line about its kind and on the portrait's icon.
  EXPECT_EQ(page.colour_of("Flying  \u00b7  only anti-air towers can hit it"), palette::sky);
  EXPECT_EQ(page.image_tints().front(), palette::sky);
  EXPECT_TRUE(page.shows("Swoops."));
  EXPECT_TRUE(page.shows("Releases 2 Mites when it dies."));
  // The ground-only bow cannot touch it.
  EXPECT_TRUE(page.shows("cannot hit it"));
}

TEST(GuideEnemyPage, ABossLosesLivesBelowZeroAndAReleasedKindHasNoWaves) {
  PageWorld boss(fixture());
  boss.build(pages::Enemy{2});
  EXPECT_EQ(boss.colour_of("King"), palette::gold);
  // The lives it takes are printed as configured, minus sign included, not raised to 0.
  EXPECT_TRUE(boss.shows("-3"));
  EXPECT_TRUE(boss.shows("The King. Its health shows at the top of the screen."));
  const Entity portrait = boss.children(boss.children(boss.column()).front()).front();
  // A boss is gold in its name and also in the frame of its portrait.
  EXPECT_EQ(boss.world().get<engine::ui::BorderColor>(portrait)->top, palette::gold);

  PageWorld mite(fixture());
  mite.build(pages::Enemy{3});
  // The roster does hold the mite, through the bat, so it gets a page. With no wave to add up, the
  // total is left out instead of showing 0.
  EXPECT_TRUE(mite.shows("Not in the waves themselves:"));
  EXPECT_TRUE(mite.shows("Also released by the Bat"));
  EXPECT_FALSE(mite.shows("0 in all"));
}

TEST(GuideEnemyPage, AnEnemyTheRosterDoesNotHoldLeavesTheColumnEmpty) {
  // Index 4 exists in the configuration but is in no wave, and 9999 lies past its end. Both must
  // end in an empty column, not in a half-built page.
  for (std::size_t index : {std::size_t{4}, std::size_t{9999}}) {
    GameConfig config = fixture();
    config.enemies.push_back(enemy("stranger", "Stranger"));  // index 4, in no wave
    PageWorld page(config);
    page.build(pages::Enemy{index});
    EXPECT_TRUE(page.children(page.column()).empty()) << index;
  }
}

TEST(GuideSymbolsPage, EighteenCellsInOrderAlsoWithoutAPage) {
  const std::vector<std::string> titles = {
      "Flying",   "Plated",  "Armoured", "Warded",   "Evasive",         "Shielded",
      "Regenerates", "Healer", "Shield caster", "Brood", "Enrages",   "Ethereal",
      "Burrows",  "Silences towers", "Frost death", "Choking embers", "Immune", "Boss"};
  // With no page chosen the symbols are shown, so both values must give the same result.
  for (const std::optional<GuidePage>& shown : {std::optional<GuidePage>{}, std::optional<GuidePage>{pages::Symbols{}}}) {
    PageWorld page(fixture());
    page.build(shown);
    const auto children = page.children(page.column());
    ASSERT_EQ(children.size(), 3u);
    EXPECT_EQ(page.texts_under(children[0]), std::vector<std::string>{"What the symbols mean"});
    // The heading is the first child and the grid of cells the third.
    const auto cells = page.children(children[2]);
    ASSERT_EQ(cells.size(), titles.size());
    for (std::size_t i = 0; i < cells.size(); ++i) EXPECT_EQ(page.texts_under(cells[i]).front(), titles[i]);
  }
}

// A symbol looks the same in the legend as in the trait rows it explains.
TEST(GuideSymbolsPage, LegendColoursAreTheTraitRowsColours) {
  GameConfig config;
  EnemyConfig e = enemy("all", "All");
  // Any value above 0 gives a row. These six and the eleven settings below make 17 rows, and the
  // two death effects bring them to 19.
  e.physical_resist = e.armor = e.magic_resist = e.evasion = e.shield = e.regen = 0.5f;
  e.heal_aura = kr_sim::config::HealAura{};
  e.on_death_spawn = kr_sim::config::DeathSpawn{"all", 1};
  e.brood = kr_sim::config::Brood{"all", 1.0f, 1};
  e.haste_aura = kr_sim::config::HasteAura{};
  e.enrage = kr_sim::config::Enrage{};
  e.ethereal = kr_sim::config::Ethereal{};
  e.burrow = kr_sim::config::Burrow{};
  e.shield_aura = kr_sim::config::ShieldAura{};
  e.tower_disable = kr_sim::config::TowerDisable{};
  e.immune = {kr_sim::config::StatusKind::Burn};
  e.boss = kr_sim::config::BossConfig{};
  auto rows = enemy_trait_rows(config, e, 1.0f);
  // An enemy holds one death effect at a time, so each needs an enemy of its own.
  for (auto effect : {kr_sim::config::DeathEffect{kr_sim::config::DeathEffect::FreezeTowers{}},
                      kr_sim::config::DeathEffect{kr_sim::config::DeathEffect::Embers{}}}) {
    EnemyConfig d = enemy("d", "D");
    d.death_effect = effect;
    const auto more = enemy_trait_rows(config, d, 1.0f);
    rows.insert(rows.end(), more.begin(), more.end());
  }
  ASSERT_EQ(rows.size(), 19u);
  const auto legend = symbol_legend();
  for (const TraitRow& row : rows) {
    // Icon and colour must match in the same entry. Several rows may share one, as the legend has
    // only 18 entries.
    const auto entry = std::find_if(legend.begin(), legend.end(), [&](const LegendEntry& l) {
      return l.icon == row.icon && l.color == row.color;
    });
    EXPECT_NE(entry, legend.end()) << row.title;
  }
}

TEST(GuideSynergiesPage, OnlyAnExactIdRevealsACard) {
  GameConfig config = fixture();
  kr_sim::config::SynergyConfig found;
  found.id = "volley";
  found.name = "";
  found.description = "Arrows fly together.";
  found.tower = "bow";
  found.partner = "bow";
  // A copy that keeps the bow as its tower, so the hint on its card can name the bow.
  kr_sim::config::SynergyConfig hidden = found;
  hidden.id = "Hidden";
  hidden.name = "Secret";
  hidden.description = "Never shown.";
  hidden.partner = "nowhere";
  config.synergies = {found, hidden};
  PageWorld page(config);
  // The second id differs from "Hidden" only in its capital letter, which must not be enough to
  // reveal the card.
  page.save().discovered_synergies = {"volley", "hidden"};
  page.build(pages::Synergies{});
  const auto cards = page.children(page.children(page.column()).at(2));
  ASSERT_EQ(cards.size(), 2u);
  // An empty name leaves the title starting with its separator.
  EXPECT_EQ(page.texts_under(cards[0]),
            (std::vector<std::string>{"+", "  \u00b7  Bow + Bow", "Arrows fly together."}));
  // An undiscovered card gives away neither its name, its description nor its partner, only the
  // first tower.
  EXPECT_EQ(page.texts_under(cards[1]),
            (std::vector<std::string>{"+", "Undiscovered", "The Bow works with another tower. Which one?"}));
  // The fainter border sets the hidden card apart from the found one.
  EXPECT_EQ(page.world().get<engine::ui::BorderColor>(cards[0])->top.a, 0.5f);
  EXPECT_EQ(page.world().get<engine::ui::BorderColor>(cards[1])->top.a, 0.2f);
}

TEST(TowerLook, KnownAndUnknownTowers) {
  const GameConfig config = fixture();
  const theme::UiAssets assets;
  const TowerLook bow = tower_look(config, assets, "bow");
  EXPECT_EQ(bow.name, "Bow");
  EXPECT_EQ(bow.color, kestrune::config::parse_hex_color("c08040"));
  // An unknown id is no error: it yields an empty name and the neutral colour.
  const TowerLook unknown = tower_look(config, assets, "nowhere");
  EXPECT_EQ(unknown.name, "");
  EXPECT_EQ(unknown.color, palette::parchment);
}

}  // namespace
}  // namespace kestrune::ui::field_guide
