// The world of the largest campaign level built in the assembled game, offscreen: the time from
// the request to the assembled world, every frame's Update time meanwhile against idle frames,
// the assembly frame, and the empty battlefield's frame at 1280 x 720 on the high preset with the
// terrain material against the same view with a plain standard material.
// The assembly frame's own cost is its Update (where the world is assembled) plus what its render
// takes beyond the frames after it, which draw the same world; the scenery and the keep and gate
// are timed again alone on the same inputs and taken out.
// Targets: no Update during the build more than 2 ms above an idle one; the assembly frame under
// 50 ms (without scenery and landmarks); the terrain material within 1.3 x the plain one.
//   world_build_bench [--frames N]
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "app/assemble.hpp"
#include "engine/render/components.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/render/renderer.hpp"
#include "input/main_camera.hpp"
#include "kr_sim/config/load.hpp"
#include "map/map_grid.hpp"
#include "ui/settings/setting_steps.hpp"
#include "visuals/decor/blocked_cells.hpp"
#include "visuals/decor/ground_clutter.hpp"
#include "visuals/decor/theme_decor.hpp"
#include "visuals/environment/world_build.hpp"
#include "visuals/landmarks/build.hpp"
#include "visuals/mod/palette.hpp"
#include "visuals/terrain/material.hpp"

using namespace kestrune;
using namespace engine::prelude;
using namespace engine::render;

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> v) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Stamps of the frame's phases, written by marker schedules around Update and before Render.
struct Stamps {
  Clock::time_point before_update, after_update, before_render;
};
Stamps stamps;
void stamp_before_update() { stamps.before_update = Clock::now(); }
void stamp_after_update() { stamps.after_update = Clock::now(); }
void stamp_before_render() { stamps.before_render = Clock::now(); }

void add_stamps(App& app) {
  const ScheduleLabel before_update{"BenchBeforeUpdate"}, after_update{"BenchAfterUpdate"},
      before_render{"BenchBeforeRender"};
  app.add_schedule_after(RunFixedMainLoop, before_update);
  app.add_schedule_after(Update, after_update);
  app.add_schedule_after(Last, before_render);
  app.add_systems(before_update, system(stamp_before_update, "stamp_before_update"));
  app.add_systems(after_update, system(stamp_after_update, "stamp_after_update"));
  app.add_systems(before_render, system(stamp_before_render, "stamp_before_render"));
}

struct FrameTimes {
  double total = 0.0, update = 0.0, post = 0.0, render = 0.0, upload = 0.0;
};

double ms_between(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

// One frame, finished on the GPU, in milliseconds: whole, its Update, PostUpdate and Last, its
// render to the end, and of that the uploads of what changed in the stores.
FrameTimes frame(App& app) {
  const auto start = Clock::now();
  app.update();
  app.world().resource_mut<RenderBackend>()->renderer->finish();
  const auto end = Clock::now();
  return {ms_between(start, end), ms_between(stamps.before_update, stamps.after_update),
          ms_between(stamps.after_update, stamps.before_render), ms_between(stamps.before_render, end),
          app.world().resource<RenderStats>()->last.upload_ms};
}

std::vector<double> pick(const std::vector<FrameTimes>& frames, double FrameTimes::*field) {
  std::vector<double> out;
  for (const FrameTimes& f : frames) out.push_back(f.*field);
  return out;
}

// The scenery and the keep and gate of the assembled level built again into scratch stores, in
// milliseconds.
double scenery_and_landmarks_ms(World& world, std::size_t level, const std::string& theme) {
  using namespace kestrune::visuals;
  World scratch;
  CommandQueue queue;
  Commands commands(scratch, queue);
  engine::assets::Assets<Mesh> meshes;
  engine::assets::Assets<StandardMaterial> materials;
  engine::assets::Assets<Image> images;
  const auto& shape = *world.resource<terrain::TerrainShape>();
  const auto& settings = *world.resource<save::GameSettings>();
  const ThemePalette palette = theme_palette(theme);
  // Painted on the world build's task, not in the assembly frame.
  landmarks::LandmarkTextures painted = landmarks::landmark_textures(OV_BENCH_ROOT);
  const auto start = Clock::now();
  decor::spawn_theme_decor(commands, meshes, materials, shape, palette, theme, level, settings);
  decor::spawn_ground_clutter(commands, meshes, materials, shape, palette, theme, level, settings);
  landmarks::build_landmarks(commands, meshes, materials, images, *world.resource<tower_models::TowerParts>(),
                             *world.resource<map::MapGrid>(), landmarks::landmark_ground, std::move(painted));
  decor::spawn_blocked_cell_decor(commands, meshes, materials, shape, palette, theme, level);
  queue.apply(scratch);
  return ms_since(start);
}

}  // namespace

