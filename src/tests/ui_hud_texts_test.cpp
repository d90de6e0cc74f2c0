/*
 * Checks the strings the HUD shows for counters, waves, the selected tower, its stats and a
 * pending sale. Most cases fill a plain set of inputs, change what they need and ask for one kind
 * of text, without running a game. Stat lines and the sale timer are tested through their own
 * functions. Names and rank multipliers are mostly read from the shipped configuration, so the
 * tests pin wording and rounding rather than balance.
 */
#include <gtest/gtest.h>

#include "ui/hud/texts.hpp"
#include "ui_game_fixture.hpp"

namespace kestrune::ui::hud {
namespace {

using K = HudTextKind;
using kr_sim::config::AttackKind;

// Owns the values that a text is made from, with defaults for a quiet level, so a case sets only
// what it is about.
struct Inputs {
  state::HudStats stats;
  state::WaveStatus waves;
  state::LevelState level;
  float speed = 1.0f;
  bool show_fps = false;
  float fps = 60.0f;
  std::optional<SelectedTowerTexts> tower;
  bool pending = false;

  std::string text(K kind) const {
    // The order must match the fields of HudTextInputs. The tower is passed as a pointer into this
    // object, or null when none is selected, and is used only during the call.
    const HudTextInputs in{stats, waves, level, *testing::shipped_config(), speed, show_fps, fps,
                           tower ? &*tower : nullptr, pending};
    return hud_text(kind, in);
  }
};

TEST(HudTexts, CountersLevelAndWaves) {
  const auto& config = *testing::shipped_config();
  struct Case {
    const char* what;
    K kind;
    std::function<void(Inputs&)> setup;
    std::string want;
  };
  // The inner lambda captures `s` by value because it outlives the call that makes it.
  auto countdown = [](float s) { return [s](Inputs& i) { i.waves.countdown = s; }; };
  // Seconds are rounded up, so 2.2 reads 3s while exactly 2.0 stays 2s; frames per second go to
  // the nearest whole number, 59.6 to 60. A level past the end uses the last of the 16, and
  // negative lives read 0. Wave indices start at 0: index 2 reads "Wave 3", and index 4 of 5 waves
  // is the final one.
  const Case cases[] = {
      {"negative lives", K::Lives, [](Inputs& i) { i.stats.lives = -3; }, "0"},
      {"gold", K::Gold, [](Inputs& i) { i.stats.gold = 325; }, "325"},
      {"level name", K::LevelTitle, [](Inputs&) {}, config.levels[0].name},
      {"challenge", K::LevelTitle, [](Inputs& i) { i.level.challenge = 2; },
       config.levels[0].name + "  \u00b7  CHALLENGE: Old Guard"},
      {"clamped level", K::LevelTitle, [](Inputs& i) { i.level.level = 99; }, config.levels[15].name},
      {"before the first wave", K::WaveCounter, [](Inputs& i) { i.waves.wave_index = 0; },
       fmt::format("Wave 0 / {}", config.levels[0].waves.size())},
      {"third wave", K::WaveCounter, [](Inputs& i) { i.waves = {std::nullopt, 2, 1, 9, true}; },
       fmt::format("Wave 3 / {}", config.levels[0].waves.size())},
      {"2.2 s", K::WaveStatus, countdown(2.2f), "Next wave in 3s"},
      {"2.0 s", K::WaveStatus, countdown(2.0f), "Next wave in 2s"},
      {"nothing yet", K::WaveStatus, [](Inputs&) {}, "Build your defenses, then start the first wave"},
      {"clearing", K::WaveStatus, [](Inputs& i) { i.waves.wave_active = true; }, "Clear the field"},
      {"one spawning", K::WaveStatus, [](Inputs& i) { i.waves.waves_spawning = 1; }, "Enemies approaching"},
      {"three at once", K::WaveStatus, [](Inputs& i) { i.waves.waves_spawning = 3; }, "3 waves attacking at once!"},
      {"speed", K::Speed, [](Inputs& i) { i.speed = 4; }, "4x"},
      {"fps off", K::Fps, [](Inputs& i) { i.fps = 59.6f; }, ""},
      {"fps on", K::Fps, [](Inputs& i) { i.show_fps = true, i.fps = 59.6f; }, "60 FPS"},
      {"start", K::WaveButton, [](Inputs& i) { i.waves.wave_count = 5; }, "Start Wave"},
      {"call early", K::WaveButton, [](Inputs& i) { i.waves = {std::nullopt, 0, 1, 5, true}; }, "Call Early +50"},
      {"next", K::WaveButton, [](Inputs& i) { i.waves = {3.0f, 1, 0, 5, true}; }, "Next Wave"},
      {"final", K::WaveButton, [](Inputs& i) { i.waves = {std::nullopt, 4, 1, 5, true}; }, "Final Wave"},
      {"no tower", K::SellLabel, [](Inputs&) {}, ""},
  };
  for (const auto& c : cases) {
    Inputs in;
    c.setup(in);
    EXPECT_EQ(in.text(c.kind), c.want) << c.what;
  }
}

TEST(HudTexts, TheSelectedTowersLevelLinePreviewAndLabels) {
  const auto& config = *testing::shipped_config();  // three ranks: levels 1 to 6
  // The literal level numbers below depend on this count. Level 3 is the bare branch and ranks
  // follow from level 4, so level 4 uses `ranks[0]` and level 6 uses `ranks[2]`.
  ASSERT_EQ(config.ranks.size(), 3u);
  const auto& archer = config.towers[0];
  ASSERT_FALSE(archer.branches.empty());
  const std::string branch = archer.branches[0].name;
  struct Case {
    const char* what;
    K kind;
    // The second argument is the pending sale flag, which lives beside the tower in the inputs and
    // not in its texts.
    std::function<void(SelectedTowerTexts&, bool&)> setup;
    std::string want;
  };
  // At the top level "Max level" wins over the map limit, and a branch index outside the list
  // falls back to the plain level line. A preview describes the step ahead: a tower at level 3
  // shows `ranks[0]`, with gains counted from its current damage and range. With no damage set,
  // the rank is described as a stronger aura.
  const Case cases[] = {
      {"level 2", K::TowerLevel, [](SelectedTowerTexts& t, bool&) { t.level = 2; }, "Level 2/6"},
      {"map limit", K::TowerLevel, [](SelectedTowerTexts& t, bool&) { t.level = 2, t.map_capped = true; },
       "Level 2/6 \u00b7 Map limit"},
      {"branch and rank", K::TowerLevel, [](SelectedTowerTexts& t, bool&) { t.level = 4, t.branch = 0; },
       branch + " " + config.ranks[0].name + " \u00b7 Level 4/6"},
      {"max level", K::TowerLevel, [](SelectedTowerTexts& t, bool&) { t.level = 6, t.branch = 0, t.map_capped = true; },
       branch + " " + config.ranks[2].name + " \u00b7 Max level"},
      {"unknown branch", K::TowerLevel, [](SelectedTowerTexts& t, bool&) { t.level = 3, t.branch = 9; }, "Level 3/6"},
      {"first upgrade", K::UpgradePreview,
       [](SelectedTowerTexts& t, bool&) { t.damage = 20, t.range = 4, t.can_upgrade = true; }, "+7 dmg\n+0.6 range"},
      {"needs a branch", K::UpgradePreview, [](SelectedTowerTexts& t, bool&) { t.level = 2, t.damage = 20; }, ""},
      {"a rank", K::UpgradePreview,
       [](SelectedTowerTexts& t, bool&) { t.level = 3, t.damage = 40, t.range = 5, t.can_upgrade = true; },
       fmt::format("{}: +{:.0f} dmg, +{:.0f}% speed\n+{:.1f} range", config.ranks[0].name,
                   40 * (config.ranks[0].damage_mult - 1), (config.ranks[0].fire_rate_mult - 1) * 100,
                   (config.ranks[0].range_mult - 1) * 5)},
      {"support rank", K::UpgradePreview,
       [](SelectedTowerTexts& t, bool&) { t.level = 3, t.range = 5, t.can_upgrade = true; },
       fmt::format("{}: stronger aura\n+{:.1f} range", config.ranks[0].name, (config.ranks[0].range_mult - 1) * 5)},
      {"targeting", K::Targeting, [](SelectedTowerTexts& t, bool&) { t.target_mode = kr_sim::sim::TargetMode::Strongest; },
       "Target: Strongest"},
      {"upgrade", K::UpgradeLabel, [](SelectedTowerTexts& t, bool&) { t.upgrade_cost = 80; }, "Upgrade 80"},
      {"sell", K::SellLabel, [](SelectedTowerTexts& t, bool&) { t.sell_value = 50; }, "Sell 50"},
      {"confirm", K::SellLabel, [](SelectedTowerTexts& t, bool& p) { t.sell_value = 50, p = true; }, "Confirm +50"},
  };
  for (const auto& c : cases) {
    Inputs in;
    SelectedTowerTexts t;
    // The id ties the texts to the configured tower whose branch names are looked up.
    t.id = archer.id;
    t.name = archer.name;
    c.setup(t, in.pending);
    // Copies `t`, so it has to come after the setup.
    in.tower = t;
    EXPECT_EQ(in.text(c.kind), c.want) << c.what;
  }
}

// The inputs 12.5, 4.25, 0.75 and 2.25 are exact in binary and lie halfway between two printed
// values, so they settle on the even digit: 12, 4.2, 0.8 and 2.2.
TEST(HudTexts, StatLinesByAttackKindWithTiesToEven) {
  AttackKind support;
  support.value = AttackKind::Support{1.25f, 1.1f, 1.0f};
  AttackKind beam;
  beam.value = AttackKind::Beam{0.5f, 2.25f};
  struct Case {
    const char* what;
    std::string got, want;
  };
  // Lines without meaning are left out: the beam has no splash or slow at 0 and shows no fire
  // rate. The support tower ignores the splash, slow and flying values passed to it, and its fire
  // rate multiplier of 1 adds no line.
  const Case cases[] = {
      {"projectile", tower_stat_lines(12.5f, 4.25f, 0.75f, 1.5f, 0.3f, true, AttackKind{}),
       "Damage  12\nRange  4.2\nFire rate  0.8/s\nSplash  1.5\nSlow  30%\nHits flying enemies"},
      {"beam", tower_stat_lines(30, 5, 1, 0, 0, false, beam), "Beam  30/s\nBurns up to  x2.2\nRange  5.0\nGround only"},
      {"support at fire rate 1", tower_stat_lines(0, 3, 0, 2, 0.5f, true, support),
       "Aura range  3.0\nDamage  +25%\nRange  +10%"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

// A sale armed at 1000 ms is pending through 3499 ms and over at 3500 ms, so the end is exclusive.
// It counts only for the tower that armed it: id 8 is not pending while 7 is.
TEST(HudTexts, APendingSaleShowsForTwoAndAHalfSeconds) {
  using std::chrono::milliseconds;
  SellConfirm confirm{PendingSale{7, milliseconds(1000)}};
  EXPECT_TRUE(sale_pending(confirm, 7, milliseconds(3499)));
  EXPECT_FALSE(sale_pending(confirm, 7, milliseconds(3500)));
  EXPECT_FALSE(sale_pending(confirm, 8, milliseconds(1500)));
  EXPECT_FALSE(sale_pending(SellConfirm{}, 7, milliseconds(1500)));
}

}  // namespace
}  // namespace kestrune::ui::hud
