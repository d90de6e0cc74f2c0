// The world of the largest campaign level built in the assembled game, offscreen: the time from
// the request to the assembled world, every frame's time meanwhile against idle frames, the
// assembly frame, and the empty battlefield's frame at 1280 x 720 on the high preset with the
// terrain material against the same view with a plain standard material.
// Targets: no frame during the build more than 2 ms above an idle one; the assembly frame under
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
#include "visuals/environment/world_build.hpp"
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

// One frame, finished on the GPU, in milliseconds.
double frame(App& app) {
  const auto start = Clock::now();
  app.update();
  app.world().resource_mut<RenderBackend>()->renderer->finish();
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
  std::vector<double> idle;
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
  std::vector<double> during;
  double assembly = 0.0;
  bool started = false;
  for (int i = 0; i < 100000; ++i) {
    const bool before = world.contains_resource<visuals::environment::EnvironmentBuild>();
    const double ms = frame(app);
    const bool after = world.contains_resource<visuals::environment::EnvironmentBuild>();
    if (before && !after) {
      assembly = ms;
      break;
    }
    if (started && after) during.push_back(ms);
    started |= after;
  }
  const double build_ms = ms_since(requested);
  std::vector<double> settled;
  for (int i = 0; i < 10; ++i) frame(app);
  std::vector<double> with_ext;
  for (int i = 0; i < frames; ++i) with_ext.push_back(frame(app));

  // The same view with a plain standard material over the same baked images.
  QueryState<Entity, const visuals::terrain::TerrainMaterial&> terrain(world);
  for (auto [entity, tag] : terrain.query(world)) {
    const auto* ext = stores.extension_materials.get(tag.material);
    const auto plain = stores.materials.add(ext->base);
    world.insert(entity, MeshMaterial3d{plain});
  }
  for (int i = 0; i < 10; ++i) frame(app);
  std::vector<double> plain;
  for (int i = 0; i < frames; ++i) plain.push_back(frame(app));

  const auto& map = config->levels[level].map;
  fmt::print("level {} ({} x {} cells of {}, \"{}\")\n", level, map.grid_width, map.grid_depth, map.cell_size,
             map.theme);
  fmt::print("request to assembled world: {:.0f} ms over {} frames\n", build_ms, during.size() + 1);
  fmt::print(
      "frame while building: median {:.2f} ms, worst {:.2f} ms; idle median {:.2f} ms (target: worst <= idle "
      "+ 2)\n",
      median(during), during.empty() ? 0.0 : *std::max_element(during.begin(), during.end()), median(idle));
  fmt::print("assembly frame: {:.1f} ms (target < 50)\n", assembly);
  fmt::print(
      "battlefield 1280x720 high: terrain material {:.2f} ms, plain {:.2f} ms, ratio {:.2f} (target <= "
      "1.3)\n",
      median(with_ext), median(plain), median(with_ext) / std::max(median(plain), 1e-6));
  return 0;
}