int main(int argc, char** argv) {
  int frames = 60;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--frames") == 0) frames = std::max(1, std::atoi(argv[i + 1]));
  auto loaded = kr_sim::config::load_game_config(OV_BENCH_ROOT "/config.json");
  if (!loaded) {
    fmt::print(stderr, "no config.json: {}\n", loaded.error().to_string());
    return 1;
  }
  auto config = std::make_shared<const kr_sim::config::GameConfig>(std::move(loaded).value());
  // The largest map by area.
  std::size_t level = 0;
  for (std::size_t i = 0; i < config->levels.size(); ++i) {
    const auto& m = config->levels[i].map;
    const auto& best = config->levels[level].map;
    if (m.grid_width * m.grid_depth > best.grid_width * best.grid_depth) level = i;
  }
  save::SaveData save;
  ui::settings::apply_quality_preset(save.settings, 2);
  App app;
  app::AssembleOptions options;
  options.surface = app::Surface::Offscreen;
  options.save_target = save::SaveTarget{std::nullopt, false};
  app::assemble_app(app, app::StartupData{config, std::move(save), OV_BENCH_ROOT}, options);
  add_stamps(app);
  World& world = app.world();
  if (!world.resource<RenderBackend>()->renderer) {
    fmt::print(stderr, "no offscreen GPU context\n");
    return 1;
  }
  const RenderStores stores = *find_render_stores(world);
  const Handle<Image> target = stores.images.add(Image::target(1280, 720));
  const input::MainCamera rig;
  const glm::vec3 eye = rig.focus + rig.distance * glm::vec3(0.0f, std::sin(rig.pitch), std::cos(rig.pitch));
  Camera3d camera;
  camera.target = target;
  world.spawn(camera, Transform::from_translation(eye).looking_at(rig.focus), rig);
  DirectionalLight sun;
  world.spawn(sun, Transform{});

  // Start-up builds level 0's world; let it finish, then time idle frames.
  for (int i = 0; i < 3000 && (world.contains_resource<visuals::environment::EnvironmentBuild>() || i < 5);
       ++i) {
    app.update();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  std::vector<FrameTimes> idle;
  for (int i = 0; i < frames; ++i) idle.push_back(frame(app));

  // The request, as a level start makes it.
  world.insert_resource(kr_sim::sim::Sim::create(config, level, 1));
  world.resource_mut<state::LevelState>()->level = level;
  {
    CommandQueue queue;
    Commands commands(world, queue);
    QueryState<Entity, const map::MapTile&> tiles(world);
    for (auto [entity, tile] : tiles.query(world)) commands.entity(entity).despawn();
    map::build_map_grid(commands, level, world.resource<kr_sim::sim::Sim>()->grid,
                        *world.resource_mut<map::MapGrid>());
    queue.apply(world);
  }
  const auto requested = Clock::now();
  std::vector<FrameTimes> during;
  FrameTimes assembly;
  FrameStats assembly_stats;
  bool started = false;
  for (int i = 0; i < 100000; ++i) {
    const bool before = world.contains_resource<visuals::environment::EnvironmentBuild>();
    const FrameTimes times = frame(app);
    const bool after = world.contains_resource<visuals::environment::EnvironmentBuild>();
    if (before && !after) {
      assembly = times;
      assembly_stats = world.resource<RenderStats>()->last;
      break;
    }
    if (started && after) during.push_back(times);
    started |= after;
  }
  const double build_ms = ms_since(requested);
  std::vector<FrameTimes> settled;
  for (int i = 0; i < 10; ++i) settled.push_back(frame(app));
  std::vector<FrameTimes> with_ext;
  for (int i = 0; i < frames; ++i) with_ext.push_back(frame(app));
  const auto& map = config->levels[level].map;
  const double scenery_ms = scenery_and_landmarks_ms(world, level, map.theme);

  // The same view with a plain standard material over the same baked images.
  QueryState<Entity, const visuals::terrain::TerrainMaterial&> terrain(world);
  for (auto [entity, tag] : terrain.query(world)) {
    const auto* ext = stores.extension_materials.get(tag.material);
    const auto plain = stores.materials.add(ext->base);
    world.insert(entity, MeshMaterial3d{plain});
  }
  for (int i = 0; i < 10; ++i) frame(app);
  std::vector<FrameTimes> plain;
  for (int i = 0; i < frames; ++i) plain.push_back(frame(app));

  const auto worst = [](const std::vector<double>& v) { return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end()); };
  fmt::print("level {} ({} x {} cells of {}, \"{}\")\n", level, map.grid_width, map.grid_depth, map.cell_size,
             map.theme);
  fmt::print("request to assembled world: {:.0f} ms over {} frames\n", build_ms, during.size() + 1);
  fmt::print(
      "Update while building: median {:.2f} ms, worst {:.2f} ms; idle median {:.2f} ms (target: worst <= idle + "
      "2)\n",
      median(pick(during, &FrameTimes::update)), worst(pick(during, &FrameTimes::update)),
      median(pick(idle, &FrameTimes::update)));
  fmt::print(
      "render while building: median {:.2f} ms, worst {:.2f} ms, uploads worst {:.2f} ms; frame while building worst "
      "{:.2f} ms\n",
      median(pick(during, &FrameTimes::render)), worst(pick(during, &FrameTimes::render)),
      worst(pick(during, &FrameTimes::upload)), worst(pick(during, &FrameTimes::total)));
  const auto beyond = [&](double FrameTimes::*field) { return assembly.*field - median(pick(settled, field)); };
  fmt::print(
      "assembly frame: {:.1f} ms against {:.1f} ms for the frames after (the same world): {:.1f} ms more, of which "
      "Update {:.1f}, PostUpdate and Last {:.1f}, render {:.1f} ({} shader variants compiled)\n",
      assembly.total, median(pick(settled, &FrameTimes::total)), beyond(&FrameTimes::total),
      beyond(&FrameTimes::update), beyond(&FrameTimes::post), beyond(&FrameTimes::render),
      assembly_stats.shader_variants_compiled);
  fmt::print("  scenery, keep and gate built alone: {:.1f} ms\n", scenery_ms);
  // Drawing on a software rasteriser swings by more than the assembly costs: this sum leaves it out.
  fmt::print(
      "  without drawing: Update beyond the frames after {:.1f} ms, less the scenery, keep and gate {:.1f} ms, plus "
      "the frame's uploads {:.1f} ms = {:.1f} ms (target < 50)\n",
      beyond(&FrameTimes::update), scenery_ms, assembly.upload,
      beyond(&FrameTimes::update) - scenery_ms + assembly.upload);
  fmt::print("  assembly without scenery and landmarks: {:.1f} ms more than the frames after (target < 50)\n",
             beyond(&FrameTimes::total) - scenery_ms);
  fmt::print(
      "battlefield 1280x720 high: terrain material {:.2f} ms, plain {:.2f} ms, ratio {:.2f} (target <= "
      "1.3)\n",
      median(pick(with_ext, &FrameTimes::total)), median(pick(plain, &FrameTimes::total)),
      median(pick(with_ext, &FrameTimes::total)) / std::max(median(pick(plain, &FrameTimes::total)), 1e-6));
  return 0;
}
