/*
 * Checks the texts that describe a level's twists and the choice of boss for the boss bar. The
 * sentences are tested first from single modifiers, then as one line built from a simulation,
 * where the running wave decides whether the line is lit. The boss cases put enemies straight into
 * a simulation and compare the index returned. No window or assembled game is needed, only the
 * shipped configuration.
 */
#include <gtest/gtest.h>

#include "ui/hud/boss_bar.hpp"
#include "ui/hud/twists.hpp"
#include "ui_game_fixture.hpp"

namespace kestrune::ui::hud {
namespace {

namespace kind = kr_sim::config::modifier_kind;
using kr_sim::config::ModifierKind;

TEST(Twists, EverySentenceByKindAndTheme) {
  struct Case {
    ModifierKind kind;
    const char* theme;
    const char* want;
  };
  // Range factors become a signed change in percent: 0.8 gives -20%, 1.1 gives +10% and exactly 1
  // gives +0%. Themes match by case, so "Storm" falls back to the fog wording. For terrain, a
  // factor below 1 is worded by theme, while 1.3 in the ruins is ice, since it speeds enemies up.
  const Case cases[] = {
      {{kind::TowerRange{0.8f}}, "frost", "Fog: tower range -20%"},
      {{kind::TowerRange{0.8f}}, "storm", "Storm: tower range -20%"},
      {{kind::TowerRange{0.8f}}, "canyon", "Sandstorm: tower range -20%"},
      {{kind::TowerRange{1.1f}}, "storm", "Storm: tower range +10%"},
      {{kind::TowerRange{1.0f}}, "Storm", "Fog: tower range +0%"},
      {{kind::Terrain{{}, 0.6f}}, "ruins", "Grasping roots: enemies struggle through the overgrowth"},
      {{kind::Terrain{{}, 0.6f}}, "swamp", "Bog: enemies wade slowly through the mud"},
      {{kind::Terrain{{}, 1.3f}}, "ruins", "Black ice: enemies slide faster over the ice"},
      {{kind::Shrines{1.25f, 1.2f}}, "any", "Shrines: towers on rune circles deal +25% damage"},
      {{kind::Eruption{5, 2}}, "any", "Eruptions: lava bursts up and halts towers"},
      {{kind::Flood{}}, "any", "Rising water: the sanctum floods wave by wave"},
      {{kind::Eclipse{0.3f}}, "any", "Eclipse: enemies arrive with 30% shields"},
  };
  for (const auto& c : cases) EXPECT_EQ(twist_descriptions(c.kind, c.theme), c.want) << c.want;
}

TEST(Twists, AWaveBoundTwistIsListedWithItsWavesAndLitOnlyWhileItActs) {
  // The shipped configuration is shared and const, so the test edits a copy of its own.
  auto config = std::make_shared<kr_sim::config::GameConfig>(*testing::shipped_config());
  auto& level = config->levels[0];
  level.map.theme = "frost";
  // Extra paths and mid-path spawns add sentences of their own, so both are cleared to leave the
  // fog as the only twist.
  level.map.extra_paths.clear();
  for (auto& wave : level.waves)
    for (auto& group : wave.groups) group.spawn_at.reset();
  // Waves are stored from 0 and shown from 1: 0 and 2 read as "waves 1, 3".
  level.modifiers = {{{0, 2}, {kind::TowerRange{0.8f}}}};
  auto sim = kr_sim::sim::Sim::create(config, 0, 1);
  TwistLine line = twist_line(sim);
  EXPECT_EQ(line.text, "Fog: tower range -20% (waves 1, 3)");
  EXPECT_FALSE(line.lit);
  // Wave 0 is one of the bound waves, so starting it lights the line and drops the list of waves.
  sim.start_wave(0);
  line = twist_line(sim);
  EXPECT_EQ(line.text, "Fog: tower range -20%");
  EXPECT_TRUE(line.lit);

  level.modifiers.clear();
  // Two waves spawn mid-path, yet the sentence may appear only once.
  level.waves[0].groups[0].spawn_at = 0.5f;
  level.waves[1].groups[0].spawn_at = 0.5f;
  level.map.extra_paths = {{{0, 0}, {1, 0}}};
  const auto plain = kr_sim::sim::Sim::create(config, 0, 1);
  line = twist_line(plain);
  EXPECT_EQ(line.text, "Two gates: enemies march from both portals  \u00b7  Open graves: the dead rise mid-path");
  EXPECT_FALSE(line.lit);
}

TEST(BossBar, TheStrongestLivingBossIsShownTheLaterOfEquals) {
  const auto config = testing::shipped_config();
  std::size_t boss_type = 0, grunt_type = 0;
  // Keeps the last index of each sort. Without any boss, boss_type would stay 0 and point at an
  // ordinary enemy, which the assertion below catches.
  for (std::size_t i = 0; i < config->enemies.size(); ++i) (config->enemies[i].boss ? boss_type : grunt_type) = i;
  ASSERT_TRUE(config->enemies[boss_type].boss);
  auto sim = kr_sim::sim::Sim::create(config, 0, 1);
  auto enemy = [&](std::size_t type, float health, float max_health) {
    kr_sim::sim::SimEnemy e;
    e.enemy_type = type;
    e.health = health;
    e.max_health = max_health;
    return e;
  };
  struct Case {
    const char* what;
    std::vector<kr_sim::sim::SimEnemy> enemies;
    std::optional<std::size_t> shown;
  };
  // Bosses rank by maximum health, not by what is left, and the later one wins a tie. Zero health
  // rules a boss out: 0 of 8000 loses to 1 of 5000.
  const Case cases[] = {
      {"none", {enemy(grunt_type, 10, 10)}, std::nullopt},
      {"the larger maximum", {enemy(boss_type, 100, 8000), enemy(boss_type, 100, 5000)}, 0},
      {"equal: the later", {enemy(boss_type, 100, 5000), enemy(boss_type, 100, 5000)}, 1},
      {"a dying boss is not shown", {enemy(boss_type, 0, 8000), enemy(boss_type, 1, 5000)}, 1},
  };
  for (const auto& c : cases) {
    // The list is replaced without stepping the simulation, so health values stay as written and
    // the result is an index into this list.
    sim.enemies = c.enemies;
    EXPECT_EQ(shown_boss(sim), c.shown) << c.what;
  }
}

}  // namespace
}  // namespace kestrune::ui::hud
