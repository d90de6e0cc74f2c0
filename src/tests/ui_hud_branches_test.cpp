/*
 * Checks how the tower panel offers a tower's upgrade and its branches, and how the branch buttons
 * follow gold and selection. The fixture starts a level, raises towers by commands sent straight
 * to the simulation, then writes the selection or gold and runs frames so the panel can react
 * before the interface entities are read. Towers must be raised before a test sets its gold,
 * because raising them changes the gold. Expected texts and prices come from the shipped
 * configuration, so changed balance values alone do not break the tests.
 */
#include <gtest/gtest.h>

#include <map>

#include "ui/hud/branches.hpp"
#include "ui_game_fixture.hpp"

namespace kestrune::ui::hud {
namespace {

using engine::prelude::Entity;
using engine::prelude::QueryState;
using engine::ui::Display;
using kr_sim::sim::command::ChooseBranch;
using kr_sim::sim::command::UpgradeTower;

class BranchPanel : public testing::GameFixture {
 protected:
  BranchPanel() : GameFixture(testing::levels_open(16)) {}

  void play(std::size_t level) {
    apply(UiAction::PlayLevel{level});
    frame();
  }
  // A tower of the first kind, upgraded `upgrades` times and then given its first branch when
  // `specialised`; gold is left at 100000.
  Entity tower(std::size_t upgrades, bool specialised = false, std::size_t cell = 0) {
    std::uint32_t id = 0;
    const Entity view = stand_tower(0, free_cell(cell), &id);
    for (std::size_t i = 0; i < upgrades; ++i) {
      EXPECT_TRUE(sim().apply(UpgradeTower{id}).is_ok());
    }
    if (specialised) {
      EXPECT_TRUE(sim().apply(ChooseBranch{id, 0}).is_ok());
    }
    return view;
  }
  void select(std::optional<Entity> view) {
    res<state::SelectedEntity>().entity = view;
    frame();
    frame();
  }
  void set_gold(std::int32_t gold) {
    sim().gold = gold;
    frame();
    frame();
  }
  Display display_of(Entity e) { return world().get<engine::ui::Node>(e)->display; }
  // The child entities in order, or an empty vector when the list has none. Comparing two results
  // tells a rebuilt list from one updated in place, even when both show the same texts.
  std::vector<Entity> list_children() {
    const auto* children = world().get<engine::prelude::Children>(only<BranchChoice>());
    return children ? children->entities : std::vector<Entity>{};
  }
  // Whether each branch button is disabled, by branch index.
  std::map<std::size_t, bool> disabled_branches() {
    std::map<std::size_t, bool> out;
    // Searches the whole world and not just the visible list, so buttons under a hidden list are
    // reported too. The last check of the gold test depends on that.
    QueryState<Entity, const UiAction&> q(world());
    for (auto [e, action] : q.query(world()))
      if (const auto* choose = action.get_if<UiAction::ChooseBranch>())
        out[choose->branch] = world().get<theme::Disabled>(e) != nullptr;
    return out;
  }
};

TEST_F(BranchPanel, UpgradeButtonAndBranchListFollowTheTowersState) {
  struct Case {
    const char* what;
    std::size_t level;  // level index; its map caps tower levels
    std::size_t upgrades;  // before the branch, if any
    bool specialised;
    Display upgrade, branches;
  };
  // Tower level is 1 plus the upgrades, plus 1 for a branch: one upgrade and a branch make level
  // 3. That is the cap on level index 1, so nothing is offered there, while level index 4 leaves
  // room and the upgrade button returns.
  const Case cases[] = {
      {"level 1 under the cap", 1, 0, false, Display::Flex, Display::None},
      {"level 2 waits for its branch", 1, 1, false, Display::None, Display::Flex},
      {"level 2 at a map cap of 2", 0, 1, false, Display::None, Display::None},
      {"level 3 with a branch at a cap of 3", 1, 1, true, Display::None, Display::None},
      {"level 3 with a branch and a rank left", 4, 1, true, Display::Flex, Display::None},
  };
  for (const auto& c : cases) {
    play(c.level);
    const Entity view = tower(c.upgrades, c.specialised);
    select(view);
    EXPECT_EQ(display_of(only<UpgradeButton>()), c.upgrade) << c.what;
    EXPECT_EQ(display_of(only<BranchChoice>()), c.branches) << c.what;
    // The row holds its place in every case, even when neither the button nor the list is shown.
    EXPECT_EQ(display_of(only<UpgradeRow>()), Display::Flex) << c.what;
  }
}

TEST_F(BranchPanel, ListIsBuiltForTheSelectedTowerAndItsButtonsFollowGold) {
  play(1);
  const auto& type = *testing::shipped_config()->tower(sim().config->towers[0].id);
  ASSERT_EQ(type.branches.size(), 2u);
  const std::int32_t cheaper = std::min(type.branches[0].cost, type.branches[1].cost);
  const std::int32_t dearer = std::max(type.branches[0].cost, type.branches[1].cost);
  // The test needs two different prices, since it looks for an amount of gold that buys one branch
  // but not the other.
  ASSERT_LT(cheaper, dearer);
  // Index of the dearer branch; with two branches, `1 - dear` is the other one.
  const std::size_t dear = type.branches[0].cost == dearer ? 0 : 1;
  const Entity first = tower(1);
  const Entity second = tower(1, false, 1);

  // One short of the dearer price still covers the cheaper one, as the two costs are whole numbers
  // and differ.
  sim().gold = dearer - 1;
  select(first);
  std::vector<std::string> want = {"Choose a specialization"};
  for (const auto& b : type.branches) want.insert(want.end(), {b.name, std::to_string(b.cost), b.description});
  EXPECT_EQ(texts_under(only<BranchChoice>()), want);
  EXPECT_EQ(disabled_branches(), (std::map<std::size_t, bool>{{dear, true}, {1 - dear, false}}))
      << "one gold short of the dearer branch";

  // Gold reaching the cost enables the button in place, without a new list.
  const auto built = list_children();
  set_gold(dearer);
  EXPECT_EQ(disabled_branches(), (std::map<std::size_t, bool>{{0, false}, {1, false}}));
  EXPECT_EQ(list_children(), built);

  // Another tower of the same kind and level gets a list of its own.
  select(second);
  EXPECT_EQ(texts_under(only<BranchChoice>()), want);
  // Both towers show identical texts, so only the entities can prove that the list was built
  // again.
  EXPECT_NE(list_children(), built);

  // With nothing selected the list hides and no branch can be bought, whatever the gold.
  set_gold(100000);
  select(std::nullopt);
  EXPECT_EQ(display_of(only<BranchChoice>()), Display::None);
  EXPECT_EQ(disabled_branches(), (std::map<std::size_t, bool>{{0, true}, {1, true}}));
}

TEST_F(BranchPanel, AKindWithoutBranchesShowsOnlyTheTitle) {
  play(1);
  // Changes a copy, because the shipped configuration is shared with other tests.
  auto config = std::make_shared<kr_sim::config::GameConfig>(*testing::shipped_config());
  config->towers[0].branches.clear();
  world().insert_resource(state::LoadedConfig{config});
  select(tower(1));
  EXPECT_EQ(display_of(only<BranchChoice>()), Display::Flex);
  EXPECT_EQ(texts_under(only<BranchChoice>()), std::vector<std::string>{"Choose a specialization"});
}

}  // namespace
}  // namespace kestrune::ui::hud
