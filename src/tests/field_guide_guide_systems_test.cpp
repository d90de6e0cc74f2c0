/*
 * Runs the field guide inside a real game fixture: opening and closing, its hold on the battle
 * clock, the choice of page, the order of competing inputs and scrolling. Input enters in three
 * ways, as buttons that press_buttons marks as pressed, as keys, and as requests pushed straight
 * into FieldGuide, and it takes effect in the next frame. The tests then read the FieldGuide
 * resource, the virtual clock, the simulation and the interface tree. Tests that look at the
 * panel's content usually run a second frame first.
 */
#include "ui/field_guide/guide_systems.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/style.hpp"
#include "engine/ui/tree.hpp"
#include "engine/window/window_plugin.hpp"
#include "ui/field_guide/roster.hpp"
#include "ui/mod/game_ui_plugin.hpp"
#include "ui_game_fixture.hpp"

namespace kestrune::ui::field_guide {
namespace {

using namespace engine::prelude;
using engine::input::KeyCode;
using engine::ui::Display;
using engine::ui::Interaction;
using state::GameState;

// A button the next frame presses, after the pointer's picking and before the interface reads it.
struct PressNow {};

void press_buttons(Query<Entity, Interaction&, With<PressNow>> buttons, Commands commands) {
  buttons.for_each([&](Entity e, Mut<Interaction> interaction) {
    *interaction = Interaction::Pressed;
    // The marker goes at once, so a button is pressed by this system in one frame only.
    commands.entity(e).remove<PressNow>();
  });
}

class GuideGame : public testing::GameFixture {
 protected:
  GuideGame() {
    // It must run before the clicks are read, or the press would miss that frame.
    game.add_systems(Update, system(press_buttons, "press_buttons").before(UiChain::clicks));
    enter(GameState::Gameplay);
  }
  // Read without marking anything changed.
  const FieldGuide& guide() { return *world().resource<FieldGuide>(); }
  bool clock_paused() { return world().resource<VirtualTime>()->is_paused(); }
  // The button stands apart from the panel: it carries the action but needs no place on the
  // screen. Nothing happens until the next frame.
  void press(GuideAction action) { world().spawn(Interaction::None, UiAction{UiAction::FieldGuide{action}}, PressNow{}); }
  // A fresh press, also of a key pressed in an earlier frame.
  void key(KeyCode k) {
    // Without the release, a key still held from an earlier frame would not count as newly
    // pressed.
    input->keys.release(k);
    input->keys.press(k);
  }
  // Bypasses the buttons; the queue is worked off in the next frame, after the clicks.
  void request(GuideAction action) { res<FieldGuide>().requests.push_back(action); }
  Display backdrop() {
    QueryState<const engine::ui::Node&, With<GuideBackdrop>> q(world());
    for (const auto& node : q.query(world())) return node.display;
    return Display::Flex;
  }
  Entity panel() { return only<GuidePanel>(); }
  Entity roster_list() {
    // The page column scrolls too, so it has to be excluded to leave the list.
    QueryState<Entity, With<GuideScroll>, Without<GuidePageColumn>> q(world());
    for (Entity e : q.query(world())) return e;
    return {};
  }
  // A rebuild spawns new children, so comparing this entity before and after tells whether the
  // panel was rebuilt.
  Entity first_content() {
    const auto* children = world().get<Children>(panel());
    return children && !children->entities.empty() ? children->entities.front() : Entity{};
  }
  // The kinds of level 0 of the running battle.
  std::vector<LevelEnemyEntry> roster() { return level_roster(*sim().config, sim().level_index); }
  // A kind that the running level never brings.
  std::size_t stranger() {
    // Finds the first index in the configuration that the roster lacks. If there is none the test
    // is marked as failed, and the 0 only lets it run on.
    const auto kinds = roster();
    for (std::size_t i = 0; i < sim().config->enemies.size(); ++i)
      if (std::none_of(kinds.begin(), kinds.end(), [&](const LevelEnemyEntry& e) { return e.enemy == i; }))
        return i;
    ADD_FAILURE() << "every kind is in the level";
    return 0;
  }
  // Replaces the battle with level `level` of `config`, as if it had been loaded that way.
  void use_config(std::shared_ptr<const kr_sim::config::GameConfig> config, std::size_t level = 0) {
    // The loaded configuration, the simulation and the level number have to agree, so all three
    // are replaced before the next frame runs.
    world().insert_resource(state::LoadedConfig{config});
    world().insert_resource(kr_sim::sim::Sim::create(config, level, 1));
    res<state::LevelState>().level = level;
    frame();
  }
};

TEST_F(GuideGame, BOpensAndClosesOnlyInGameplayAndFreezesTheBattle) {
  frame();
  const float before = sim().elapsed;
  ASSERT_GT(before, 0.0f) << "the battle runs before the guide opens";
  key(KeyCode::B);
  frame();
  ASSERT_TRUE(guide().open);
  EXPECT_TRUE(clock_paused());
  EXPECT_EQ(backdrop(), Display::Flex);
  // Taken after the opening frame, so whatever that frame still simulated is not counted against
  // the guide.
  const float frozen = sim().elapsed;
  for (int i = 0; i < 5; ++i) frame();
  EXPECT_EQ(sim().elapsed, frozen) << "no fixed step runs while the guide is open";
  EXPECT_EQ(game_state(), GameState::Gameplay);

  key(KeyCode::B);
  frame();
  EXPECT_FALSE(guide().open);
  EXPECT_FALSE(clock_paused());
  EXPECT_EQ(backdrop(), Display::None);
  // The frame that closed the guide need not have moved the battle yet; this one must.
  frame();
  EXPECT_GT(sim().elapsed, frozen);

  // Outside a battle both ways in are tried, first the key and then the button.
  enter(GameState::MainMenu);
  key(KeyCode::B);
  frame();
  EXPECT_FALSE(guide().open) << "B outside a battle";
  press(guide_action::Toggle{});
  frame();
  EXPECT_FALSE(guide().open) << "the guide button outside a battle";
}

TEST_F(GuideGame, EscapeClosesTheGuideAndDoesNothingElse) {
  key(KeyCode::B);
  frame();
  ASSERT_TRUE(guide().open);
  key(KeyCode::Escape);
  frame();
  // One more frame gives a pause menu wrongly asked for by the same key the time to appear.
  frame();
  EXPECT_FALSE(guide().open);
  EXPECT_EQ(game_state(), GameState::Gameplay) << "the pause menu stays shut";
  EXPECT_FALSE(clock_paused());
}

TEST_F(GuideGame, AClockPausedBeforeOpeningStaysPaused) {
  res<VirtualTime>().pause();
  key(KeyCode::B);
  frame();
  ASSERT_TRUE(guide().open);
  // The flag records whether the guide itself stopped the clock. It did not here, so closing must
  // not start it again.
  EXPECT_FALSE(guide().paused_clock);
  key(KeyCode::B);
  frame();
  EXPECT_FALSE(guide().open);
  EXPECT_TRUE(clock_paused());
}

TEST_F(GuideGame, LosingTheFocusLeavesThePauseMenuOverAFrozenClock) {
  engine::window::PrimaryWindow window;
  // The window has to be focused for a frame first, so that what follows is a loss of focus.
  window.focused = true;
  world().insert_resource(window);
  frame();
  key(KeyCode::B);
  frame();
  ASSERT_TRUE(guide().open);
  res<engine::window::PrimaryWindow>().focused = false;
  frame();
  frame();
  ASSERT_EQ(game_state(), GameState::Paused);
  EXPECT_FALSE(guide().open);
  // The guide gives up its claim on the clock as the pause menu takes over. The clock stays
  // stopped, and Resume is what starts it again.
  EXPECT_FALSE(guide().paused_clock);
  EXPECT_TRUE(clock_paused()) << "the pause menu must not stand over a running battle";

  apply(UiAction::Resume{});
  frame();
  EXPECT_EQ(game_state(), GameState::Gameplay);
  EXPECT_FALSE(clock_paused());
}

TEST_F(GuideGame, PreviewIconsOpenTheirEnemyAndSwitchWithoutPausingTwice) {
  const auto kinds = roster();
  ASSERT_GE(kinds.size(), 2u);
  press(guide_action::Toggle{kinds[1].enemy});
  frame();
  ASSERT_TRUE(guide().open);
  EXPECT_EQ(guide().page, GuidePage{pages::Enemy{kinds[1].enemy}});
  // While the guide is open, an enemy's icon turns the page instead of closing it.
  press(guide_action::Toggle{kinds[0].enemy});
  frame();
  EXPECT_TRUE(guide().open);
  EXPECT_EQ(guide().page, GuidePage{pages::Enemy{kinds[0].enemy}});
  // Were the flag set again here, it would note a clock already stopped and become false, and the
  // Close below would leave the battle frozen.
  EXPECT_TRUE(guide().paused_clock) << "the second icon must not take the first opening's memory";
  press(guide_action::Close{});
  frame();
  EXPECT_FALSE(clock_paused());
}

TEST_F(GuideGame, ReopeningPicksAGeneralPageOrAnEnemyOfThisLevel) {
  const auto kinds = roster();
  ASSERT_FALSE(kinds.empty());
  struct Case {
    const char* name;
    std::optional<GuidePage> before;
    std::optional<GuidePage> after;
  };
  // The last page is kept if it is a general one or an enemy of this level. Anything else falls
  // back to the first kind of the roster.
  const std::vector<Case> cases = {
      {"nothing seen yet", std::nullopt, pages::Enemy{kinds.front().enemy}},
      {"an enemy of another level", pages::Enemy{stranger()}, pages::Enemy{kinds.front().enemy}},
      {"an enemy of this level", pages::Enemy{kinds.back().enemy}, pages::Enemy{kinds.back().enemy}},
      {"an enemy outside the configuration", pages::Enemy{9999}, pages::Enemy{kinds.front().enemy}},
      {"the symbols", pages::Symbols{}, pages::Symbols{}},
      {"the synergies", pages::Synergies{}, pages::Synergies{}},
  };
  for (const Case& c : cases) {
    // Set while the guide is closed, as if left over from an earlier visit.
    res<FieldGuide>().page = c.before;
    key(KeyCode::B);
    frame();
    EXPECT_TRUE(guide().open) << c.name;
    EXPECT_EQ(guide().page, c.after) << c.name;
    // Closes it again, so that B opens it in the next case.
    key(KeyCode::B);
    frame();
  }
}

TEST_F(GuideGame, AnEnemyOutsideTheConfigurationShowsAnEmptyPage) {
  press(guide_action::Toggle{9999});
  frame();
  frame();
  ASSERT_TRUE(guide().open);
  // An enemy asked for directly is kept as it is; only opening with B replaces an unusable page.
  EXPECT_EQ(guide().page, GuidePage{pages::Enemy{9999}});
  EXPECT_TRUE(shows_text(panel(), "FIELD GUIDE"));
  EXPECT_FALSE(shows_text(panel(), "Traits"));
}

TEST_F(GuideGame, AnEmptyRosterListsOnlyTheGeneralPages) {
  // A copy, so the shared configuration of the other tests stays as it is.
  auto config = std::make_shared<kr_sim::config::GameConfig>(*testing::shipped_config());
  // One wave of a kind nobody defines: the run goes on, the roster stays empty.
  auto& waves = config->levels[0].waves;
  waves.resize(1);
  waves[0].groups.resize(1);
  waves[0].groups[0].enemy_id = "nobody";
  use_config(config);
  key(KeyCode::B);
  frame();
  frame();
  ASSERT_TRUE(guide().open);
  // There is no first kind to fall back on, so no page is chosen at all.
  EXPECT_EQ(guide().page, std::nullopt);
  const auto texts = texts_under(roster_list());
  const std::vector<std::string> want = {"What the symbols mean",
                                         fmt::format("Tower synergies  0/{}", config->synergies.size())};
  EXPECT_EQ(texts, want);
  const auto summary = texts_under(panel());
  EXPECT_NE(std::find_if(summary.begin(), summary.end(),
                         [](const std::string& s) { return s.find("  \u00b7  0 foes  \u00b7  ") != std::string::npos; }),
            summary.end());
  EXPECT_TRUE(shows_text(panel(), "What the symbols mean")) << "no page shows the symbols";
}

TEST_F(GuideGame, ClickingTheShownEntryKeepsThePanelAnotherRebuildsIt) {
  const auto kinds = roster();
  ASSERT_GE(kinds.size(), 2u);
  press(guide_action::Toggle{kinds[0].enemy});
  frame();
  frame();
  const Entity built = first_content();
  // Without this check two missing panels would count as unchanged.
  ASSERT_NE(built, Entity{});
  press(guide_action::ShowPage{pages::Enemy{kinds[0].enemy}});
  frame();
  frame();
  EXPECT_EQ(first_content(), built) << "the same page again";
  press(guide_action::ShowPage{pages::Enemy{kinds[1].enemy}});
  frame();
  frame();
  EXPECT_NE(first_content(), built);
  // The entry now shown is the one drawn as primary.
  std::vector<theme::ButtonKind> kinds_drawn;
  QueryState<const UiAction&, const theme::ButtonKind&> buttons(world());
  // Entries are told apart from other buttons by their action: only those that show a page matter.
  // The press helper gives its own buttons no ButtonKind, so the query asks for one.
  for (auto [action, kind] : buttons.query(world())) {
    const auto* request = std::get_if<UiAction::FieldGuide>(&action.value);
    if (!request) continue;
    const auto* show = std::get_if<guide_action::ShowPage>(&request->action);
    if (!show) continue;
    const bool shown = show->page == GuidePage{pages::Enemy{kinds[1].enemy}};
    EXPECT_EQ(kind, shown ? theme::ButtonKind::Primary : theme::ButtonKind::Ghost);
  }
}

TEST_F(GuideGame, ActionsApplyInTheOrderClicksRequestsBEscapeAutomaticClose) {
  const auto kinds = roster();
  ASSERT_FALSE(kinds.empty());
  // A request after a click wins.
  press(guide_action::ShowPage{pages::Symbols{}});
  // Both name a page in the same frame, so the one applied last decides.
  request(guide_action::ShowPage{pages::Synergies{}});
  frame();
  EXPECT_EQ(guide().page, GuidePage{pages::Synergies{}});
  // The queue must be emptied, or the same request would turn the page again in each later frame.
  EXPECT_TRUE(guide().requests.empty());

  // B after a request: the request keeps the guide open on its enemy, then B closes it.
  key(KeyCode::B);
  frame();
  ASSERT_TRUE(guide().open);
  // In the other order B would close the guide and the request would open it again, so the closed
  // guide below proves that B came second.
  request(guide_action::Toggle{kinds[0].enemy});
  key(KeyCode::B);
  frame();
  EXPECT_FALSE(guide().open);
  EXPECT_EQ(guide().page, GuidePage{pages::Enemy{kinds[0].enemy}});

  // Escape counts only when the guide was open as the frame began: B opens, Escape is not added.
  key(KeyCode::B);
  key(KeyCode::Escape);
  frame();
  EXPECT_TRUE(guide().open);

  // A new run closes after a click that would have kept the guide open.
  world().insert_resource(kr_sim::sim::Sim::create(sim().config, 1, 1));
  press(guide_action::Toggle{kinds[0].enemy});
  frame();
  EXPECT_FALSE(guide().open);
}

TEST_F(GuideGame, LeavingTheBattleOrStartingAnotherClosesTheGuide) {
  key(KeyCode::B);
  frame();
  ASSERT_TRUE(guide().open);
  enter(GameState::MainMenu);
  frame();
  EXPECT_FALSE(guide().open);
  EXPECT_EQ(backdrop(), Display::None);

  enter(GameState::Gameplay);
  // The battle's clock must have moved before the guide freezes it, or starting over could not be
  // told from standing still.
  for (int i = 0; i < 3; ++i) frame();
  key(KeyCode::B);
  frame();
  ASSERT_TRUE(guide().open);
  ASSERT_GT(sim().elapsed, 0.0f);
  apply(UiAction::RestartLevel{});  // the same level again: its clock starts over
  frame();
  frame();
  EXPECT_FALSE(guide().open);
  EXPECT_FALSE(clock_paused());
}

TEST_F(GuideGame, ABackdropClickNeitherClosesNorReachesTheField) {
  key(KeyCode::B);
  frame();
  ASSERT_TRUE(guide().open);
  *world().get_mut<Interaction>(only<GuideBackdrop>()) = Interaction::Pressed;
  // The press was written straight onto the backdrop, which already exists, so no helper button is
  // needed.
  frame();
  EXPECT_TRUE(guide().open);
  // The component's presence is what is checked: it keeps the click from the field below.
  EXPECT_TRUE(world().get<theme::BlocksWorldInput>(only<GuideBackdrop>()));
}

TEST_F(GuideGame, SynergyCountsMatchIdsExactly) {
  const auto& config = *sim().config;
  ASSERT_GE(config.synergies.size(), 2u);
  auto& save = res<save::SaveData>();
  // Of the three saved ids only the first may count. The second names no synergy, and the one
  // added below has the wrong case.
  save.discovered_synergies = {config.synergies[0].id, "no_such_synergy"};
  std::string upper = config.synergies[1].id;
  // The cast is needed because toupper is undefined for a negative char.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  save.discovered_synergies.insert(upper);
  key(KeyCode::B);
  frame();
  frame();
  EXPECT_TRUE(shows_text(roster_list(), fmt::format("Tower synergies  1/{}", config.synergies.size())));
}

}  // namespace
}  // namespace kestrune::ui::field_guide

