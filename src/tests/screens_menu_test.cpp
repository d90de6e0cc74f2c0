/*
 * Checks which root of the interface shows in which state, what the results panel says after a
 * battle, and what the level select offers for a given save. MenuGame and ProgressedMenu run the
 * assembled game, set the page or the state, run frames and then read the entity tree.
 * ResultsScreen instead runs show_results alone over resources set by hand. Texts and button
 * actions are gathered by walking the children of a root, so the checks do not depend on positions
 * on the screen.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/hud/markers.hpp"
#include "ui/screens/level_select.hpp"
#include "ui/screens/menu_screens.hpp"
#include "ui/screens/results.hpp"
#include "ui/theme/builders.hpp"
#include "engine/ui/ui_plugin.hpp"
#include "ui_game_fixture.hpp"

namespace kestrune::ui::screens {
namespace {

using namespace engine::prelude;
using engine::ui::Display;
using state::GameState;

class MenuGame : public testing::GameFixture {
 protected:
  explicit MenuGame(save::SaveData save = {}) : GameFixture(std::move(save)) {}
  template <class Marker>
  bool shown() {
    // Only the root's own display is read. A root without a Node counts as hidden.
    const auto* node = world().get<engine::ui::Node>(only<Marker>());
    return node && node->display == Display::Flex;
  }
  // The names come in this fixed order, each with a trailing space, and the expected strings have
  // to follow it: a pause over a level reads "pause hud ".
  std::string roots() {
    std::string out;
    if (shown<MainMenuRoot>()) out += "main ";
    if (shown<LevelSelectRoot>()) out += "select ";
    if (shown<CreditsRoot>()) out += "credits ";
    if (shown<PauseRoot>()) out += "pause ";
    if (shown<ResultRoot>()) out += "results ";
    if (shown<hud::HudRoot>()) out += "hud ";
    return out;
  }
  // Only sets the resource. A frame has to run before the roots follow.
  void screen(MenuPage page, bool settings) {
    auto& s = res<UiScreen>();
    s.menu = page;
    s.settings_open = settings;
  }
  // Every action carried by a button of the subtree that is not disabled.
  std::vector<UiAction> buttons_under(Entity root) {
    std::vector<UiAction> out;
    collect_buttons(root, out);
    return out;
  }
  // Visits a node before its children, so the actions come in tree order. A disabled node loses
  // only its own action; the walk still goes on below it.
  void collect_buttons(Entity e, std::vector<UiAction>& out) {
    if (const auto* action = world().get<UiAction>(e))
      if (!world().has<theme::Disabled>(e)) out.push_back(*action);
    if (const auto* children = world().get<Children>(e))
      for (Entity child : children->entities) collect_buttons(child, out);
  }
};

TEST_F(MenuGame, RootsFollowTheStateThePageAndTheSettings) {
  EXPECT_EQ(roots(), "main ");  // the first frame
  struct Case {
    GameState state;
    MenuPage page;
    bool settings;
    std::string shown;
  };
  // The settings hide the main and pause menus beneath them but not the credits or the results.
  // The HUD goes by the state alone and stays up while paused and after the battle.
  const std::vector<Case> cases = {
      {GameState::MainMenu, MenuPage::Main, false, "main "},
      {GameState::MainMenu, MenuPage::Main, true, ""},
      {GameState::MainMenu, MenuPage::LevelSelect, false, "select "},
      {GameState::MainMenu, MenuPage::Credits, true, "credits "},
      {GameState::MainMenu, MenuPage::InLevel, false, ""},
      {GameState::MainMenu, MenuPage::Gauntlet, false, ""},
      {GameState::Gameplay, MenuPage::InLevel, false, "hud "},
      {GameState::Paused, MenuPage::InLevel, false, "pause hud "},
      {GameState::Paused, MenuPage::InLevel, true, "hud "},
      {GameState::Victory, MenuPage::InLevel, false, "results hud "},
      {GameState::GameOver, MenuPage::InLevel, true, "results hud "},
  };
  for (const Case& c : cases) {
    // The page is set before the state changes, so the frame that enters the state already sees
    // both. The cases share one game, each starting where the last one ended.
    screen(c.page, c.settings);
    enter(c.state);
    EXPECT_EQ(roots(), c.shown) << static_cast<int>(c.state) << " page " << static_cast<int>(c.page)
                                << " settings " << c.settings;
  }
}

// A root carrying two markers follows the rule of the first in the markers' order.
TEST_F(MenuGame, ARootWithTwoMarkersFollowsTheFirst) {
  // Spawned hidden, so the Flex expected below must come from the system and not from the spawn.
  engine::ui::Node hidden;
  hidden.display = Display::None;
  const Entity both = world().spawn(hidden, MainMenuRoot{}, hud::HudRoot{});
  const auto display = [&] { return world().get<engine::ui::Node>(both)->display; };
  screen(MenuPage::Main, false);
  frame();
  EXPECT_EQ(display(), Display::Flex);  // the HUD's rule would hide it in the menu
  enter(GameState::Gameplay);
  EXPECT_EQ(display(), Display::None);  // and show it in a level
}

TEST_F(MenuGame, CreditsNameTheFontsAndEveryIcon) {
  const std::string text = credits_text();
  EXPECT_NE(text.find("Cinzel and Inter"), std::string::npos);
  EXPECT_NE(text.find("lives: \"hearts\""), std::string::npos);
  EXPECT_NE(text.find("CC BY 3.0"), std::string::npos);
}

struct ResultCase {
  std::string name;
  GameState outcome;
  // 0 is easy and 2 is hard; a defeat at 0 has nothing easier left to offer.
  std::uint8_t difficulty;
  // 255 means no challenge was played; 0 is Iron Will and 1 is Heroic.
  std::uint8_t challenge;
  // Counts from 0, so 15 is the last level.
  std::size_t level;
  // The number of open levels. After level 1 the next is level 2, which is open with 3 unlocked
  // and locked with 2.
  std::uint64_t unlocked;
  std::vector<std::string> texts;      // shown
  std::vector<std::string> not_texts;  // absent
};

// The results system alone over plain resources, so the battle's copies do not overwrite the figures.
class ResultsScreen : public ::testing::Test {
 protected:
  ResultsScreen() {
    app.add_plugins(HeadlessPlugins{}, engine::ui::UiPlugin{});
    app.init_state(GameState::MainMenu);
    app.insert_resource(state::LoadedConfig{testing::shipped_config()});
    app.insert_resource(theme::UiAssets{});
    // The lives are below zero on purpose of the check: the panel has to show "0 / 20", not -3.
    app.insert_resource(state::HudStats{-3, 20, 0, 1234});
    state::WaveStatus waves;
    // Index 2 reads as wave "3 / 10" after a defeat. A victory shows "10 / 10" although the index
    // is the same.
    waves.wave_index = 2;
    waves.wave_count = 10;
    app.insert_resource(waves);
    app.insert_resource(LastVictory{255, 2});
    app.add_systems(Update, show_results);
    panel = app.world().spawn(engine::ui::Node{}, ResultContent{});
  }
  std::vector<std::string> show(const ResultCase& c) {
    state::LevelState level;
    level.level = c.level;
    level.difficulty = c.difficulty;
    level.challenge = c.challenge;
    app.insert_resource(level);
    save::SaveData save;
    save.unlocked_levels = c.unlocked;
    app.insert_resource(save);
    // Passing through Gameplay makes each outcome a fresh entry, even when the case before ended
    // in the same state, as the defeats do.
    app.world().resource_mut<NextState<GameState>>()->set(GameState::Gameplay);
    app.update();
    app.world().resource_mut<NextState<GameState>>()->set(c.outcome);
    app.update();
    std::vector<std::string> texts;
    collect(panel, texts);
    return texts;
  }
  // Gathers the texts depth first, a node before its children.
  void collect(Entity e, std::vector<std::string>& out) {
    if (const auto* text = app.world().get<engine::ui::Text>(e)) out.push_back(text->value);
    if (const auto* children = app.world().get<Children>(e))
      for (Entity child : children->entities) collect(child, out);
  }
  App app;
  Entity panel;
};

TEST_F(ResultsScreen, TitleFiguresAndTheWaysOnward) {
  // On the last level even 17 unlocked levels must not bring up "Next Level", so the count of open
  // levels alone does not decide it.
  const std::vector<ResultCase> cases = {
      {"defeat at hard", GameState::GameOver, 2, 255, 1, 3,
       {"The Keep Has Fallen", "Try Again", "Try on Easy", "Level Select", "3 / 10", "0 / 20", "1234"},
       {"Next Level", "Victory"}},
      {"defeat at easy", GameState::GameOver, 0, 255, 1, 3, {"Try Again"}, {"Try on Easy"}},
      {"defeat in a challenge", GameState::GameOver, 1, 1, 1, 3, {"Challenge: Heroic"}, {"Try on Easy"}},
      {"victory, next open", GameState::Victory, 1, 255, 1, 3, {"Victory", "Next Level", "Play Again", "10 / 10"}, {}},
      {"victory, next locked", GameState::Victory, 1, 255, 1, 2, {"Play Again"}, {"Next Level"}},
      {"victory on the last level", GameState::Victory, 1, 255, 15, 17, {"Play Again", "Level Select"}, {"Next Level"}},
      {"challenge won", GameState::Victory, 1, 0, 1, 3, {"Challenge won: Iron Will", "A star for the Codex."}, {}},
  };
  for (const ResultCase& c : cases) {
    const auto texts = show(c);
    // Compares whole texts, so "Victory" is not found inside a longer line.
    auto has = [&](const std::string& t) { return std::find(texts.begin(), texts.end(), t) != texts.end(); };
    for (const auto& t : c.texts) EXPECT_TRUE(has(t)) << c.name << ": " << t;
    for (const auto& t : c.not_texts) EXPECT_FALSE(has(t)) << c.name << ": " << t;
  }
}

TEST_F(MenuGame, NewSaveOpensOnlyTheFirstLevel) {
  screen(MenuPage::LevelSelect, false);
  frame();
  frame();
  const Entity content = only<LevelSelectContent>();
  std::vector<std::size_t> playable;
  for (const UiAction& a : buttons_under(content))
    if (const auto* play = std::get_if<UiAction::PlayLevel>(&a.value)) playable.push_back(play->level);
  // buttons_under leaves out disabled buttons, so a locked level does not appear here.
  EXPECT_EQ(playable, (std::vector<std::size_t>{0}));
  EXPECT_TRUE(shows_text(content, "Choose Your Battle"));
  EXPECT_TRUE(shows_text(content, "Act IV"));
  EXPECT_TRUE(shows_text(content, "Millbrook Ford"));
  bool lists_new = false;
  // Looks for the prefix only, so what is new in a level may change without breaking the test.
  for (const auto& t : texts_under(content)) lists_new = lists_new || t.rfind("New: ", 0) == 0;
  EXPECT_TRUE(lists_new);
}

// Five open levels, but stars and a won challenge on level 0 alone. The keys join the level's
// index and a name.
save::SaveData won_first_level() {
  save::SaveData save;
  save.unlocked_levels = 5;
  save.stars["0:easy"] = 2;
  save.challenges = {"0:iron_will"};
  return save;
}

class ProgressedMenu : public MenuGame {
 protected:
  ProgressedMenu() : MenuGame(won_first_level()) {}
};

TEST_F(ProgressedMenu, ChallengesOfWonLevelsAndTheirHints) {
  screen(MenuPage::LevelSelect, false);
  frame();
  frame();
  std::vector<std::size_t> playable;
  std::vector<std::pair<std::size_t, kr_sim::config::ChallengeKind>> challenges;
  for (const UiAction& a : buttons_under(only<LevelSelectContent>())) {
    if (const auto* play = std::get_if<UiAction::PlayLevel>(&a.value)) playable.push_back(play->level);
    if (const auto* ch = std::get_if<UiAction::PlayChallenge>(&a.value)) challenges.emplace_back(ch->level, ch->challenge);
  }
  // Five unlocked levels are the indices 0 to 4.
  EXPECT_EQ(playable, (std::vector<std::size_t>{0, 1, 2, 3, 4}));
  // Without this the loop below would pass on an empty list.
  ASSERT_FALSE(challenges.empty());
  // Levels 1 to 4 are open but have no stars, so they offer no challenges yet.
  for (const auto& [level, kind] : challenges) EXPECT_EQ(level, 0u);

  QueryState<const ChallengeHint&> hints(world());
  std::vector<std::string> texts;
  for (const ChallengeHint& h : hints.query(world())) texts.push_back(h.text);
  bool iron_won = false, heroic_open = false;
  for (const auto& t : texts) {
    // Start and end are matched and the middle is left free. Iron Will is in the save and ends in
    // "Won", while Heroic is not and still promises its star.
    iron_won = iron_won || (t.rfind("Iron Will \u2014 ", 0) == 0 && t.ends_with("  \u00b7  Won"));
    heroic_open = heroic_open || (t.rfind("Heroic \u2014 Enemies have", 0) == 0 && t.ends_with("(played on Normal)  \u00b7  +1 star"));
  }
  EXPECT_TRUE(iron_won);
  EXPECT_TRUE(heroic_open);
}

}  // namespace
}  // namespace kestrune::ui::screens
