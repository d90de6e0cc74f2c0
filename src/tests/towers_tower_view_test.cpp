/*
 * Checks what an upgrade or a sale of a tower offers, where grid cells lie in the world, and how
 * tower views keep up with the simulation. Offers come from a tower and a config alone, while the
 * view tests run a headless app with one system. That system compares the simulation's towers with
 * the map from tower ids to view entities: an id in the map counts as having a view, and a view
 * whose tower is gone is removed.
 */
#include "towers/tower_view.hpp"

#include "visuals/tower_models/visual_level.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <vector>

namespace {

using namespace engine::prelude;
using namespace kestrune;
using kr_sim::sim::SimTower;
using towers::Tower;
using towers::TurretTop;

// One tower state and the offer expected for it. `cap` becomes the tower's max_level and `ranks`
// the number of rank entries in the config.
struct OfferCase {
  const char* what;
  std::uint32_t level, cap;
  std::optional<std::size_t> branch;
  std::size_t ranks;
  std::int32_t base, invested;
  std::int32_t upgrade_cost, sell_value;
  bool can_upgrade, needs_specialisation, map_capped;
};

// At level 2 without a branch, a cap of 3 leaves the choice of a specialisation open, while a cap
// of 2 reports map_capped instead. A tower whose ranks are used up sets none of the three flags.
TEST(TowerOffer, FollowsTheSimulationsUpgradeRule) {
  // With a base cost of 100 the first two upgrades cost 80 and 160, then the rank multipliers 1.5
  // and 2.5 give 150 and 250. A sale returns half the sum invested, such as 90 for 180. In the
  // last row the cost stops at INT_MAX, and half of INT_MAX, 1073741823.5, comes out as
  // 1073741824.
  const OfferCase cases[] = {
      {"fresh tower", 1, 5, std::nullopt, 2, 100, 100, 80, 50, true, false, false},
      {"waits for a branch", 2, 3, std::nullopt, 2, 100, 180, 160, 90, false, true, false},
      {"capped before its branch", 2, 2, std::nullopt, 2, 100, 180, 160, 90, false, false, true},
      {"capped before its branch, no ranks", 2, 2, std::nullopt, 0, 100, 180, 160, 90, false, false, true},
      {"first rank", 3, 5, 0, 2, 100, 400, 150, 200, true, false, false},
      {"second rank", 4, 5, 1, 2, 100, 550, 250, 275, true, false, false},
      {"ranks used up", 5, 5, 1, 2, 100, 800, 400, 400, false, false, false},
      {"capped with a rank left", 4, 4, 1, 2, 100, 550, 250, 275, false, false, true},
      {"saturates", 3, 5, 0, 2, INT_MAX, INT_MAX, INT_MAX, INT_MAX / 2 + 1, true, false, false},
  };
  for (const OfferCase& c : cases) {
    kr_sim::config::GameConfig config;
    config.player.sell_refund_ratio = 0.5f;
    // Two multipliers limit `ranks` in the table to 2; a larger count would read past the end of
    // this array.
    const float mults[] = {1.5f, 2.5f};
    config.ranks.clear();
    for (std::size_t r = 0; r < c.ranks; ++r) config.ranks.push_back({"rank", mults[r], 1, 1, 1});
    SimTower t;
    t.level = c.level;
    t.max_level = c.cap;
    t.branch = c.branch;
    t.base_cost = c.base;
    t.invested = c.invested;
    const towers::TowerOffer o = towers::tower_offer(t, config);
    EXPECT_EQ(o.upgrade_cost, c.upgrade_cost) << c.what;
    EXPECT_EQ(o.sell_value, c.sell_value) << c.what;
    EXPECT_EQ(o.can_upgrade, c.can_upgrade) << c.what;
    EXPECT_EQ(o.needs_specialisation, c.needs_specialisation) << c.what;
    EXPECT_EQ(o.map_capped, c.map_capped) << c.what;
  }
}

TEST(TowerView, CellCentresOfAnOddAndAnEvenGrid) {
  // The grid is centred on the origin: a centre lies at (index + 0.5 - size / 2) * cell_size. Cell
  // 5 of 10 gives (5.5 - 5) * 2 = 1, and cell 3 of 7 gives 0, the middle of an odd side.
  map::MapGrid grid;
  grid.width = 10;
  grid.depth = 7;
  grid.cell_size = 2.0f;
  EXPECT_EQ(towers::cell_centre({0, 0}, grid), glm::vec2(-9.0f, -6.0f));
  EXPECT_EQ(towers::cell_centre({9, 6}, grid), glm::vec2(9.0f, 6.0f));
  EXPECT_EQ(towers::cell_centre({5, 3}, grid), glm::vec2(1.0f, 0.0f));
}

// Two kinds on a 10 x 8 grid of 1.5 cells and the view system alone.
class TowerViews : public ::testing::Test {
 protected:
  void SetUp() override {
    auto config = std::make_shared<kr_sim::config::GameConfig>();
    // The order counts, since place() names a kind by its index in this list: 0 is the arbalest
    // and 1 the catapult.
    for (const char* id : {"arbalest", "catapult"}) {
      kr_sim::config::TowerConfig kind;
      kind.id = id;
      kind.name = std::string("The ") + id;
      config->towers.push_back(kind);
    }
    config->player.sell_refund_ratio = 0.5f;
    config->ranks = kr_sim::config::default_ranks();
    app.add_plugins(HeadlessPlugins{});
    // Registers the message type, so that build_sounds() has a message store to read.
    app.add_message<audio::PlaySfx>();
    kr_sim::sim::Sim sim;
    sim.config = config;
    app.insert_resource(std::move(sim));
    // The simulation and LoadedConfig share one config object, so both see the same kinds, ranks
    // and refund ratio.
    app.insert_resource(state::LoadedConfig{config});
    map::MapGrid grid;
    grid.width = 10;
    grid.depth = 8;
    grid.cell_size = 1.5f;
    app.insert_resource(grid);
    app.init_resource<sim_bridge::SimEntities>();
    app.add_systems(Update, system(towers::spawn_missing_tower_views, "spawn_missing_tower_views"));
  }

