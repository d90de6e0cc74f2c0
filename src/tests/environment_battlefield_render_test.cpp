// Every theme's empty battlefield drawn offscreen from the default orbit rig, with a test sun:
// the assembled game builds each level's world and its pictures are written for looking at.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <thread>

#include "app/assemble.hpp"
#include "engine/assets/server.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/render/renderer.hpp"
#include "input/main_camera.hpp"
#include "kr_sim/config/load.hpp"
#include "map/map_grid.hpp"
#include "visuals/environment/world_build.hpp"
#include "visuals/terrain/material.hpp"

namespace kestrune::visuals::environment {
namespace {

using namespace engine::prelude;
using namespace engine::render;

// Shared by the render target and the written picture, which must agree on the size.
constexpr std::uint32_t width = 640, height = 360;

TEST(BattlefieldRender, EveryThemesEmptyBattlefield) {
  const char* dir = std::getenv("OV_RENDER_TEST_PNG");
  // Skips instead of failing; the same goes for a machine without a GPU context further down.
  if (!dir) GTEST_SKIP() << "set OV_RENDER_TEST_PNG to a folder to draw the fourteen battlefields";
  auto loaded = kr_sim::config::load_game_config(OV_SOURCE_DIR "/config.json");
  ASSERT_TRUE(loaded.ok());
  auto config = std::make_shared<const kr_sim::config::GameConfig>(std::move(loaded).value());
  App app;
  app::AssembleOptions options;
  options.surface = app::Surface::Offscreen;
  options.save_target = save::SaveTarget{std::nullopt, false};
  app::assemble_app(app, app::StartupData{config, {}, OV_SOURCE_DIR}, options);
  if (!app.world().resource<RenderBackend>()->renderer) GTEST_SKIP() << "no offscreen GPU context";
  World& world = app.world();
  const RenderStores stores = *find_render_stores(world);
  const Handle<Image> target = stores.images.add(Image::target(width, height));
  // The default orbit rig: focus 0, yaw 0, pitch 0.9, distance 28.
  const input::MainCamera rig;
  // Turns the rig's angles into a position on a sphere round the focus. With yaw 0, pitch 0.9 and
  // distance 28 the eye is at about (0, 21.9, 17.4), above the field and back along +Z.
  const glm::vec3 eye =
      rig.focus + rig.distance * glm::vec3(std::sin(rig.yaw) * std::cos(rig.pitch), std::sin(rig.pitch),
                                           std::cos(rig.yaw) * std::cos(rig.pitch));
  Camera3d camera;
  camera.target = target;
  // The rig goes on the camera with the same values the eye was worked out from, so a system that
  // places the camera by its rig arrives at the same view.
  world.spawn(camera, Transform::from_translation(eye).looking_at(rig.focus), rig);
  DirectionalLight sun;
  sun.shadows_enabled = true;
  world.spawn(sun, Transform{});
  std::filesystem::create_directories(dir);

  std::set<std::string> done;
  for (std::size_t level = 0; level < config->levels.size(); ++level) {
    const std::string& theme = config->levels[level].map.theme;
    // insert reports false for a theme that is already in the set, so only the first level of each
    // theme is built and drawn.
    if (!done.insert(theme).second) continue;
    // What a level start does for this subsystem: a new simulation, the map grid and its request.
    world.insert_resource(kr_sim::sim::Sim::create(config, level, 1));
    world.resource_mut<state::LevelState>()->level = level;
    {
      // Despawns are only recorded while the query walks the tiles and take effect at apply, so
      // the world does not change under the loop. The old tiles go and the new grid's commands run
      // before the next update.
      CommandQueue queue;
      Commands commands(world, queue);
      QueryState<Entity, const map::MapTile&> tiles(world);
      for (auto [entity, tile] : tiles.query(world)) commands.entity(entity).despawn();
      map::build_map_grid(commands, level, world.resource<kr_sim::sim::Sim>()->grid,
                          *world.resource_mut<map::MapGrid>());
      queue.apply(world);
    }
    app.update();
    // The build spreads over many frames and EnvironmentBuild exists while it runs. The sleeps
    // alone allow 6000 * 10 ms = 60 s per theme; after that the check below fails rather than the
    // test hanging.
    for (int i = 0; i < 6000 && world.contains_resource<EnvironmentBuild>(); ++i) {
      app.update();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_FALSE(world.contains_resource<EnvironmentBuild>()) << theme;
    // A few more frames let the finished world reach the target before it is read back.
    for (int i = 0; i < 4; ++i) app.update();
    const auto px = world.resource_mut<RenderBackend>()->renderer->read_pixels(target);
    write_png(std::string(dir) + "/battlefield_" + theme + ".png", width, height, px);
    QueryState<const terrain::TerrainMaterial&> terrain(world);
    // Exactly one: the new ground is there and the previous theme's has been removed.
    EXPECT_EQ(terrain.query(world).count(), 1u) << theme;
  }
  // Guards the loop itself, as a theme missing from the config would otherwise go unnoticed.
  EXPECT_EQ(done.size(), 14u);
}

}  // namespace
}  // namespace kestrune::visuals::environment
