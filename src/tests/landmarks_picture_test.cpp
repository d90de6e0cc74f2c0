// The assembled game drawn offscreen close to its landmarks and level effects: the keep and the
// gate on several themes, the decals on the path, a rising flood, a flaring gate and a smoking
// keep. Pictures go to $OV_RENDER_TEST_PNG when set.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "app/assemble.hpp"
#include "engine/assets/server.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/render/renderer.hpp"
#include "input/main_camera.hpp"
#include "kr_sim/config/load.hpp"
#include "map/map_grid.hpp"
#include "visuals/environment/world_build.hpp"
#include "visuals/landmarks/components.hpp"

namespace kestrune::visuals::landmarks {
namespace {

using namespace engine::prelude;
using namespace engine::render;

// The render target, the pixel lookup and the PNG writer share this size and have to agree on it.
constexpr std::uint32_t width = 480, height = 320;

// Holds the whole game for one test. A level has to be started before terminals() or shot() mean
// anything; shot() then moves the main camera and returns the pixels, and keep() stores them if a
// folder is named.
class Pictures {
 public:
  explicit Pictures(std::shared_ptr<kr_sim::config::GameConfig> config) : config_(std::move(config)) {
    app::AssembleOptions options;
    options.surface = app::Surface::Offscreen;
    options.save_target = save::SaveTarget{std::nullopt, false};
    app::assemble_app(app_, app::StartupData{config_, {}, OV_SOURCE_DIR}, options);
    // Each update is a sixtieth of a second of game time, however long it takes to draw, so 30
    // frames are half a second of an effect on any machine.
    app_.insert_resource(TimeUpdateStrategy::manual_duration(seconds(1.0 / 60)));
  }
  // Without a graphics context the renderer is null; the tests skip on this before anything is
  // drawn or read back.
  bool has_gpu() { return world().resource<RenderBackend>()->renderer != nullptr; }
  World& world() { return app_.world(); }