namespace kestrune::ui::field_guide {
namespace {

TEST_F(GuideGame, TheWheelMovesTheListByLinesWithinItsContent) {
  // The last level brings the most kinds, more than the list shows at once.
  use_config(testing::shipped_config(), testing::shipped_config()->levels.size() - 1);
  key(KeyCode::B);
  frame();
  frame();
  ASSERT_TRUE(guide().open);
  const Entity list = roster_list();
  const auto& context = *world().resource<engine::ui::UiContext>();
  const engine::ui::ComputedNode& box = context.tree().computed(context.node(list));
  // How far the list can scroll: the content's height beyond the visible box, scaled to the unit
  // of the scroll offset.
  const float room = (box.content_size.y - box.size.y) * box.inverse_scale_factor;
  // Two lines of 48 each. The first steps reach 58, which must not be cut off by the end.
  ASSERT_GT(room, 96.0f) << "the list must overflow for this test";
  // The wheel acts on what lies under the cursor, and the frame after this lets the interface
  // notice the hover.
  input->cursor_position = (box.min + box.max) * 0.5f;
  frame();
  ASSERT_TRUE(world().get<engine::ui::RelativeCursorPosition>(list)->over);
  const auto scroll = [&] { return world().get<engine::ui::ScrollPosition>(list)->offset.y; };

  struct Step {
    engine::input::MouseWheel wheel;
    float want;
  };
  // Each step starts where the last one stopped: 0 + 48 = 48, + 10 = 58, - 48 = 10. Then 10 - 240
  // stops at 0, and 48000 stops at the end of the list.
  const std::vector<Step> steps = {
      {{0, -1, engine::input::ScrollUnit::Line}, 48},      // towards the user: down the list
      {{0, -10, engine::input::ScrollUnit::Pixel}, 58},    // pixels as they come
      {{0, 1, engine::input::ScrollUnit::Line}, 10},       // away from the user: back up
      {{0, 5, engine::input::ScrollUnit::Line}, 0},        // never above the top
      {{0, -1000, engine::input::ScrollUnit::Line}, room},  // never past the end
  };
  for (const Step& step : steps) {
    input->wheel.push_back(step.wheel);
    frame();
    EXPECT_FLOAT_EQ(scroll(), step.want) << step.wheel.y;
  }

  // A page taller than the panel scrolls under the cursor; the list, rebuilt, starts at the top.
  request(guide_action::ShowPage{pages::Synergies{}});
  frame();
  frame();
  // Looked up after the rebuild, which replaced the panel's entities.
  const Entity column = only<GuidePageColumn>();
  const engine::ui::ComputedNode& page = context.tree().computed(context.node(column));
  // Two lines must fit, or the offset checked below would be cut short.
  ASSERT_GT((page.content_size.y - page.size.y) * page.inverse_scale_factor, 96.0f);
  input->cursor_position = (page.min + page.max) * 0.5f;
  frame();
  input->wheel.push_back({0, -2, engine::input::ScrollUnit::Line});
  frame();
  EXPECT_FLOAT_EQ(world().get<engine::ui::ScrollPosition>(column)->offset.y, 96.0f);
  // The list is fetched again, since the entity held in list belongs to the panel before the
  // rebuild. Its offset also shows that the wheel over the page didn't move the list.
  EXPECT_FLOAT_EQ(world().get<engine::ui::ScrollPosition>(roster_list())->offset.y, 0.0f);
}

}  // namespace
}  // namespace kestrune::ui::field_guide
