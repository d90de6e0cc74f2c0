// Decorated battlefields of real campaign levels, drawn offscreen from the default camera rig:
// the terrain with its baked colours, the three decoration passes, and a flock overhead.
#include "map/map_grid.hpp"
#include "save/save_data.hpp"
#include "state/resources.hpp"
#include "visuals/ambient_life/life.hpp"
#include "visuals/ambient_life/register.hpp"
#include "visuals/decor/blocked_cells.hpp"
#include "visuals/decor/ground_clutter.hpp"
#include "visuals/decor/theme_decor.hpp"
#include "visuals/mod/palette.hpp"
#include "visuals/terrain/build.hpp"
#include "visuals/terrain/shape.hpp"

#include "kr_sim/config/load.hpp"
#include "kr_sim/sim/sim.hpp"

#include "engine/app/headless.hpp"
#include "engine/app/schedules.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/render/renderer.hpp"
#include "engine/time/time.hpp"
#include "engine/transform/transform.hpp"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

using namespace engine::render;
using engine::transform::Transform;
using namespace kestrune;

// The render target, the saved pictures and the aspect ratio in the flock test all take their size
// from these two values, so the pixels read back match what the PNG writer is told.
constexpr std::uint32_t width = 1280;
constexpr std::uint32_t height = 720;

// Loads the configuration from the source tree, so the levels are the real ones and not a fixture.
// The result is shared and const: Battlefield builds its simulation from it, and the flock test
// also hands it to the world as a resource.
std::shared_ptr<const kr_sim::config::GameConfig> campaign() {
  auto loaded = kr_sim::config::load_game_config(std::filesystem::path(OV_SOURCE_DIR) / "config.json");
  EXPECT_TRUE(loaded.ok());
  return std::make_shared<const kr_sim::config::GameConfig>(std::move(loaded).value());
}

// An offscreen app showing one level's terrain, lit by its theme, optionally decorated.
struct Battlefield {
  engine::app::App app;
  // The image the camera draws into and frame() reads back. It is set near the end of the
  // constructor and stays an empty handle when there is no renderer.
  Handle<Image> target;
  // False means the constructor stopped before building a scene. Check it before calling frame()
  // or using the other members.
  bool ready = false;
  map::MapGrid grid;
  visuals::terrain::TerrainShape shape;
  std::string theme;