  // What a level start does for the world: a new simulation, the map grid and its request.
  void start_level(std::size_t level) {
    // Comes first, because the map below is built from the new simulation's grid.
    world().insert_resource(kr_sim::sim::Sim::create(config_, level, 1));
    world().resource_mut<state::LevelState>()->level = level;
    CommandQueue queue;
    Commands commands(world(), queue);
    QueryState<Entity, const map::MapTile&> tiles(world());
    // Gathered before the new map is recorded. Both go through one queue, which runs in order, so
    // the old tiles leave first and no new one is caught by this query.
    for (auto [entity, tile] : tiles.query(world())) commands.entity(entity).despawn_recursive();
    map::build_map_grid(commands, level, world().resource<kr_sim::sim::Sim>()->grid, *world().resource_mut<map::MapGrid>());
    queue.apply(world());
    // The build may not have begun before this update, and the loop below would then end at once.
    app_.update();
    // Waits while the build is still a resource of the world. The limit of 6000 rounds of 5 ms,
    // half a minute or more, keeps a stuck build from hanging the test.
    for (int i = 0; i < 6000 && world().contains_resource<environment::EnvironmentBuild>(); ++i) {
      app_.update();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    for (int i = 0; i < 3; ++i) app_.update();
  }

  // Aims the main camera at `focus` from the side `toward` (ground direction), and draws.
  std::vector<std::uint8_t> shot(glm::vec3 focus, glm::vec2 toward, float pitch, float distance, int frames = 3) {
    // Made on the first shot and used again by later ones, so pixels must be copied out before the
    // next shot, which read_pixels does by returning them.
    if (!target_) {
      target_ = find_render_stores(world())->images.add(Image::target(width, height));
      // The interface draws over the last view of a frame: this one, off the picture.
      world().spawn(Camera2d{find_render_stores(world())->images.add(Image::target(16, 16)), true, 100});
    }
    QueryState<input::MainCamera&, Camera3d&> cameras(world());
    for (auto [rig, camera] : cameras.query(world())) {
      // The target is set on every shot. In `toward`, y stands for the world's z, so (0, 1) gives
      // an angle of 0 and (1, 0) a quarter turn; its length does not matter.
      camera->target = target_;
      *rig = input::MainCamera{focus, std::atan2(toward.x, toward.y), pitch, distance};
    }
    for (int i = 0; i < frames; ++i) {
      // Waits before every frame, since an update can ask for further assets. These frames also
      // move game time on.
      world().resource<engine::assets::AssetServer>()->wait_idle();
      app_.update();
    }
    return world().resource_mut<RenderBackend>()->renderer->read_pixels(target_);
  }
  void frames(int n) {
    // Lets time pass without moving the camera or reading a picture.
    for (int i = 0; i < n; ++i) app_.update();
  }

  static void keep(const std::string& name, const std::vector<std::uint8_t>& pixels) {
    if (const char* dir = std::getenv("OV_RENDER_TEST_PNG")) {
      std::filesystem::create_directories(dir);
      write_png((std::filesystem::path(dir) / (name + ".png")).string(), width, height, pixels);
    }
  }
  static glm::ivec3 at(const std::vector<std::uint8_t>& px, std::uint32_t x, std::uint32_t y) {
    // Four bytes a pixel, row after row, of which the fourth is dropped: pixel (1, 1) starts at
    // (480 + 1) * 4 = 1924.
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
    return {px[i], px[i + 1], px[i + 2]};
  }

  // Worked out from the current map grid on each call, so a result kept from an earlier level does
  // not fit the next one.
  map::PathTerminals terminals() { return map::find_path_terminals(*world().resource<map::MapGrid>()); }

 private:
  std::shared_ptr<kr_sim::config::GameConfig> config_;
  App app_;
  Handle<Image> target_;
};

// Loads a new copy on each call, so a test can change its levels without touching another test's.
std::shared_ptr<kr_sim::config::GameConfig> shipped() {
  auto loaded = kr_sim::config::load_game_config(OV_SOURCE_DIR "/config.json");
  EXPECT_TRUE(loaded.ok());
  return std::make_shared<kr_sim::config::GameConfig>(std::move(loaded).value());
}

// Drops the height; the y of the result is the world's z, as shot() expects.
glm::vec2 ground(glm::vec3 v) { return {v.x, v.z}; }

// The share of pixels in the middle third that are clearly violet.
float violet_share(const std::vector<std::uint8_t>& px) {
  int violet = 0, all = 0;
  for (std::uint32_t y = height / 3; y < 2 * height / 3; ++y) {
    for (std::uint32_t x = width / 3; x < 2 * width / 3; ++x) {
      const glm::ivec3 c = Pictures::at(px, x, y);
      // Green must trail both other channels: (120, 60, 150) counts, while any grey fails because
      // its channels are equal. The area is 160 by 107 pixels, so a share of 0.05 is 856 of them.
      violet += c.b > c.g + 40 && c.r > c.g + 20;
      ++all;
    }
  }
  return static_cast<float>(violet) / static_cast<float>(all);
}

TEST(LandmarkPictures, TheFirstLevelsGateGlowsAndItsKeepStands) {
  Pictures game(shipped());
  if (!game.has_gpu()) GTEST_SKIP() << "no offscreen GPU context";
  game.start_level(0);
  const map::PathTerminals ends = game.terminals();
  ASSERT_FALSE(ends.starts.empty());
  const map::PathTerminal start = ends.starts[0], end = ends.ends[0];
  // A gate faces down the path, so the camera stands on the side the path heads to.
  const auto gate = game.shot(start.point + glm::vec3(0.0f, 1.0f, 0.0f), ground(start.heading), 0.25f, 5.0f);
  Pictures::keep("landmarks_gate_verdant", gate);
  EXPECT_GT(violet_share(gate), 0.05f) << "the portal faces the camera";
  // The keep looks back along the path, hence the negated heading.
  const auto keep = game.shot(end.point + glm::vec3(0.0f, 1.3f, 0.0f), -ground(end.heading), 0.3f, 6.0f);
  Pictures::keep("landmarks_keep_verdant", keep);
  EXPECT_LT(violet_share(keep), 0.01f);
  // The keep fills the middle: little of the picture there is sky or grass.
  int stone = 0;
  for (std::uint32_t x = width / 3; x < 2 * width / 3; ++x) {
    const glm::ivec3 c = Pictures::at(keep, x, height / 2);
    // Grey means channels close to one another. The row has 160 pixels in the middle third, and
    // more than 80 of them must pass.
    stone += std::abs(c.r - c.g) < 30 && std::abs(c.g - c.b) < 40;
  }
  EXPECT_GT(stone, static_cast<int>(width / 6)) << "grey stone in the middle row";
}

// Only when pictures are asked for: several themes, decals, a flood, a flare and a smoking keep.
TEST(LandmarkPictures, ThemesDecalsFloodsAndEffects) {
  if (!std::getenv("OV_RENDER_TEST_PNG")) GTEST_SKIP() << "set OV_RENDER_TEST_PNG to a folder to draw them";
  auto config = shipped();
  // A root decal on the ruins: slow ground on the first path cells of level 3.
  {
    auto& level = config->levels[3];
    kr_sim::config::LevelModifier roots;
    // A trial simulation on a copy of the config, made only to learn which cells of the level are
    // path.
    auto sim = kr_sim::sim::Sim::create(std::make_shared<const kr_sim::config::GameConfig>(*config), 3, 1);
    std::vector<kr_sim::config::Cell> cells;
    // Goes column by column and stops at six cells; with fewer path cells it takes what there is.
    for (std::size_t x = 0; x < sim.grid.width && cells.size() < 6; ++x)
      for (std::size_t z = 0; z < sim.grid.depth && cells.size() < 6; ++z)
        if (sim.grid.cells[x][z] == kr_sim::grid::CellKind::Path) cells.push_back({x, z});
    roots.kind.value = kr_sim::config::modifier_kind::Terrain{cells, 0.6f};
    level.modifiers.push_back(roots);
  }
  Pictures game(config);
  if (!game.has_gpu()) GTEST_SKIP() << "no offscreen GPU context";
  struct Look {
    std::size_t level;
    const char* name;
  };
  // Each index is a level whose theme gives the picture its name.
  for (const Look& look : {Look{6, "hell"}, Look{12, "frost"}, Look{10, "sky"}, Look{7, "graveyard"}}) {
    game.start_level(look.level);
    const map::PathTerminal start = game.terminals().starts.at(0), end = game.terminals().ends.at(0);
    // The sideways offset turns the camera off the path's axis, so the gate is seen at a slight
    // angle.
    Pictures::keep(std::string("landmarks_gate_") + look.name,
                   game.shot(start.point + glm::vec3(0.0f, 0.8f, 0.0f), ground(start.heading) + glm::vec2(0.4f, 0.0f), 0.35f, 7.5f));
    Pictures::keep(std::string("landmarks_keep_") + look.name,
                   game.shot(end.point + glm::vec3(0.0f, 1.0f, 0.0f), -ground(end.heading) + glm::vec2(0.5f, 0.3f), 0.4f, 8.0f));
  }
  // Decals: bog, ice and roots, seen from above their first cell.
  for (const Look& look : {Look{4, "bog"}, Look{12, "ice"}, Look{3, "roots"}}) {
    game.start_level(look.level);
    // Fetched again for each level, since starting one rebuilds the grid.
    const auto& grid = *game.world().resource<map::MapGrid>();
    for (const auto& m : game.world().resource<kr_sim::sim::Sim>()->level().modifiers) {
      const auto* terrain = std::get_if<kr_sim::config::modifier_kind::Terrain>(&m.kind.value);
      if (!terrain || terrain->cells.empty()) continue;
      // Aims at the middle entry of the list: with six cells, the one at index 3.
      const auto cell = terrain->cells[terrain->cells.size() / 2];
      const float s = grid.cell_size;
      // The centre of the cell, on a map centred on the origin. With 20 cells of size 1, column 0
      // lies at 0.5 - 10 = -9.5.
      const glm::vec3 c{(static_cast<float>(cell.col) + 0.5f) * s - static_cast<float>(grid.width) * s * 0.5f, 0.3f,
                        (static_cast<float>(cell.row) + 0.5f) * s - static_cast<float>(grid.depth) * s * 0.5f};
      Pictures::keep(std::string("decal_") + look.name, game.shot(c, {0.3f, 1.0f}, 1.0f, 9.0f));
      // One picture a level is enough, so later terrain modifiers are passed over.
      break;
    }
  }
  // The flood of level 5, rising for half a second.
  game.start_level(5);
  game.world().resource_mut<kr_sim::sim::Sim>()->events.push_back(kr_sim::sim::event::FloodLevelReached{.level = 0});
  // The event is taken up in the first of these frames, and the shot below adds just two more, so
  // the picture shows the water 32 frames on.
  game.frames(30);
  {
    const auto& sim = *game.world().resource<kr_sim::sim::Sim>();
    const auto& grid = *game.world().resource<map::MapGrid>();
    for (const auto& m : sim.level().modifiers) {
      const auto* flood = std::get_if<kr_sim::config::modifier_kind::Flood>(&m.kind.value);
      // A flood without cells in its first level offers nothing to aim at.
      if (!flood || flood->levels.empty() || flood->levels[0].empty()) continue;
      const auto cell = flood->levels[0][0];
      const float s = grid.cell_size;
      const glm::vec3 c{(static_cast<float>(cell.col) + 0.5f) * s - static_cast<float>(grid.width) * s * 0.5f, 0.3f,
                        (static_cast<float>(cell.row) + 0.5f) * s - static_cast<float>(grid.depth) * s * 0.5f};
      Pictures::keep("flood_rising", game.shot(c, {0.5f, 1.0f}, 0.8f, 12.0f, 2));
      break;
    }
  }
  // The first level's gate flaring as an enemy comes out, and its keep at three lives.
  game.start_level(0);
  const map::PathTerminal start = game.terminals().starts.at(0), end = game.terminals().ends.at(0);
  // Settles the view for half a second; its pixels are dropped.
  game.shot(start.point + glm::vec3(0.0f, 0.8f, 0.0f), ground(start.heading), 0.3f, 7.0f, 30);
  QueryState<GateFx&> gates(game.world());
  // Set by hand to the value a spawn gives. It runs down with time, so after the two frames of the
  // next shot about 0.317 is left.
  for (auto gate : gates.query(game.world())) gate->flash = 0.35f;
  Pictures::keep("landmarks_gate_flare", game.shot(start.point + glm::vec3(0.0f, 0.8f, 0.0f), ground(start.heading), 0.3f, 7.0f, 2));
  // Changed in the simulation and not in the HUD figures, so the keep gets its state by the same
  // way as in play.
  game.world().resource_mut<kr_sim::sim::Sim>()->lives = 3;
  game.world().resource_mut<kr_sim::sim::Sim>()->events.push_back(kr_sim::sim::event::EnemyLeaked{});
  const glm::vec3 tops = end.point + glm::vec3(0.0f, 2.2f, 0.0f);
  // Ninety frames, or 1.5 s, let smoke gather and outlast the 0.6 s hit that the leak starts. Only
  // the shot after it is kept.
  game.shot(tops, -ground(end.heading) + glm::vec2(0.5f, 0.0f), 0.3f, 6.0f, 90);
  Pictures::keep("landmarks_keep_smoking", game.shot(tops, -ground(end.heading) + glm::vec2(0.5f, 0.0f), 0.3f, 6.0f, 2));
}

}  // namespace
}  // namespace kestrune::visuals::landmarks
