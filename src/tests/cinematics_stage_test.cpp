// The battle staged behind the main menu.
#include "visuals/cinematics/stage.hpp"

#include "ui_game_fixture.hpp"

#include <chrono>
#include <thread>

#include "visuals/environment/pending.hpp"
#include "visuals/terrain/shape.hpp"

namespace {

using kestrune::visuals::cinematics::stage_towers;
using kestrune::visuals::cinematics::staging_candidates;
using kr_sim::grid::Cell;

// Level `level` of the shipped configuration on a two-column map: the path down column 0, and
// `free` buildable cells at the top of column 1, the rest blocked.
kr_sim::sim::Sim strip_battle(std::size_t level, std::size_t free, std::size_t depth = 12) {
  auto config = std::make_shared<kr_sim::config::GameConfig>(*kestrune::testing::shipped_config());
  auto& map = config->levels[level].map;
  map.grid_width = 2;
  map.grid_depth = depth;
  map.cell_size = 2.0f;
  map.waypoints = {{0, 0}, {0, depth - 1}};
  map.extra_paths.clear();
  map.shrines.clear();
  map.blocked.clear();
  for (std::size_t z = free; z < depth; ++z) map.blocked.push_back({1, z});
  config->levels[level].modifiers.clear();
  return kr_sim::sim::Sim::create(config, level, 1);
}

glm::vec3 keep_of(const kr_sim::sim::Sim& sim) {
  const auto end = sim.grid.main_path.back();
  return {end.x, 0.3f, end.z};
}

TEST(MenuStaging, EverySecondCandidateFromTheKeepGetsATower) {
  struct Row {
    std::size_t free;
    std::vector<std::size_t> rows;  // z of the towers, in placing order
  };
  const Row table[] = {
      {0, {}},
      {1, {}},                     // the nearest is always skipped
      {2, {0}},                    // the second of two
      {10, {8, 6, 4, 2, 0}},       // candidates 2, 4, 6, 8, 10
      {12, {10, 8, 6, 4, 2, 0}},   // six at most
  };
  for (const Row& row : table) {
    SCOPED_TRACE(testing::Message() << row.free << " candidates");
    kr_sim::sim::Sim sim = strip_battle(10, row.free);
    EXPECT_EQ(staging_candidates(sim.grid, keep_of(sim)).size(), row.free);
    const auto ids = stage_towers(sim, keep_of(sim));
    std::vector<std::size_t> rows;
    for (std::uint32_t id : ids) rows.push_back(sim.tower(id)->cell.z);
    EXPECT_EQ(rows, row.rows);
    EXPECT_EQ(sim.towers.size(), ids.size());
  }
}

TEST(MenuStaging, CandidatesAreFreeCellsNearThePathNearestTheKeepFirst) {
  kr_sim::sim::Sim sim = strip_battle(10, 4);
  const auto cells = staging_candidates(sim.grid, keep_of(sim));
  EXPECT_EQ(cells, (std::vector<Cell>{{1, 3}, {1, 2}, {1, 1}, {1, 0}}));
}

TEST(MenuStaging, TypesFollowTheConfigurationAndSkipTheLockedOnes) {
  {
    kr_sim::sim::Sim sim = strip_battle(10, 12);  // every kind unlocked
    std::vector<std::size_t> types;
    for (std::uint32_t id : stage_towers(sim, keep_of(sim))) types.push_back(sim.tower(id)->tower_type);
    EXPECT_EQ(types, (std::vector<std::size_t>{0, 1, 2, 3, 4, 5}));
  }
  kr_sim::sim::Sim sim = strip_battle(0, 12);  // only the first two kinds
  std::vector<std::size_t> types;
  for (std::uint32_t id : stage_towers(sim, keep_of(sim))) types.push_back(sim.tower(id)->tower_type);
  EXPECT_EQ(types, (std::vector<std::size_t>{0, 1, 0, 1, 0, 1}));
}

TEST(MenuStaging, TowersAreUpgradedAndSpecialisedInTurn) {
  kr_sim::sim::Sim sim = strip_battle(10, 12);
  const auto ids = stage_towers(sim, keep_of(sim));
  ASSERT_EQ(ids.size(), 6u);
  for (std::size_t i = 0; i < ids.size(); ++i) {
    const auto* tower = sim.tower(ids[i]);
    EXPECT_EQ(tower->level, 3u) << i;
    EXPECT_EQ(tower->branch, std::optional<std::size_t>(i % 2)) << i;
  }
  EXPECT_GT(sim.gold, 0);
  EXPECT_LT(sim.gold, kestrune::visuals::cinematics::staging_gold);
}

// The whole game: staged once per world shown in the menu, and again after a level.
class StagingGame : public kestrune::testing::GameFixture {
 protected:
  // The world is built on a background task: frames until it stands, for up to two minutes.
  bool wait_for_world() {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (std::chrono::steady_clock::now() < give_up) {
      frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      const auto* loading = world().resource<kestrune::visuals::environment::LevelLoading>();
      if (world().contains_resource<kestrune::visuals::terrain::TerrainShape>() && !loading->active &&
          !world().resource<kestrune::visuals::cinematics::Cinematics>()->stage_pending)
        return true;
    }
    return false;
  }
  std::size_t tower_views() {
    engine::prelude::QueryState<const kestrune::towers::Tower&> q(world());
    return q.query(world()).count();
  }
};

TEST_F(StagingGame, TheMenuStandsOverStagedTowersAgainAfterALevel) {
  ASSERT_TRUE(wait_for_world());
  frame();
  const std::size_t staged = sim().towers.size();
  EXPECT_GE(staged, 2u);
  EXPECT_EQ(world().resource<kestrune::sim_bridge::SimEntities>()->towers.size(), staged);
  EXPECT_EQ(tower_views(), staged);
  for (const auto& tower : sim().towers) EXPECT_GE(tower.level, 2u);

  // Arming again on an already staged simulation stages nothing more.
  res<kestrune::visuals::cinematics::Cinematics>().stage_pending = true;
  frame();
  EXPECT_EQ(sim().towers.size(), staged);

  apply(kestrune::ui::UiAction::PlayLevel{0});
  frame();
  EXPECT_TRUE(sim().towers.empty()) << "a level's own battle is never staged";
  apply(kestrune::ui::UiAction::BackToMenu{});
  frame();
  ASSERT_TRUE(wait_for_world());
  frame();
  EXPECT_EQ(sim().towers.size(), staged);
  EXPECT_EQ(tower_views(), staged);
}

}  // namespace