  // Builds the scene in dependency order: plugins and renderer, map grid, terrain shape, ground,
  // decoration, then lights and camera. Two instances with the same config and level differ only
  // in the decoration passes, which is what makes their frames comparable.
  Battlefield(const std::shared_ptr<const kr_sim::config::GameConfig>& config, std::size_t level, bool decorated) {
    app.add_plugins(engine::app::HeadlessPlugins{}, RenderPlugin(RenderPlugin::Surface::Offscreen));
    // Without a renderer nothing further can be built. The constructor cannot skip a test itself,
    // so it leaves ready false and lets the test decide.
    if (!app.world().resource<RenderBackend>()->renderer) return;
    ready = true;
    // Each update moves time on by a fixed quarter second, whatever the real frame time, so a
    // number of updates stands for a known span: 80 updates are 20 seconds.
    app.insert_resource(engine::time::TimeUpdateStrategy::manual_duration(engine::time::seconds(0.25)));
    theme = config->levels[level].map.theme;
    const visuals::ThemePalette palette = visuals::theme_palette(theme);
    // The simulation is needed just for its grid, and it is gone once the constructor returns.
    const auto sim = kr_sim::sim::Sim::create(config, level, 1);
    engine::ecs::CommandQueue queue;
    engine::ecs::Commands commands(app.world(), queue);
    // Fills the grid member, which the terrain shape on the next line is built from, so the two
    // steps cannot change places.
    map::build_map_grid(commands, level, sim.grid, grid);
    shape = visuals::terrain::build_terrain_shape(grid, palette.blocked_relief);
    // The baked ground only when someone looks at the pictures: the bake takes seconds.
    const RenderStores stores = *find_render_stores(app.world());
    StandardMaterial ground;
    ground.perceptual_roughness = 0.95f;
    Mesh ground_mesh;
    // The variable that turns on picture saving also selects the baked ground. Without it the
    // ground is a flat palette colour, so the checks below have to hold with either ground.
    if (std::getenv("OV_RENDER_TEST_PNG")) {
      std::atomic<std::uint32_t> progress{0};
      auto terrain = visuals::terrain::build_terrain(shape, palette, theme, progress, OV_SOURCE_DIR, {}, 4);
      ground.base_color_texture = stores.images.add(std::move(terrain->color));
      ground_mesh = std::move(terrain->mesh);
    } else {
      ground.base_color = palette.ground_color;
      // The plain mesh comes from the same shape as the baked terrain, so the decoration meets the
      // same ground in both branches.
      ground_mesh = *visuals::terrain::build_terrain_mesh(shape);
    }
    // Spawned straight into the world, unlike the map and decoration pieces, which wait in the
    // command queue until it is applied.
    app.world().spawn(Mesh3d{stores.meshes.add(std::move(ground_mesh))}, MeshMaterial3d{stores.materials.add(ground)},
                      Transform{}, map::MapTile{});
    if (decorated) {
      save::GameSettings settings;
      visuals::decor::spawn_theme_decor(commands, stores.meshes, stores.materials, shape, palette, theme, level, settings);
      visuals::decor::spawn_ground_clutter(commands, stores.meshes, stores.materials, shape, palette, theme, level,
                                           settings);
      visuals::decor::spawn_blocked_cell_decor(commands, stores.meshes, stores.materials, shape, palette, theme, level);
    }
    // The queued spawns reach the world here. Without this step the dressed field would render
    // without its decoration.
    queue.apply(app.world());
    app.world().resource_mut<ClearColor>()->color = palette.sky_color;
    DirectionalLight sun;
    sun.color = palette.sun_color;
    sun.illuminance = palette.sun_illuminance;
    sun.shadows_enabled = true;
    // A negative pitch puts the sun above the ground, because y is the negated sine. A pitch of
    // -0.8 gives about (0.35, 0.72, 0.59). The vector is not quite of unit length, which does no
    // harm: it only places the light, which then looks at the origin.
    const glm::vec3 towards_sun{0.5f * std::cos(palette.sun_pitch), -std::sin(palette.sun_pitch),
                                0.85f * std::cos(palette.sun_pitch)};
    app.world().spawn(sun, Transform::from_translation(towards_sun * 30.0f).looking_at(glm::vec3(0)));
    app.world().insert_resource(AmbientLight{palette.ambient_color, palette.ambient_brightness});
    Camera3d camera;
    camera.target = target = stores.images.add(Image::target(width, height));
    // The eye lands at about (0, 21.9, 17.4), looking at the origin. The flock test repeats both
    // numbers to project points as this camera does, so change them together.
    const float pitch = 0.9f, distance = 28.0f;
    const glm::vec3 eye{0.0f, distance * std::sin(pitch), distance * std::cos(pitch)};
    app.world().spawn(camera, Transform::from_translation(eye).looking_at(glm::vec3(0)));
  }
  // Runs one update and reads the target back as four bytes per pixel. Time advances too, so two
  // calls on one field show moments a quarter second apart.
  std::vector<std::uint8_t> frame() {
    app.update();
    return app.world().resource_mut<RenderBackend>()->renderer->read_pixels(target);
  }
};

// Does nothing unless the environment variable names a folder, which is created when it does not
// exist yet.
void save_png(const std::string& name, const std::vector<std::uint8_t>& px) {
  if (const char* dir = std::getenv("OV_RENDER_TEST_PNG")) {
    std::filesystem::create_directories(dir);
    write_png(std::string(dir) + "/" + name, width, height, px);
  }
}

// Share of pixels that differ clearly between two frames.
double changed_share(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  // Both frames must have the same size, as b is indexed by the length of a. Differences are
  // summed over red, green and blue, and alpha is ignored. Channel differences of 8, 8 and 8 make
  // 24 and do not count, while 9, 8 and 8 make 25 and do.
  std::size_t changed = 0;
  for (std::size_t i = 0; i < a.size(); i += 4) {
    const int d = std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) + std::abs(a[i + 2] - b[i + 2]);
    if (d > 24) ++changed;
  }
  return static_cast<double>(changed) / static_cast<double>(a.size() / 4);
}

// Renders each level twice, bare and dressed, and asks for a clear change in more than 8 % of the
// picture, that is over 73,728 of its 921,600 pixels.
TEST(DecoratedBattlefield, EachThemeIsDressedAroundThePlayArea) {
  const auto config = campaign();
  struct Case {
    std::size_t level;
    std::string theme;
  };
  const Case cases[] = {{0, "verdant"}, {7, "graveyard"}, {4, "swamp"}, {2, "desert"}, {10, "sky"}};
  for (const Case& c : cases) {
    Battlefield bare(config, c.level, false);
    if (!bare.ready) GTEST_SKIP() << "no offscreen GPU context";
    // Ties the level index to the theme it is meant to show, so a reordered campaign fails here
    // instead of testing the wrong theme under the old name.
    ASSERT_EQ(bare.theme, c.theme);
    Battlefield dressed(config, c.level, true);
    const auto plain = bare.frame();
    const auto decorated = dressed.frame();
    save_png("battlefield_" + c.theme + ".png", decorated);
    // The margin around the play area is covered by trees, rocks and graves; the play area gets
    // only small clutter.
    EXPECT_GT(changed_share(plain, decorated), 0.08) << c.theme;
  }
}

