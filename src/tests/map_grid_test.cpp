/*
 * Checks how a level's grid becomes the MapGrid resource, and how the start and end points of its
 * paths are found. The MapGrid tests build a small level through a headless app, whose Startup run
 * fills the resource and asks for the world; one test calls the build function directly to fill a
 * grid a second time. The PathTerminals tests need no app: they hand bare lists of points to
 * find_path_terminals.
 */
#include "map/map_grid.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "kr_sim/config/config.hpp"
#include "visuals/environment/pending.hpp"

namespace kestrune::map {
namespace {

using namespace engine::prelude;
using kr_sim::grid::Cell;
using visuals::environment::PendingEnvironment;

// 8 x 6 cells of 2 units: a main path along row 1, an extra path from (0, 4) to (7, 4), one
// blocked cell, and shrines listed out of order with one twice.
kr_sim::config::LevelConfig small_level() {
  kr_sim::config::LevelConfig level;
  level.map.grid_width = 8;
  level.map.grid_depth = 6;
  level.map.cell_size = 2.0f;
  level.map.waypoints = {{0, 1}, {7, 1}};
  level.map.extra_paths = {{{0, 4}, {7, 4}}};
  // Lies between the two paths, in row 3, so it can't overwrite a path cell.
  level.map.blocked = {{3, 3}};
  // (3, 0) comes first and last, so removing just neighbouring repeats before sorting would leave
  // both.
  level.map.shrines = {{3, 0}, {0, 5}, {7, 5}, {0, 2}, {6, 2}, {1, 4}, {5, 0}, {3, 0}};
  return level;
}

// Keeps the app alive for as long as a test reads the grid, since grid() returns a reference into
// the app's world.
struct Built {
  App app;
  const MapGrid& grid() { return *app.world().resource<MapGrid>(); }
};

std::unique_ptr<Built> build_at_startup(kr_sim::config::LevelConfig level) {
  auto built = std::make_unique<Built>();
  kr_sim::config::GameConfig cfg;
  // The same level twice, so that the sim can run index 1. A request for level 1 then can't come
  // from a default of 0.
  cfg.levels = {level, level};
  built->app.add_plugins(HeadlessPlugins{});
  built->app.insert_resource(
      kr_sim::sim::Sim::create(std::make_shared<const kr_sim::config::GameConfig>(cfg), 1, 1));
  built->app.insert_resource(MapGrid{});
  built->app.add_systems(Startup, system(build_map_grid_at_startup, "build_map_grid"));
  // One update is enough, because the build runs in Startup.
  built->app.update();
  return built;
}

TEST(MapGrid, CopiesTheGridAtThePathHeight) {
  auto built = build_at_startup(small_level());
  const MapGrid& grid = built->grid();
  EXPECT_EQ(grid.width, 8u);
  EXPECT_EQ(grid.depth, 6u);
  EXPECT_FLOAT_EQ(grid.cell_size, 2.0f);
  // The column is the outer index: 8 columns of 6 rows, read as cells[x][z].
  ASSERT_EQ(grid.cells.size(), 8u);
  ASSERT_EQ(grid.cells[0].size(), 6u);
  EXPECT_EQ(grid.cells[0][1], 2u);  // path start
  EXPECT_EQ(grid.cells[4][1], 1u);
  EXPECT_EQ(grid.cells[7][1], 3u);  // path end
  // The blocked cell has a value of its own, unlike the free cell (3, 2) next to it, which is 0.
  EXPECT_EQ(grid.cells[3][3], 4u);
  EXPECT_EQ(grid.cells[3][2], 0u);

  ASSERT_EQ(grid.paths.size(), 2u);
  // The main path is stored twice, by itself and as the first of all paths; extra paths follow it.
  EXPECT_EQ(grid.paths[0], grid.main_path);
  ASSERT_EQ(grid.main_path.size(), 2u);
  // Cell centres of a grid centred on the origin: x = (0.5) * 2 - 8, z = (1.5) * 2 - 6.
  EXPECT_EQ(grid.main_path[0], glm::vec3(-7.0f, 0.3f, -3.0f));
  // The extra path ends in cell (7, 4): x = 7.5 * 2 - 8 = 7 and z = 4.5 * 2 - 6 = 3.
  EXPECT_EQ(grid.paths[1].back(), glm::vec3(7.0f, 0.3f, 3.0f));
}

TEST(MapGrid, ShrinesComeOnceSortedByColumnThenRow) {
  auto built = build_at_startup(small_level());
  EXPECT_EQ(built->grid().shrines,
            (std::vector<Cell>{{0, 2}, {0, 5}, {1, 4}, {3, 0}, {5, 0}, {6, 2}, {7, 5}}));
}

TEST(MapGrid, AsksForTheLevelsWorldOnAnEntityOfItsOwn) {
  auto built = build_at_startup(small_level());
  World& world = built->app.world();
  QueryState<const PendingEnvironment&, const MapTile&> requests(world);
  // The query asks for both components on one entity, so a request without the tile marker would
  // not be counted.
  ASSERT_EQ(requests.query(world).count(), 1u);
  for (auto [request, tile] : requests.query(world)) EXPECT_EQ(request.level, 1u);
}

TEST(MapGrid, ARebuildReplacesEveryField) {
  auto built = build_at_startup(small_level());
  // Smaller than the first level and without extra paths or shrines, so anything left over from
  // the first build shows up in a count.
  kr_sim::config::LevelConfig other;
  other.map.grid_width = 3;
  other.map.grid_depth = 2;
  other.map.cell_size = 1.0f;
  other.map.waypoints = {{0, 0}, {2, 0}};
  kr_sim::config::GameConfig cfg;
  cfg.levels = {other};
  const auto sim = kr_sim::sim::Sim::create(std::make_shared<const kr_sim::config::GameConfig>(cfg), 0, 1);
  // A filled copy to start from; the rebuild writes into it and leaves the app's own resource
  // alone.
  MapGrid grid = built->grid();
  CommandQueue queue;
  Commands commands(built->app.world(), queue);
  build_map_grid(commands, 0, sim.grid, grid);
  // Commands wait in the queue until they are applied. The grid is passed by reference and isn't
  // part of them.
  queue.apply(built->app.world());
  EXPECT_EQ(grid.width, 3u);
  EXPECT_EQ(grid.cells.size(), 3u);
  EXPECT_EQ(grid.paths.size(), 1u);
  EXPECT_TRUE(grid.shrines.empty());
}

// Sets just the list of paths and leaves main_path empty, so the terminals have to come from the
// list.
MapGrid with_paths(std::vector<std::vector<glm::vec3>> paths) {
  MapGrid grid;
  grid.paths = std::move(paths);
  return grid;
}

TEST(PathTerminals, SharedStartsAndNearEndsCountOnce) {
  const glm::vec3 a{0, 0.3f, 0}, b{10, 0.3f, 0}, c{0, 0.3f, 10};
  // Two points less than 1 apart count as one, and the limit itself counts as two. In the second
  // case the starts a and c are 10 apart, which gives 2, while the ends differ by 0.99, which
  // gives 1.
  struct Case {
    const char* name;
    std::vector<std::vector<glm::vec3>> paths;
    std::size_t starts, ends;
  } cases[] = {
      {"shared start, two ends", {{a, b}, {a, c}}, 1, 2},
      {"ends 0.99 apart are one", {{a, b}, {c, b + glm::vec3(0, 0, 0.99f)}}, 2, 1},
      {"ends 1.0 apart are two", {{a, b}, {c, b + glm::vec3(0, 0, 1.0f)}}, 2, 2},
      {"a one-point path gives nothing", {{a}}, 0, 0},
      {"no paths", {}, 0, 0},
  };
  for (const auto& test : cases) {
    const PathTerminals t = find_path_terminals(with_paths(test.paths));
    EXPECT_EQ(t.starts.size(), test.starts) << test.name;
    EXPECT_EQ(t.ends.size(), test.ends) << test.name;
  }
}

TEST(PathTerminals, HeadingsFollowThePathsFirstAndLastSegments) {
  const glm::vec3 a{0, 0.3f, 0}, b{4, 0.3f, 0}, c{4, 0.3f, 6};
  const PathTerminals t = find_path_terminals(with_paths({{a, b, c}, {a, c}}));
  ASSERT_EQ(t.starts.size(), 1u);
  // The first path leaves along a to b, (4, 0, 0), which is +X. The second path would give about
  // (0.55, 0, 0.83).
  EXPECT_EQ(t.starts[0].heading, glm::vec3(1, 0, 0));  // the first path decides
  ASSERT_EQ(t.ends.size(), 1u);
  EXPECT_EQ(t.ends[0].point, c);
  // From the first path's last segment, b to c, which is (0, 0, 6).
  EXPECT_EQ(t.ends[0].heading, glm::vec3(0, 0, 1));
}

TEST(PathTerminals, AZeroFirstSegmentHeadsAlongX) {
  const glm::vec3 a{0, 0.3f, 0}, b{0, 0.3f, -5};
  const PathTerminals t = find_path_terminals(with_paths({{a, a, b}}));
  ASSERT_EQ(t.starts.size(), 1u);
  // The first two points are equal, so there is no direction to normalise and +X stands in for it.
  EXPECT_EQ(t.starts[0].heading, glm::vec3(1, 0, 0));
  EXPECT_EQ(t.ends[0].heading, glm::vec3(0, 0, -1));
}

}  // namespace
}  // namespace kestrune::map
