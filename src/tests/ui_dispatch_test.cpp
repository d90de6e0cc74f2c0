/*
 * Exercises the pure rules for game speed and ability loadout, then the action dispatcher and the
 * hotkeys on a fully assembled headless game. An action passes through apply(), which runs the
 * dispatcher once as a system, and the tests read the resources it wrote straight afterwards. A
 * change of game state is only requested there and takes hold in the next frame(), so a frame has
 * to run before game_state() is read. Key tests enter one step earlier: press() feeds the keyboard
 * state to handle_hotkeys and then runs that frame itself.
 */
#include <gtest/gtest.h>

#include "ui/actions/handlers.hpp"
#include "ui_game_fixture.hpp"

namespace kestrune::ui {
namespace {

using engine::input::KeyCode;
using engine::prelude::seconds;
using state::GameState;

TEST(Dispatch, GameSpeedCyclesOneTwoFourAndFallsBackToOne) {
  // Only 1 and 2 step upwards. Every other input listed, whether the top speed 4 or a value
  // outside the cycle such as 3, 0.5 or 0, lands on 1.
  const std::pair<float, float> cases[] = {{1, 2}, {2, 4}, {4, 1}, {3, 1}, {0.5f, 1}, {0, 1}};
  for (auto [from, to] : cases) EXPECT_EQ(next_game_speed(from), to) << from;
}

// The loadout holds at most three ids and a new one goes to the end. When it is full, an entry
// that is locked or missing from the configuration gives way before the first usable one. With 3
// levels unlocked, barricade (4) is locked, so adding time_rift to meteor, barricade, blizzard
// drops barricade and keeps meteor.
TEST(Dispatch, LoadoutTogglesAndEvictsTheUnusableEntryFirst) {
  const auto& config = *testing::shipped_config();  // blizzard unlocks at 2, barricade at 4
  using L = std::vector<std::string>;
  struct Case {
    const char* what;
    L loadout;
    std::string toggled;
    // Compared with each ability's unlock level; 10 is enough for every known id in these cases.
    std::uint64_t unlocked;
    L want;
  };
  const Case cases[] = {
      {"an equipped id is removed", {"meteor", "blizzard"}, "meteor", 10, {"blizzard"}},
      {"room left: appended", {"meteor"}, "blizzard", 10, {"meteor", "blizzard"}},
      {"three usable: the first goes", {"meteor", "blizzard", "barricade"}, "time_rift", 10,
       {"blizzard", "barricade", "time_rift"}},
      {"a locked entry goes first", {"meteor", "barricade", "blizzard"}, "time_rift", 3,
       {"meteor", "blizzard", "time_rift"}},
      {"an unknown entry goes first", {"meteor", "blizzard", "nothing"}, "barricade", 10,
       {"meteor", "blizzard", "barricade"}},
  };
  for (const auto& c : cases) EXPECT_EQ(toggled_loadout(c.loadout, c.toggled, config, c.unlocked), c.want) << c.what;
}

class DispatchGame : public testing::GameFixture {};

// From the starting speed 1, two presses give 2 and then 4. No frame runs in between, so the
// dispatcher itself must keep the setting and the virtual clock equal.
TEST_F(DispatchGame, SpeedButtonSetsTheVirtualClock) {
  apply(UiAction::ToggleSpeed{});
  apply(UiAction::ToggleSpeed{});
  EXPECT_EQ(res<state::GameSpeed>().speed, 4.0f);
  EXPECT_EQ(world().resource<engine::time::VirtualTime>()->relative_speed(), 4.0);
}

// A sale needs two presses on one tower less than 2.5 s apart. The limit is exclusive: 2.499 s
// sells, while exactly 2.5 s counts as a new first press. Pressing on another tower moves the
// arming there, so A, B leaves both standing and A, B, B sells only B.
TEST_F(DispatchGame, SaleConfirmsOnlyASecondPressOnTheSameTowerWithinTwoAndAHalfSeconds) {
  struct Press {
    double at;  // real seconds
    int tower;  // 0 or 1
  };
  struct Case {
    const char* what;
    std::vector<Press> presses;
    bool sold0, sold1;
  };
  const Case cases[] = {
      {"twice in 1 s", {{0, 0}, {1.0, 0}}, true, false},
      {"twice, just inside", {{0, 0}, {2.499, 0}}, true, false},
      {"2.5 s later only re-arms", {{0, 0}, {2.5, 0}}, false, false},
      {"re-armed, then confirmed", {{0, 0}, {2.5, 0}, {3.0, 0}}, true, false},
      {"A then B re-arms for B", {{0, 0}, {0.5, 1}}, false, false},
      {"A, B, B sells B", {{0, 0}, {0.5, 1}, {1.0, 1}}, false, true},
  };
  enter(GameState::Gameplay);
  for (const auto& c : cases) {
    // Each case gets a restarted level, so towers left by the previous case do not occupy the
    // cells.
    apply(UiAction::RestartLevel{});
    frame();
    std::uint32_t ids[2];
    // Braced initialisers run left to right, so the second free_cell() searches a grid on which
    // the first tower already stands.
    const engine::ecs::Entity views[2] = {stand_tower(0, free_cell(0), &ids[0]), stand_tower(0, free_cell(1), &ids[1])};
    double now = 0;
    for (const auto& p : c.presses) {
      // The clock takes a step, not an absolute time. Presses at 0, 2.5 and 3.0 advance it by 0,
      // 2.5 and 0.5, and the last step is short enough to confirm the sale armed at 2.5.
      res<engine::time::RealTime>().update_by(seconds(p.at - now));
      now = p.at;
      // SellTower carries no tower of its own and acts on the selection, which therefore has to be
      // set before each press.
      res<state::SelectedEntity>().entity = views[p.tower];
      apply(UiAction::SellTower{});
    }
    // A sale must clear the simulation's tower, the view entity and the entry linking the two. The
    // entity is checked for the first tower and the entry for the second.
    EXPECT_EQ(sim().tower(ids[0]) == nullptr, c.sold0) << c.what;
    EXPECT_EQ(sim().tower(ids[1]) == nullptr, c.sold1) << c.what;
    EXPECT_EQ(world().contains(views[0]), !c.sold0) << c.what;
    EXPECT_EQ(res<sim_bridge::SimEntities>().towers.contains(ids[1]), !c.sold1) << c.what;
  }
}

TEST_F(DispatchGame, RefusedActionsChangeNothing) {
  // Last level: no next one. No stars: no challenge. Difficulty 3 would index past the save's names.
  res<save::SaveData>().unlocked_levels = 16;
  enter(GameState::Gameplay);
  // Level indices start at 0, so 15 is the last of the 16 unlocked levels.
  apply(UiAction::PlayLevel{15});
  frame();
  apply(UiAction::NextLevel{});
  EXPECT_EQ(sim().level_index, 15u);
  apply(UiAction::PlayChallenge{3, kr_sim::config::ChallengeKind::Heroic});
  EXPECT_EQ(res<state::LevelState>().challenge, state::no_challenge);
  EXPECT_EQ(sim().level_index, 15u);
  // Both copies of the difficulty, the level's number and the save's enum, must keep their default
  // of 1 and normal.
  apply(UiAction::SetDifficulty{3});
  EXPECT_EQ(res<state::LevelState>().difficulty, 1);
  EXPECT_EQ(res<save::SaveData>().difficulty, save::Difficulty::normal);
  // A locked level is refused.
  res<save::SaveData>().unlocked_levels = 2;
  // With two levels unlocked only indices 0 and 1 may be played, so 2 is the first one refused.
  apply(UiAction::PlayLevel{2});
  EXPECT_EQ(sim().level_index, 15u);
}

// Resume is sent first from the main menu, where it must not start a game, and then from the pause
// menu. The virtual clock has to stop and restart together with the state.
TEST_F(DispatchGame, ResumeActsOnlyInThePauseMenu) {
  apply(UiAction::Resume{});
  frame();
  EXPECT_EQ(game_state(), GameState::MainMenu);
  enter(GameState::Gameplay);
  apply(UiAction::Pause{});
  frame();
  EXPECT_EQ(game_state(), GameState::Paused);
  EXPECT_TRUE(world().resource<engine::time::VirtualTime>()->is_paused());
  apply(UiAction::Resume{});
  frame();
  EXPECT_EQ(game_state(), GameState::Gameplay);
  EXPECT_FALSE(world().resource<engine::time::VirtualTime>()->is_paused());
}

// While the autopilot is active, arming a card and starting a wave are ignored, but the speed
// button still steps from 1 to 2.
TEST_F(DispatchGame, TheAutopilotRefusesBattleActionsOnly) {
  enter(GameState::Gameplay);
  res<state::Autopilot>().active = true;
  apply(UiAction::SelectBuild{"arbalest"});
  apply(UiAction::StartWave{});
  EXPECT_FALSE(res<state::SelectedBuild>().tower);
  EXPECT_FALSE(sim().wave_active);
  apply(UiAction::ToggleSpeed{});
  EXPECT_EQ(res<state::GameSpeed>().speed, 2.0f);
}

// An armed ability and a selected build card exclude each other: arming either clears the other,
// and repeating the same action clears its own.
TEST_F(DispatchGame, TargetedAbilitiesArmAndToggleInstantOnesCast) {
  enter(GameState::Gameplay);
  res<state::SelectedBuild>().tower = "arbalest";
  apply(UiAction::UseAbility{0});  // meteor waits for a point
  EXPECT_TRUE(res<AbilityTargeting>().armed);
  EXPECT_FALSE(res<state::SelectedBuild>().tower);
  apply(UiAction::UseAbility{0});
  EXPECT_FALSE(res<AbilityTargeting>().armed);
  // Armed once more so that the card chosen next has something to disarm.
  apply(UiAction::UseAbility{0});
  apply(UiAction::SelectBuild{"arbalest"});
  EXPECT_FALSE(res<AbilityTargeting>().armed) << "a card disarms the ability";
  apply(UiAction::SelectBuild{"arbalest"});
  EXPECT_FALSE(res<state::SelectedBuild>().tower) << "a second click disarms the card";
  // Index 99 lies beyond the loadout and must be ignored, not used to look up an ability.
  apply(UiAction::UseAbility{99});
  EXPECT_FALSE(res<AbilityTargeting>().armed);
}

// Keys pressed in one frame, and what the hotkeys made of them.
class Hotkeys : public testing::GameFixture {
 protected:
  // The handler runs once by hand while the keys count as just pressed. They are released and the
  // just-pressed marks cleared before frame(), because the game's own schedule also handles
  // hotkeys and would act on the same press again; one Escape could then both pause and resume.
  void press(std::initializer_list<KeyCode> keys) {
    for (KeyCode k : keys) input->keys.press(k);
    engine::ecs::run_system_once(world(), handle_hotkeys);
    for (KeyCode k : keys) input->keys.release(k);
    input->keys.clear_just();
    frame();
  }
};

TEST_F(Hotkeys, EscapeDisarmsThenDeselectsThenPauses) {
  enter(GameState::Gameplay);
  // An armed ability and a selected tower are set up together, so the first Escape shows which is
  // dropped first. Each press undoes one layer only.
  res<AbilityTargeting>() = {true, 0};
  res<state::SelectedEntity>().entity = stand_tower(0, free_cell());
  press({KeyCode::Escape});
  EXPECT_FALSE(res<AbilityTargeting>().armed);
  EXPECT_TRUE(res<state::SelectedEntity>().entity);
  press({KeyCode::Escape});
  EXPECT_FALSE(res<state::SelectedEntity>().entity);
  EXPECT_EQ(game_state(), GameState::Gameplay);
  press({KeyCode::Escape});
  EXPECT_EQ(game_state(), GameState::Paused);
  press({KeyCode::Escape});
  EXPECT_EQ(game_state(), GameState::Gameplay);
}

// Open settings take Escape before the menu page does, so the level list stays. With the codex
// open this handler leaves the page alone, and only with both closed does Escape return to the
// main page.
TEST_F(Hotkeys, EscapeInTheMenusClosesSettingsOrGoesBack) {
  auto& screen = res<screens::UiScreen>();
  screen.settings_open = true;
  screen.menu = screens::MenuPage::LevelSelect;
  press({KeyCode::Escape});
  EXPECT_FALSE(res<screens::UiScreen>().settings_open);
  EXPECT_EQ(res<screens::UiScreen>().menu, screens::MenuPage::LevelSelect);
  res<screens::UiScreen>().codex_open = true;
  press({KeyCode::Escape});
  EXPECT_EQ(res<screens::UiScreen>().menu, screens::MenuPage::LevelSelect) << "the codex closes itself";
  res<screens::UiScreen>().codex_open = false;
  press({KeyCode::Escape});
  EXPECT_EQ(res<screens::UiScreen>().menu, screens::MenuPage::Main);
}

TEST_F(Hotkeys, DigitsCountUnlockedTowersAndAbilityKeysTheLoadout) {
  enter(GameState::Gameplay);
  press({KeyCode::Digit2});
  EXPECT_EQ(res<state::SelectedBuild>().tower, "catapult");
  // A digit past the unlocked towers leaves the earlier choice in place; it does not clear it.
  press({KeyCode::Digit9});  // level 0 has two towers
  EXPECT_EQ(res<state::SelectedBuild>().tower, "catapult");
  // The last key that yields an action wins.
  press({KeyCode::Space, KeyCode::Digit1});
  EXPECT_EQ(res<state::SelectedBuild>().tower, "arbalest");
  EXPECT_FALSE(sim().wave_active) << "Space lost to the digit";
}

TEST_F(Hotkeys, NothingWhileTheGuideIsOpenAndQWithoutLoadout) {
  enter(GameState::Gameplay);
  // With no abilities allowed, Q has no slot to arm and must do nothing.
  sim().allowed_abilities.clear();
  press({KeyCode::Q});
  EXPECT_FALSE(res<AbilityTargeting>().armed);
  world().insert_resource(field_guide::FieldGuide{{}, {}, true, false, false});
  // Since one key can win over another in the same frame, Digit1 is pressed again on its own;
  // otherwise Escape might hide a digit that still got through.
  press({KeyCode::Digit1, KeyCode::Escape});
  press({KeyCode::Digit1});
  press({KeyCode::Space});
  EXPECT_FALSE(res<state::SelectedBuild>().tower);
  EXPECT_EQ(game_state(), GameState::Gameplay);
  EXPECT_FALSE(sim().wave_active);
}

}  // namespace
}  // namespace kestrune::ui