// Steps the world until a flock projects into the middle of the picture, then draws it from the
// default camera and from close behind.
TEST(DecoratedBattlefield, AFlockCrossesOverhead) {
  const auto config = campaign();
  Battlefield field(config, 0, true);
  if (!field.ready) GTEST_SKIP() << "no offscreen GPU context";
  auto& app = field.app;
  // Battlefield keeps its grid and shape as plain members. This test puts them into the world
  // together with the config and level state, all before the first update with ambient life
  // registered.
  app.insert_resource(state::LoadedConfig{config});
  app.insert_resource(state::LevelState{});
  app.insert_resource(field.grid);
  visuals::ambient_life::register_ambient_life(app);
  app.world().insert_resource(field.shape);
  // Six seconds to the first flock, then some eight to reach the middle: stop once the flock is
  // well inside the picture.
  const glm::vec3 eye{0.0f, 28.0f * std::sin(0.9f), 28.0f * std::cos(0.9f)};
  // Rebuilds the camera's projection from the default field of view. The near and far planes
  // affect depth alone, so they have no influence on the x and y tested below.
  const glm::mat4 view_proj = glm::perspective(Perspective{}.fov_y, float(width) / float(height), 0.1f, 100.0f) *
                              glm::lookAt(eye, glm::vec3(0), glm::vec3(0, 1, 0));
  // Switches all cameras on or off, so the waiting updates need not render the scene.
  auto draw = [&](bool on) {
    engine::ecs::QueryState<Camera3d&> cameras(app.world());
    for (auto camera : cameras.query(app.world())) camera->active = on;
  };
  draw(false);  // nothing to look at while the flock is on its way
  std::vector<std::uint8_t> px;
  bool overhead = false;
  // At a quarter second per update the loop gives up after 20 seconds, which leaves room beyond
  // the roughly 14 seconds the flock needs.
  for (int i = 0; i < 80 && !overhead; ++i) {
    app.update();
    engine::ecs::QueryState<const visuals::ambient_life::Flock&, const Transform&> flocks(app.world());
    for (auto [flock, t] : flocks.query(app.world())) {
      const glm::vec4 clip = view_proj * glm::vec4(t.translation, 1.0f);
      // After the division by w the picture spans -1 to 1, so these limits are its central half on
      // each axis: columns 320 to 960 and rows 180 to 540. One flock inside is enough.
      overhead = overhead || (std::fabs(clip.x / clip.w) < 0.5f && std::fabs(clip.y / clip.w) < 0.5f);
    }
  }
  // One more frame draws the flock where it was found.
  draw(true);
  px = field.frame();
  save_png("battlefield_flock.png", px);
  // Checked after the picture is saved and without ending the test, so a failure still leaves
  // images to look at.
  EXPECT_TRUE(overhead);
  // And from close by, above and behind the leader.
  engine::ecs::QueryState<const visuals::ambient_life::Flock&, const Transform&> flocks(app.world());
  for (auto [flock, t] : flocks.query(app.world())) {
    // The velocity must not be zero here, since a zero vector has no direction to normalise.
    const glm::vec3 heading = glm::normalize(flock.velocity);
    engine::ecs::QueryState<Transform&, const Camera3d&> cameras(app.world());
    for (auto [camera_transform, camera] : cameras.query(app.world())) {
      *camera_transform = Transform::from_translation(t.translation - 3.5f * heading + glm::vec3(0, 2.5f, 0))
                              .looking_at(t.translation - 0.8f * heading);
    }
    // One flock is enough for the close view; a second would just move the camera again.
    break;
  }
  save_png("battlefield_flock_close.png", field.frame());
  // Ten butterflies of the verdant level, each a body and two wings.
  engine::ecs::QueryState<const visuals::ambient_life::Butterfly&> butterflies(app.world());
  // The expected count is ten and not thirty, so the component stands once per butterfly and the
  // wings are not counted.
  EXPECT_EQ(butterflies.query(app.world()).count(), 10u);
}

}  // namespace