  // Appends a fresh level 1 tower. The reference points into the simulation's own list, so it
  // should not be kept across a later place() or sell().
  SimTower& place(std::uint32_t id, std::size_t type, kr_sim::grid::Cell cell) {
    SimTower t;
    t.id = id;
    t.tower_type = type;
    t.cell = cell;
    t.level = 1;
    t.max_level = 5;
    t.base_cost = 100;
    t.invested = 100;
    return app.world().resource_mut<kr_sim::sim::Sim>()->towers.emplace_back(t);
  }
  void sell(std::uint32_t id) {
    std::erase_if(app.world().resource_mut<kr_sim::sim::Sim>()->towers, [&](const SimTower& t) { return t.id == id; });
  }
  // Counts the build sounds since the previous call, as `cursor` carries the reading position
  // over. A test that wants to ignore earlier sounds calls it once and drops the result.
  std::size_t build_sounds() {
    std::size_t n = 0;
    for (const audio::PlaySfx& s : read_messages(*app.world().resource<Messages<audio::PlaySfx>>(), cursor)) {
      n += s.sfx == audio::Sfx::build;
    }
    return n;
  }
  const auto& views() { return app.world().resource<sim_bridge::SimEntities>()->towers; }

  App app;
  std::size_t cursor = 0;
};

TEST_F(TowerViews, EachNewTowerGetsOneViewAtItsCellAndOneBuildSound) {
  place(3, 0, {0, 0});
  place(7, 1, {4, 5});
  app.update();
  ASSERT_EQ(views().size(), 2u);
  EXPECT_EQ(build_sounds(), 2u);
  struct Expected {
    std::uint32_t id;
    const char* kind;
    glm::vec3 at;
  };
  // Cell {0, 0} lies at (0.5 - 5) * 1.5 = -6.75 in x and (0.5 - 4) * 1.5 = -5.25 in z; cell {4, 5}
  // gives -0.75 and 2.25 in the same way.
  for (const Expected& e : {Expected{3, "arbalest", {-6.75f, 0.5f, -5.25f}}, Expected{7, "catapult", {-0.75f, 0.5f, 2.25f}}}) {
    const Entity view = views().at(e.id);
    const Tower* tower = app.world().get<Tower>(view);
    ASSERT_NE(tower, nullptr);
    EXPECT_EQ(tower->id, e.kind);
    EXPECT_EQ(tower->sim_id, e.id);
    // The offer is already filled in on a new view, so nothing has to refresh it first.
    EXPECT_EQ(tower->upgrade_cost, 80);
    EXPECT_EQ(tower->sell_value, 50);
    EXPECT_TRUE(tower->can_upgrade);
    EXPECT_EQ(app.world().get<Transform>(view)->translation, e.at);
    EXPECT_EQ(app.world().get<visuals::tower_models::TowerVisualLevel>(view)->level, 0u);
  }
  app.update();
  EXPECT_EQ(views().size(), 2u);
  EXPECT_EQ(build_sounds(), 0u) << "no second view, no second sound";
}

TEST_F(TowerViews, ATowerItsCreatorRecordedGetsNoSecondView) {
  const SimTower& tower = place(4, 0, {2, 2});
  Entity recorded;
  {
    // Commands are deferred, so the view is complete only once the queue has been applied.
    CommandQueue queue;
    Commands commands(app.world(), queue);
    recorded = towers::spawn_tower_view(commands, tower, *app.world().resource<state::LoadedConfig>()->config,
                                        *app.world().resource<map::MapGrid>());
    queue.apply(app.world());
  }
  // The creator has to record the view before the system next runs; a tower missing from the map
  // would get another view and a sound.
  app.world().resource_mut<sim_bridge::SimEntities>()->towers.emplace(4, recorded);
  app.update();
  ASSERT_EQ(views().size(), 1u);
  EXPECT_EQ(views().at(4), recorded);
  EXPECT_EQ(build_sounds(), 0u);
  // Counting the Tower components as well as the map entries catches a second view that was
  // spawned but not recorded.
  QueryState<const Tower&> all(app.world());
  EXPECT_EQ(all.query(app.world()).count(), 1u);
}

TEST_F(TowerViews, ASoldTowersViewAndTurretTopsGoSilentlyOthersStay) {
  place(1, 0, {1, 1});
  place(2, 1, {3, 1});
  app.update();
  (void)build_sounds();
  // Both entities are read before the sale, because the map then loses the entry of tower 1.
  const Entity sold = views().at(1), kept = views().at(2);
  // The top refers to its view through TurretTop and is not its child, so removing the view's
  // children would not reach it. The rig below it is a true child.
  const Entity sold_top = app.world().spawn(TurretTop{sold});
  const Entity sold_rig = app.world().spawn(Transform{});
  set_parent(app.world(), sold_rig, sold_top);
  const Entity kept_top = app.world().spawn(TurretTop{kept});
  sell(1);
  app.update();
  EXPECT_FALSE(views().contains(1));
  EXPECT_FALSE(app.world().contains(sold));
  EXPECT_FALSE(app.world().contains(sold_top));
  EXPECT_FALSE(app.world().contains(sold_rig)) << "the turret's rig goes with it";
  EXPECT_TRUE(app.world().contains(kept));
  EXPECT_TRUE(app.world().contains(kept_top));
  EXPECT_EQ(build_sounds(), 0u);
}

TEST_F(TowerViews, TheRefreshFollowsUpgradesAndKeepsASoldTowersLastValues) {
  place(5, 0, {0, 0});
  app.update();
  auto& sim = *app.world().resource_mut<kr_sim::sim::Sim>();
  // Level 2 without a branch and under the cap of 5 is the state that waits for a specialisation;
  // the 180 invested give a sale value of 90.
  sim.towers[0].level = 2;
  sim.towers[0].invested = 180;
  sim.towers[0].damage = 12.0f;
  // The app's own system only adds and removes views, so the test calls the refresh itself.
  QueryState<Entity, Tower&> state(app.world());
  {
    auto q = state.query(app.world());
    towers::refresh_towers(q, sim);
  }
  const Tower* t = app.world().get<Tower>(views().at(5));
  EXPECT_EQ(t->level, 2u);
  EXPECT_TRUE(t->needs_specialisation);
  EXPECT_FALSE(t->can_upgrade);
  EXPECT_EQ(t->sell_value, 90);
  EXPECT_EQ(t->damage, 12.0f);
  // The app is not updated after this, so the view still exists while its tower is gone, and the
  // refresh must leave its values as they were.
  sim.towers.clear();
  {
    auto q = state.query(app.world());
    towers::refresh_towers(q, sim);
  }
  EXPECT_EQ(app.world().get<Tower>(views().at(5))->level, 2u);
  EXPECT_EQ(app.world().get<Tower>(views().at(5))->damage, 12.0f);
}

}  // namespace
