/*
 * Drives the codex through whole game frames, from a button press to the save, the level state and
 * the panel on screen. A test spawns a button carrying a codex action, and the next frame turns it
 * into a press that the interface's own systems handle. Nothing happens until frame() runs, so
 * each check follows one. The tests share a starting save with three stars to spend.
 */
#include "ui/codex/codex_systems.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/text.hpp"
#include "ui/codex/codex_panel.hpp"
#include "ui/mod/game_ui_plugin.hpp"
#include "ui_game_fixture.hpp"

namespace kestrune::ui::codex {
namespace {

using namespace engine::prelude;
using engine::ui::Interaction;

// Level 0 won with three stars on easy and one on hard: three stars to spend.
save::SaveData three_star_save() {
  save::SaveData save;
  save.unlocked_levels = 2;
  save.stars["0:easy"] = 3;
  save.stars["0:hard"] = 1;
  return save;
}

// A button the next frame presses, after the pointer's picking and before the interface reads it.
struct PressNow {};

void press_buttons(Query<Entity, Interaction&, With<PressNow>> buttons, Commands commands) {
  buttons.for_each([&](Entity e, Mut<Interaction> interaction) {
    *interaction = Interaction::Pressed;
    // Dropping the marker makes this a press for one frame; left in place, the button would be
    // pressed again in every later frame and would repeat its purchase.
    commands.entity(e).remove<PressNow>();
  });
}

// The game with press_buttons added and the level select showing, the page the codex is opened
// from. The constructor runs one frame so that the tests start with that page already processed.
class CodexGame : public testing::GameFixture {
 protected:
  CodexGame() : GameFixture(three_star_save()) {
    // Ordered before the click handling, so that a button spawned between frames is handled in the
    // very next frame.
    game.add_systems(Update, system(press_buttons, "press_buttons").before(UiChain::clicks));
    res<screens::UiScreen>().menu = screens::MenuPage::LevelSelect;
    frame();
  }
  // The button stands alone, outside the panel, so an action can be sent even when the panel
  // offers no such button, such as a branch that does not exist.
  void press(CodexAction action) { world().spawn(Interaction::None, UiAction{UiAction::Codex{action}}, PressNow{}); }
  void press_escape() { input->keys.press(engine::input::KeyCode::Escape); }
  bool open() { return world().resource<screens::UiScreen>()->codex_open; }
  // Read without marking the save changed, as res() would.
  const save::SaveData& saved() { return *world().resource<save::SaveData>(); }
  Entity panel() { return only<CodexPanel>(); }
  std::vector<std::string> texts_under_panel() { return texts_under(panel()); }
  // Gives the display of the first backdrop found. Without one it answers Flex, so a check for a
  // hidden backdrop fails instead of passing on nothing.
  engine::ui::Display backdrop_display() {
    QueryState<const engine::ui::Node&, With<CodexBackdrop>> backdrops(world());
    for (const auto& node : backdrops.query(world())) return node.display;
    return engine::ui::Display::Flex;
  }
  // Counts the frames in which the save was marked changed after the codex's chain.
  int save_changes = 0;
  void watch_save() {
    // Placed after sync_codex_ranks so that a purchase is counted in the frame that makes it. A
    // frame adds at most 1, however many writes it saw.
    game.add_systems(Update, system([this](Res<save::SaveData> s) { save_changes += s.is_changed(); },
                                    "watch_save")
                                 .after(sync_codex_ranks));
  }
};

TEST_F(CodexGame, OpensBuysRefundsAndClosesWithTheLevelSelectStillShowing) {
  EXPECT_EQ(backdrop_display(), engine::ui::Display::None);
  press(codex_action::Open{});
  frame();
  ASSERT_TRUE(open());
  EXPECT_EQ(backdrop_display(), engine::ui::Display::Flex);

  press(codex_action::BuyRank{2});
  frame();
  EXPECT_EQ(res<save::SaveData>().codex, (std::vector<std::uint8_t>{0, 0, 1, 0, 0, 0, 0, 0}));
  // The next level start sees the ranks at once.
  EXPECT_EQ(res<state::LevelState>().codex, res<save::SaveData>().codex);

  press(codex_action::RefundAll{});
  frame();
  EXPECT_TRUE(res<save::SaveData>().codex.empty());
  EXPECT_TRUE(res<state::LevelState>().codex.empty());

  // Escape closes the codex alone; the menu page under it has to stay.
  press_escape();
  frame();
  EXPECT_FALSE(open());
  EXPECT_EQ(res<screens::UiScreen>().menu, screens::MenuPage::LevelSelect);
  EXPECT_EQ(backdrop_display(), engine::ui::Display::None);
}

TEST_F(CodexGame, PurchasesInOneFrameSeeEachOther) {
  press(codex_action::Open{});
  frame();
  // 3 free: the first press buys rank I of the wardens (2); the second then sees 1 free against 3.
  press(codex_action::BuyRank{4});
  press(codex_action::BuyRank{4});
  frame();
  EXPECT_EQ(saved().codex, (std::vector<std::uint8_t>{0, 0, 0, 0, 1, 0, 0, 0}));
}

TEST_F(CodexGame, RefusedPurchasesLeaveTheSaveUnmarked) {
  watch_save();
  press(codex_action::Open{});
  frame();
  frame();
  // Zeroed after the opening frames, so that changes marked during setup are not counted as
  // purchases.
  save_changes = 0;
  press(codex_action::BuyRank{8});  // past the branches
  press(codex_action::BuyRank{4});  // costs 2 of the 3 free
  frame();
  // Read through saved(), since res() would mark the save itself and spoil the count.
  EXPECT_EQ(saved().codex[4], 1);
  EXPECT_EQ(save_changes, 1);
  press(codex_action::BuyRank{4});  // costs 3, 1 free
  press(codex_action::BuyRank{8});
  frame();
  EXPECT_EQ(saved().codex[4], 1);
  EXPECT_EQ(save_changes, 1);
}

TEST_F(CodexGame, PanelShowsTheAccountAndRebuildsOnlyOnChange) {
  press(codex_action::Open{});
  frame();
  auto texts = texts_under_panel();
  // Captures texts by reference, so after the list is read again below the same helper searches
  // the new one.
  auto has = [&](const std::string& t) { return std::find(texts.begin(), texts.end(), t) != texts.end(); };
  EXPECT_TRUE(has("3 to spend"));
  EXPECT_TRUE(has("3 earned  \u00b7  0 in the codex"));
  EXPECT_TRUE(has("War College"));
  EXPECT_TRUE(has("Refund all"));

  // Nothing spent: the refund button is disabled.
  QueryState<const UiAction&, With<theme::Disabled>> disabled(world());
  bool refund_disabled = false;
  for (const UiAction& action : disabled.query(world()))
    if (const auto* c = std::get_if<UiAction::Codex>(&action.value))
      refund_disabled = refund_disabled || std::holds_alternative<codex_action::RefundAll>(c->action);
  EXPECT_TRUE(refund_disabled);

  press(codex_action::BuyRank{0});
  frame();
  texts = texts_under_panel();
  EXPECT_TRUE(has("2 to spend"));
  EXPECT_TRUE(has("3 earned  \u00b7  1 in the codex"));
  EXPECT_TRUE(has("Owned"));

  // A rebuilt panel would have new child entities, so the same first child after two idle frames
  // shows that it was left alone.
  const Entity first_child = world().get<engine::prelude::Children>(panel())->entities.front();
  frame();
  frame();
  EXPECT_EQ(world().get<engine::prelude::Children>(panel())->entities.front(), first_child);
}

TEST(RankNumeral, FiveThenQuestionMarks) {
  // The index counts from 0, so rank 0 reads I, and from index 5 on there is no numeral.
  const std::vector<std::string> want = {"I", "II", "III", "IV", "V", "?", "?"};
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(rank_numeral(i), want[i]);
}

}  // namespace
}  // namespace kestrune::ui::codex
