/*
 * Checks the build of a level's surroundings, from request to finished world. A PendingEnvironment
 * entity makes start_environment_build begin a background task, held in the EnvironmentBuild
 * resource. Over later frames finish_environment_build takes the result, puts the baked images
 * into the store and assembles terrain, sky and sea, after which the resource is gone. Much of the
 * file covers a new request arriving at each stage of that path, which must leave just one world.
 * The last tests call the task function directly, without an app.
 */
#include "visuals/environment/world_build.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "engine/assets/plugin.hpp"
#include "engine/render/render_plugin.hpp"
#include "visuals/environment/sky_liquid.hpp"
#include "visuals/level_fx/level_fx_state.hpp"
#include "visuals/terrain/material.hpp"

namespace kestrune::visuals::environment {
namespace {

using namespace engine::prelude;

// Five levels of 2 x 2 cells, "desert" but the last, which is "swamp" (it has water).
std::shared_ptr<const kr_sim::config::GameConfig> five_levels() {
  auto config = std::make_shared<kr_sim::config::GameConfig>();
  for (int i = 0; i < 5; ++i) {
    kr_sim::config::LevelConfig level;
    level.map.grid_width = 2;
    level.map.grid_depth = 2;
    level.map.cell_size = 1.0f;
    // Only the swamp yields a LiquidSurface, so counting those tells which level was assembled.
    level.map.theme = i == 4 ? "swamp" : "desert";
    level.map.waypoints = {{0, 0}, {1, 1}};
    config->levels.push_back(level);
  }
  return config;
}

map::MapGrid small_grid() {
  map::MapGrid grid;
  grid.width = grid.depth = 2;
  grid.cell_size = 1.0f;
  grid.cells = {{2, 0}, {0, 3}};
  // The 2 x 2 grid is centred on the origin, so with cells of size 1 the cell centres lie at ±0.5.
  // The path runs from corner to corner, like the levels' waypoints (0, 0) and (1, 1).
  grid.paths = {{{-0.5f, 0.3f, -0.5f}, {0.5f, 0.3f, 0.5f}}};
  grid.main_path = grid.paths[0];
  return grid;
}

// Runs both build systems each frame against a small map. TowerParts is left out on purpose: a
// build cannot finish without it, so tests call add_parts at the moment they want.
class WorldBuild : public ::testing::Test {
 protected:
  void SetUp() override {
    app_.add_plugins(HeadlessPlugins{}, engine::assets::AssetPlugin{std::filesystem::temp_directory_path() /
                                                                    "ov_world_build_none"});
    engine::render::init_render_assets(app_);
    app_.insert_resource(state::LoadedConfig{five_levels()});
    app_.insert_resource(small_grid());
    app_.insert_resource(LevelLoading{});
    app_.insert_resource(save::GameSettings{});
    app_.init_resource<EnvironmentRequests>();
    app_.insert_resource(MaterialShaders{});
    // The chain runs start before finish in the same frame. A new request therefore replaces an
    // old build before its result could be assembled.
    app_.add_systems(Update, chain(system(start_environment_build, "start_environment_build"),
                                   system(finish_environment_build, "finish_environment_build")));
  }

