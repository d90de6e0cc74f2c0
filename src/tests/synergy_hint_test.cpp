/*
 * Checks the text shown while a tower is armed over a cell, and the panel text for a selected
 * tower. Tests stand real towers next to each other, wait for their flashes to end, then set the
 * armed tower, the held hover or the selection and run one frame before reading the nodes. The
 * hint stays in the world while hidden, so visibility is read from its display mode.
 */
#include "ui/synergy/hint.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "synergy_fixture.hpp"

namespace kestrune::ui::synergy {
namespace {

using namespace engine::prelude;
using testing::SynergyGame;

// Both neighbours offer the same synergy, so the hint must merge them into one line. Its name is
// withheld until the save data lists it as discovered.
TEST_F(SynergyGame, TwoPartnersOfOneSynergyGiveOneHintLine) {
  battle();
  const auto cell = open_cell();
  stand_tower(type("arbalest"), {cell.x - 1, cell.z});
  stand_tower(type("arbalest"), {cell.x + 1, cell.z});
  settle();
  ASSERT_TRUE(world().contains(hint()));
  EXPECT_FALSE(hint_shown());

  arm("frost_obelisk");
  hover(cell);
  frame();
  ASSERT_TRUE(hint_shown());
  EXPECT_EQ(hint_text(), "+ Unknown synergy");

  res<save::SaveData>().discovered_synergies.insert("cold_aim");
  // Neither the armed tower nor the hovered cell changes here, so the text has to follow the save
  // data by itself.
  frame();
  EXPECT_EQ(hint_text(), "+ " + synergy("cold_aim").name);
  // Placed in pixels beside the cell's projection.
  const auto& node = *world().get<engine::ui::Node>(hint());
  EXPECT_EQ(node.left.kind, engine::ui::Val::Kind::Px);
  EXPECT_TRUE(std::isfinite(node.left.value) && std::isfinite(node.top.value));
}

// All cases run in one game, and the first one shows the hint. The later ones thus also prove that
// a visible hint is hidden again.
TEST_F(SynergyGame, TheHintShowsOnlyInGameplayOverABuildableCellThatFormsASynergy) {
  battle();
  const auto cell = open_cell();
  stand_tower(type("arbalest"), {cell.x - 1, cell.z});
  settle();
  struct Case {
    const char* what;
    std::string armed;
    kr_sim::grid::Cell at;
    state::GameState state;
    bool shown;
  };
  const std::vector<Case> cases = {
      {"a partner beside the cell", "frost_obelisk", cell, state::GameState::Gameplay, true},
      {"the tower's own cell", "frost_obelisk", {cell.x - 1, cell.z}, state::GameState::Gameplay, false},
      {"no synergy with it", "catapult", cell, state::GameState::Gameplay, false},
      {"an unknown tower id", "ballista", cell, state::GameState::Gameplay, false},
      {"paused", "frost_obelisk", cell, state::GameState::Paused, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The state is entered only when it differs, since entering costs a frame of its own.
    if (game_state() != c.state) enter(c.state);
    arm(c.armed);
    hover(c.at);
    frame();
    EXPECT_EQ(hint_shown(), c.shown);
  }
}

TEST_F(SynergyGame, ThePanelListsWhatTheSelectedTowerReceivesAndGives) {
  // The simulation holds its config as const, so the test alters a copy and starts a new battle
  // with it.
  auto config = std::make_shared<kr_sim::config::GameConfig>(*sim().config);
  auto second = config->synergies.at(0);  // arbalest beside a frost obelisk
  second.id = "second_sight";
  second.name = "Second Sight";
  second.description = "Sees further.";
  // Appended at the end, so its lines are expected after those of the first synergy.
  config->synergies.push_back(second);
  battle(config);
  const auto& first = synergy("cold_aim");
  const auto cell = open_cell();
  const Entity frost = stand_tower(type("frost_obelisk"), cell);
  const Entity arbalest = stand_tower(type("arbalest"), {cell.x + 1, cell.z});
  settle();

  QueryState<const engine::ui::Text&, const engine::ui::Node&, With<SynergyPanelText>> panels(world());
  const auto panel = [&] {
    for (auto [text, node] : panels.query(world())) return std::pair{text.value, node.display};
    // Without a panel the lambda returns Flex and an empty text, so a missing panel fails the
    // check for None instead of passing as hidden.
    return std::pair{std::string(), engine::ui::Display::Flex};
  };
  EXPECT_EQ(panel().second, engine::ui::Display::None);

  res<state::SelectedEntity>().entity = arbalest;
  frame();
  EXPECT_EQ(panel().first, first.name + " (from Frost Obelisk): " + first.description +
                               "\nSecond Sight (from Frost Obelisk): Sees further.");
  EXPECT_EQ(panel().second, engine::ui::Display::Flex);

  res<state::SelectedEntity>().entity = frost;
  frame();
  // The giving side has one line for each synergy, without the description that the receiving side
  // shows.
  EXPECT_EQ(panel().first, "Gives " + first.name + " to Arbalest\nGives Second Sight to Arbalest");
}

}  // namespace
}  // namespace kestrune::ui::synergy