  World& world() { return app_.world(); }
  void request(std::size_t level) { world().spawn(PendingEnvironment{level}, map::MapTile{}); }
  void add_parts() { world().insert_resource(tower_models::TowerParts{}); }
  // The resource lives from the accepted request to the assembly, so its presence means a build is
  // under way.
  bool building() { return world().contains_resource<EnvironmentBuild>(); }
  const LevelLoading& loading() { return *world().resource<LevelLoading>(); }
  template <class... C>
  std::size_t count() {
    // Counts entities that have all the listed components at once.
    QueryState<const C&...> q(world());
    return q.query(world()).count();
  }
  // Frames until the build is gone (at most about a minute).
  void run_until_built() {
    for (int i = 0; i < 6000 && building(); ++i) {
      app_.update();
      // The sleep gives the background task real time; without it the 6000 frames could run out
      // before the task ends.
      if (building()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // A failed ASSERT in a helper leaves only the helper, so the calling test still runs its
    // remaining checks.
    ASSERT_FALSE(building());
  }

  App app_;
};

TEST(WorldBuildProgress, TheLoadingFigureOfTheCounter) {
  struct Case {
    std::uint32_t counter;
    // The task's counter from 0 to 1000 maps to 0.02 + 0.88 × counter / 1000; for 500 that is
    // 0.46. The rest of the bar is left for the work after the task.
    float progress;
  } cases[] = {{0, 0.02f}, {500, 0.46f}, {1000, 0.90f}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(build_progress(c.counter), c.progress) << c.counter;
}

TEST_F(WorldBuild, ALevelBeyondTheLastBuildsTheLastAndIsAssembledOnce) {
  add_parts();
  // Index 7 is past the five levels and is clamped to 4, the swamp.
  request(7);
  app_.update();
  EXPECT_TRUE(building());
  EXPECT_EQ(loading().level, 4u);
  EXPECT_TRUE(loading().active);
  // Only a lower bound, as the task may already have counted up during this frame.
  EXPECT_GE(loading().progress, 0.02f);
  EXPECT_EQ(count<PendingEnvironment>(), 0u) << "the request is consumed";
  run_until_built();
  EXPECT_FLOAT_EQ(loading().progress, 0.92f);
  EXPECT_FALSE(loading().active);
  EXPECT_EQ(count<terrain::TerrainMaterial>(), 1u);
  EXPECT_EQ(count<SkyDome>(), 1u);
  EXPECT_EQ(count<LiquidSurface>(), 1u) << "the swamp's water";
  EXPECT_TRUE(world().contains_resource<terrain::TerrainShape>());
  EXPECT_EQ(world().resource<level_fx::LevelFxState>()->theme, "swamp");
  // More frames after the end must not assemble the world again.
  for (int i = 0; i < 5; ++i) app_.update();
  EXPECT_EQ(count<terrain::TerrainMaterial>(), 1u);
}

TEST_F(WorldBuild, WithoutTheTowerPartsNothingMovesUntilTheyExist) {
  request(0);
  // About 250 ms pass, so the steady figure below comes from the missing parts and not from too
  // short a wait.
  for (int i = 0; i < 50; ++i) {
    app_.update();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_TRUE(building());
  EXPECT_FLOAT_EQ(loading().progress, 0.02f);
  EXPECT_EQ(count<terrain::TerrainMaterial>(), 0u);
  add_parts();
  run_until_built();
  EXPECT_EQ(count<terrain::TerrainMaterial>(), 1u);
}

TEST_F(WorldBuild, TwoRequestsInOneRunLeaveOneBuildForTheSecond) {
  add_parts();
  request(1);
  request(4);
  app_.update();
  EXPECT_EQ(count<PendingEnvironment>(), 0u);
  // The later request wins when both are read in the same frame.
  EXPECT_EQ(world().resource<EnvironmentBuild>()->level, 4u);
  run_until_built();
  EXPECT_EQ(count<terrain::TerrainMaterial>(), 1u);
  // Level 1 is a desert without liquid, so one sea shows that the second request was built.
  EXPECT_EQ(count<LiquidSurface>(), 1u) << "the world of level 4";
}

TEST_F(WorldBuild, ARestartMidBuildAssemblesOneWorld) {
  add_parts();
  request(0);
  app_.update();
  app_.update();
  request(0);
  app_.update();
  EXPECT_FLOAT_EQ(loading().progress, 0.02f) << "the new build starts again";
  run_until_built();
  // Extra frames give the dropped first build a chance to show up as a second terrain.
  for (int i = 0; i < 5; ++i) app_.update();
  EXPECT_EQ(count<terrain::TerrainMaterial>(), 1u);
  EXPECT_EQ(count<SkyDome>(), 1u);
}

TEST_F(WorldBuild, AResultSupersededInItsOwnFrameIsDropped) {
  add_parts();
  request(0);
  app_.update();
  // Wait for the task itself, then ask again before the frame that would assemble it.
  auto& build = *world().resource_mut<EnvironmentBuild>();
  // No update runs during this wait, so the finished result stays uncollected in the task.
  for (int i = 0; i < 6000 && !build.task.is_finished(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(build.task.is_finished());
  request(4);
  app_.update();
  // Collecting before starting would have assembled level 0 in this frame.
  EXPECT_EQ(count<terrain::TerrainMaterial>(), 0u) << "the level-0 result is not assembled";
  run_until_built();
  EXPECT_EQ(count<terrain::TerrainMaterial>(), 1u);
  EXPECT_EQ(count<LiquidSurface>(), 1u) << "only the world of level 4";
}

TEST_F(WorldBuild, NoMapYetDropsTheRequest) {
  // Replaces the fixture's grid with an empty one. The request must still be consumed, or it would
  // stay pending, and loading must not be left active.
  world().insert_resource(map::MapGrid{});
  add_parts();
  request(0);
  app_.update();
  EXPECT_FALSE(building());
  EXPECT_EQ(count<PendingEnvironment>(), 0u);
  EXPECT_FALSE(loading().active);
}

// The baked colour and normal images reach the store in frames of their own before the terrain
// appears (their uploads are spread), and the terrain is drawn with exactly those.
TEST_F(WorldBuild, TheBakedImagesGoToTheStoreOneAFrameBeforeTheAssembly) {
  add_parts();
  request(0);
  std::vector<engine::assets::AssetId> staged, in_assembly;
  // The i == 0 part lets the loop begin, since no build exists before the first update.
  for (int i = 0; i < 6000 && (building() || i == 0); ++i) {
    app_.update();
    std::vector<engine::assets::AssetId> added =
        world().resource_mut<engine::assets::Assets<engine::render::Image>>()->take_changed();
    // The build vanishes in the frame of the assembly, whose images are kept apart because the
    // limit of one a frame does not cover them.
    if (!building()) {
      in_assembly = std::move(added);
      break;
    }
    EXPECT_LE(added.size(), 1u) << "one image a frame while the build is pending";
    staged.insert(staged.end(), added.begin(), added.end());
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_FALSE(building());
  ASSERT_EQ(staged.size(), 2u) << "the desert's colour and normal images, no glow";
  ASSERT_EQ(count<terrain::TerrainMaterial>(), 1u);
  QueryState<const terrain::TerrainMaterial&> terrain(world());
  for (const auto& tag : terrain.query(world())) {
    const auto& m = *world().resource<engine::assets::Assets<engine::render::ExtensionMaterial>>()->get(tag.material);
    // The staged order is fixed: colour first, then normal map.
    EXPECT_EQ(m.base.base_color_texture->id(), staged[0]);
    EXPECT_EQ(m.base.normal_map_texture->id(), staged[1]);
  }
  for (const auto id : in_assembly) EXPECT_NE(id, staged[0]) << "not added again";
}

// A restart while the baked images are going to the store assembles only the new world.
TEST_F(WorldBuild, ARestartWhileTheImagesAreStagedAssemblesOneWorld) {
  add_parts();
  request(0);
  // The finished flag on a build that still exists marks the stage between the end of the task and
  // the assembly.
  for (int i = 0; i < 6000 && !(building() && world().resource<EnvironmentBuild>()->finished); ++i) {
    app_.update();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(building() && world().resource<EnvironmentBuild>()->finished) << "staging";
  request(4);
  app_.update();
  EXPECT_EQ(count<terrain::TerrainMaterial>(), 0u) << "the staged world is dropped";
  run_until_built();
  EXPECT_EQ(count<terrain::TerrainMaterial>(), 1u);
  // The swamp theme shows that the world comes from the second request; the staged one was a
  // desert.
  EXPECT_EQ(world().resource<level_fx::LevelFxState>()->theme, "swamp");
}

// The task makes the hills but for "sky" and the sea's images for the theme's liquid kind, and
// the level's decals for its terrain modifiers.
TEST(WorldBuildTask, MakesTheLevelsPiecesBesideTheTerrain) {
  struct Case {
    const char* theme;
    bool hills, sea_color, sea_normal;
    std::size_t decals;
  } cases[] = {{"desert", true, false, false, 0}, {"swamp", true, false, true, 1}, {"sky", false, true, false, 0}};
  // The task runs here on the test's own thread, so its pieces and its counter are complete when
  // the call returns.
  for (const Case& c : cases) {
    kr_sim::config::LevelConfig level = five_levels()->levels[0];
    level.map.theme = c.theme;
    if (c.decals) {
      kr_sim::config::LevelModifier bog;
      // The modifier names two grid points but is expected to give one decal.
      bog.kind.value = kr_sim::config::modifier_kind::Terrain{{{0, 0}, {1, 1}}, 0.6f};
      level.modifiers.push_back(bog);
    }
    std::atomic<std::uint32_t> progress{0};
    const auto pieces = environment_build_task(terrain::build_terrain_shape(small_grid(), 0), level, small_grid(),
                                               progress, "/nonexistent", {});
    ASSERT_TRUE(pieces) << c.theme;
    EXPECT_EQ(pieces->hills.has_value(), c.hills) << c.theme;
    // A theme without liquid has no liquid piece at all; the && turns that into false before its
    // images are read.
    EXPECT_EQ(pieces->liquid && pieces->liquid->color, c.sea_color) << c.theme;
    EXPECT_EQ(pieces->liquid && pieces->liquid->normal, c.sea_normal) << c.theme;
    EXPECT_EQ(pieces->level_fx.decals.size(), c.decals) << c.theme;
    EXPECT_FALSE(pieces->sky_dome.colors.empty()) << c.theme;
    // The full count, which build_progress shows as 0.90.
    EXPECT_EQ(progress.load(), 1000u);
  }
}

TEST(WorldBuildTask, ACancelledTaskStops) {
  auto state = std::make_shared<engine::tasks::detail::TaskStateBase>();
  // Set before the call, so the task meets the cancellation from the start and returns no pieces.
  state->cancelled = true;
  std::atomic<std::uint32_t> progress{0};
  const terrain::TerrainShape shape = terrain::build_terrain_shape(small_grid(), 0);
  EXPECT_FALSE(environment_build_task(shape, five_levels()->levels[0], small_grid(), progress, "/nonexistent",
                                      engine::tasks::CancelToken(state)));
}

}  // namespace
}  // namespace kestrune::visuals::environment
