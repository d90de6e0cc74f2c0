// The three decoration passes for the largest campaign level in every theme, the wind and the
// creatures per frame, and (with --frames N) the frame cost of a decorated battlefield against the
// bare one, offscreen, with the scenery's draw calls (--png FILE writes the last decorated frame).
#include "graphics/graphics_settings.hpp"
#include "map/map_grid.hpp"
#include "save/save_data.hpp"
#include "state/resources.hpp"
#include "ui/settings/setting_steps.hpp"
#include "visuals/ambient_life/life.hpp"
#include "visuals/ambient_life/register.hpp"
#include "visuals/ambient_life/wind.hpp"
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

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace kestrune;
using engine::transform::Transform;

// The initializer of `registered` further down iterates this vector while static objects are being
// set up. Objects in one file are initialised in order of definition, so this one has to stay
// above it.
const std::vector<std::string> themes = {"sky",     "storm", "graveyard", "hell",    "frost",   "void",  "desert",
                                         "volcano", "swamp", "canyon",    "crystal", "ruins",   "sunken", "verdant"};

// `index` is the level's position in `config->levels`, and `grid` is built from that same level,
// so the three fields have to be replaced together.
struct Level {
  std::shared_ptr<const kr_sim::config::GameConfig> config;
  std::size_t index = 0;
  map::MapGrid grid;
};

// The campaign level with the most cells.
const Level& largest_level() {
  // Built on the first call and kept for the rest of the process; later calls return the same
  // object, so every benchmark measures the same level.
  static const Level level = [] {
    Level l;
    auto loaded = kr_sim::config::load_game_config(std::string(OV_SOURCE_DIR) + "/config.json");
    l.config = std::make_shared<const kr_sim::config::GameConfig>(std::move(loaded).value());
    // The comparison below is strict, so the first of equally large levels wins: with 20 x 10
    // followed by 10 x 20, both 200 cells, the earlier one stays chosen.
    std::size_t best = 0;
    for (std::size_t i = 0; i < l.config->levels.size(); ++i) {
      const auto& m = l.config->levels[i].map;
      if (m.grid_width * m.grid_depth > best) {
        best = m.grid_width * m.grid_depth;
        l.index = i;
      }
    }
    // The simulation is created just for its grid. The commands go to a scratch world and their
    // queue is never applied, so whatever `build_map_grid` queues is dropped on return and
    // `l.grid` is what remains.
    const auto sim = kr_sim::sim::Sim::create(l.config, l.index, 1);
    engine::ecs::World scratch;
    engine::ecs::CommandQueue queue;
    engine::ecs::Commands commands(scratch, queue);
    map::build_map_grid(commands, l.index, sim.grid, l.grid);
    return l;
  }();
  return level;
}

// Runs the three passes into `world`; returns the pieces spawned.
std::size_t decorate(engine::ecs::World& world, visuals::decor::MeshStore& meshes,
                     visuals::decor::MaterialStore& materials, const std::string& theme,
                     const save::GameSettings& settings) {
  const Level& level = largest_level();
  const auto palette = visuals::theme_palette(theme);
  const auto shape = visuals::terrain::build_terrain_shape(level.grid, palette.blocked_relief);
  // The three passes share one queue, and `world` receives their commands when it is applied at
  // the end. The meshes and materials are handed to the passes directly, so both stores must
  // belong to the app or world being decorated.
  engine::ecs::CommandQueue queue;
  engine::ecs::Commands commands(world, queue);
  visuals::decor::spawn_theme_decor(commands, meshes, materials, shape, palette, theme, level.index, settings);
  visuals::decor::spawn_ground_clutter(commands, meshes, materials, shape, palette, theme, level.index, settings);
  // Unlike the two passes above, this one is not given the settings, so a change of graphics
  // quality cannot reach it through this call.
  visuals::decor::spawn_blocked_cell_decor(commands, meshes, materials, shape, palette, theme, level.index);
  // Counts the queued commands, read before they are applied. The callers here ignore the result;
  // `BM_Passes` counts the entities that have a mesh instead.
  const std::size_t queued = queue.size();
  queue.apply(world);
  return queued;
}

void BM_Passes(benchmark::State& state, std::string theme, bool high) {
  std::size_t entities = 0;
  for (auto _ : state) {
    // A fresh world and fresh stores for each iteration keep pieces and meshes from piling up, so
    // every iteration decorates from empty. Their construction and destruction are part of the
    // measured time.
    engine::ecs::World world;
    visuals::decor::MeshStore meshes;
    visuals::decor::MaterialStore materials;
    save::GameSettings settings;
    settings.high_graphics = high;
    decorate(world, meshes, materials, theme, settings);
    engine::ecs::QueryState<const engine::render::Mesh3d&> drawn(world);
    entities = drawn.query(world).count();
    // Assigned rather than added, so the counter reports the mesh count of one decoration, not a
    // sum over the iterations.
    state.counters["meshes"] = static_cast<double>(meshes.size());
  }
  state.counters["pieces"] = static_cast<double>(entities);
}

// Exists for the side effect of its initializer, which runs before `main` and so before the
// library looks for benchmarks to run. Fourteen themes at two quality levels give 28 benchmarks,
// with names such as `BM_Passes/sky/high`.
const int registered = [] {
  for (const std::string& theme : themes) {
    for (const bool high : {true, false}) {
      benchmark::RegisterBenchmark(("BM_Passes/" + theme + (high ? "/high" : "/low")).c_str(), BM_Passes, theme, high)
          ->Unit(benchmark::kMillisecond);
    }
  }
  return 0;
}();

// A headless app holding a decorated level, its frames 1/60 s apart.
std::unique_ptr<engine::app::App> level_app(const std::string& theme, bool with_wind) {
  auto app = std::make_unique<engine::app::App>();
  app->add_plugins(engine::app::HeadlessPlugins{});
  // The stores looked up two statements later are dereferenced without a check, so the render
  // assets have to be set up first.
  engine::render::init_render_assets(*app);
  app->insert_resource(engine::time::TimeUpdateStrategy::manual_duration(engine::time::seconds(1.0 / 60)));
  const auto stores = *engine::render::find_render_stores(app->world());
  decorate(app->world(), stores.meshes, stores.materials, theme, save::GameSettings{});
  if (with_wind) app->add_systems(engine::app::Update, visuals::ambient_life::wind_sway);
  // One frame is run here, before the caller's timing loop, so first-frame work stays out of the
  // measurement.
  app->update();
  return app;
}

// The baseline for `BM_FrameWithWind`: the app, theme and settings are the same, so the difference
// between the two results is the cost of `wind_sway`.
void BM_FrameWithoutWind(benchmark::State& state) {
  auto app = level_app("verdant", false);
  for (auto _ : state) app->update();
}
BENCHMARK(BM_FrameWithoutWind)->Unit(benchmark::kMicrosecond);

void BM_FrameWithWind(benchmark::State& state) {
  auto app = level_app("verdant", true);
  engine::ecs::QueryState<const visuals::ambient_life::Wind&> swaying(app->world());
  // Counted once before the timed loop, so the query adds nothing to the frame time. It tells how
  // many entities the measured cost is spread over.
  state.counters["swaying"] = static_cast<double>(swaying.query(app->world()).count());
  for (auto _ : state) app->update();
}
BENCHMARK(BM_FrameWithWind)->Unit(benchmark::kMicrosecond);

void BM_FrameWithAmbientLife(benchmark::State& state) {
  const Level& level = largest_level();
  auto app = std::make_unique<engine::app::App>();
  app->add_plugins(engine::app::HeadlessPlugins{});
  engine::render::init_render_assets(*app);
  app->insert_resource(engine::time::TimeUpdateStrategy::manual_duration(engine::time::seconds(1.0 / 60)));
  // A sky level: ten butterflies, and a flock after six seconds.
  auto config = std::make_shared<kr_sim::config::GameConfig>(*level.config);
  // The theme is changed on a copy of the configuration, since the shared level is const and the
  // other benchmarks read it too.
  config->levels[level.index].map.theme = "sky";
  app->insert_resource(state::LoadedConfig{config});
  state::LevelState level_state;
  level_state.level = level.index;
  app->insert_resource(level_state);
  app->insert_resource(level.grid);
  visuals::ambient_life::register_ambient_life(*app);
  app->world().insert_resource(visuals::terrain::build_terrain_shape(level.grid, 2));
  // 420 frames of 1/60 s make seven simulated seconds, which takes the scene past the six-second
  // mark before timing starts. The clock is manual, so this runs as fast as the frames can be
  // computed.
  for (int i = 0; i < 7 * 60; ++i) app->update();
  engine::ecs::QueryState<const visuals::ambient_life::Flap&> wings(app->world());
  state.counters["wings"] = static_cast<double>(wings.query(app->world()).count());
  for (auto _ : state) app->update();
}
BENCHMARK(BM_FrameWithAmbientLife)->Unit(benchmark::kMicrosecond);

// CPU time of every thread of the process (the rasteriser's included), which a busy machine
// inflates less than the wall time.
double process_cpu_ms() {
  // The clock counts up over the life of the process, so callers subtract two readings. Seconds
  // and nanoseconds are both turned into milliseconds: 2 s and 500,000,000 ns give 2000 + 500 =
  // 2500.
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// --frames N: a battlefield at the high graphics preset at 1280 x 720, decorated and bare in
// alternating blocks; --png FILE writes the last decorated frame; --theme NAME dresses it in
// another theme than "verdant".
int compare_frames(int frames, const std::string& png, const std::string& theme) {
  const Level& level = largest_level();
  engine::app::App app;
  app.add_plugins(engine::app::HeadlessPlugins{},
                  engine::render::RenderPlugin(engine::render::RenderPlugin::Surface::Offscreen));
  // Later code uses the renderer without checking it, so a machine that cannot provide one has to
  // leave here, with exit code 1.
  if (!app.world().resource<engine::render::RenderBackend>()->renderer) {
    fmt::print("no offscreen GPU context\n");
    return 1;
  }
  app.insert_resource(engine::time::TimeUpdateStrategy::manual_duration(engine::time::seconds(1.0 / 60)));
  // Registered once for the whole run, so the system is scheduled in the bare blocks as well as
  // the decorated ones.
  app.add_systems(engine::app::Update, visuals::ambient_life::wind_sway);
  const auto stores = *engine::render::find_render_stores(app.world());
  const auto palette = visuals::theme_palette(theme);
  const auto shape = visuals::terrain::build_terrain_shape(level.grid, palette.blocked_relief);
  engine::render::StandardMaterial ground;
  ground.base_color = palette.ground_color;
  ground.perceptual_roughness = 0.95f;
  // The ground is spawned without a `MapTile`, which keeps it out of the `pieces` gathered below,
  // so it stays visible in the bare frames too.
  app.world().spawn(engine::render::Mesh3d{stores.meshes.add(*visuals::terrain::build_terrain_mesh(shape))},
                    engine::render::MeshMaterial3d{stores.materials.add(ground)}, Transform{});
  save::GameSettings high;
  ui::settings::apply_quality_preset(high, 2);
  const auto quality = graphics::shadow_quality(high.shadow_quality);
  {
    auto renderer = app.world().resource_mut<engine::render::RendererSettings>();
    renderer->shadow_map_size = quality.map_size;
    renderer->depth_prepass = graphics::wants_depth_prepass(high);
  }
  decorate(app.world(), stores.meshes, stores.materials, theme, high);
  std::vector<engine::ecs::Entity> pieces;
  // Holds each combination of mesh and material once, as a measure of how well the pieces can
  // share draws. Pieces with (4, 7), (4, 7) and (4, 9) count as two pairs.
  std::set<std::pair<std::uint32_t, std::size_t>> pairs;
  {
    engine::ecs::QueryState<engine::ecs::Entity, const engine::render::Mesh3d&, const engine::render::MeshMaterial3d&,
                            const map::MapTile&>
        q(app.world());
    for (auto [e, mesh, material, tile] : q.query(app.world())) {
      // The entities are copied into a list first, so that `show` can insert components later
      // without a query being iterated at the time.
      pieces.push_back(e);
      pairs.insert({mesh.mesh.id().index, std::hash<std::uint32_t>{}(std::visit([](auto& h) { return h.id().index; },
                                                                              material.material))});
    }
  }
  engine::render::DirectionalLight sun;
  sun.illuminance = palette.sun_illuminance;
  sun.shadows_enabled = quality.enabled;
  sun.contact_shadows_enabled = high.contact_shadows;
  sun.cascades = graphics::shadow_cascades(quality);
  app.world().spawn(sun, Transform::from_xyz(12, 20, 8).looking_at(glm::vec3(0)));
  engine::render::Camera3d camera;
  camera.target = stores.images.add(engine::render::Image::target(1280, 720));
  camera.shadow_filter = quality.filter;
  // The camera sits 28 units from the origin, 0.9 radians (about 52 degrees) above the horizontal:
  // roughly y = 21.9 and z = 17.4.
  const auto seen = app.world().spawn(
      camera, Transform::from_xyz(0, 28 * std::sin(0.9f), 28 * std::cos(0.9f)).looking_at(glm::vec3(0)));
  const auto effects = graphics::camera_effects(high, palette.bloom_intensity);
  if (effects.smaa) app.world().insert(seen, *effects.smaa);
  if (effects.fxaa) app.world().insert(seen, *effects.fxaa);
  if (effects.bloom) app.world().insert(seen, *effects.bloom);
  if (effects.ambient_occlusion) app.world().insert(seen, *effects.ambient_occlusion);
  if (effects.contact_shadows) app.world().insert(seen, *effects.contact_shadows);
  if (effects.sharpening) app.world().insert(seen, *effects.sharpening);
  // Replaces the visibility and keeps the entities alive, so bare and decorated frames run on the
  // same world and switching needs no respawning.
  auto show = [&](bool on) {
    for (auto e : pieces) {
      app.world().insert(e, on ? engine::transform::Visibility::inherited : engine::transform::Visibility::hidden);
    }
  };
  // Times and vertex counts are sums over `n` frames, divided when printed. The two draw counts
  // are overwritten each frame and so hold the last measured one.
  struct Tally {
    double wall = 0, cpu = 0, all_threads = 0;
    std::uint32_t draws = 0, shadow_draws = 0;
    std::uint64_t shadow_vertices = 0, main_vertices = 0;
    int n = 0;
  } bare, dressed;
  // These unmeasured frames run with the pieces still visible, so first-use work for the scenery
  // is not charged to the first decorated block.
  for (int warm = 0; warm < 10; ++warm) app.update();
  const int block = 8;
  // Each round measures 8 bare and 8 decorated frames, and a started round is completed: 20
  // requested frames give two rounds, 32 in total. Alternating spreads slow changes in machine
  // load over both sides.
  for (int done = 0; done < frames; done += 2 * block) {
    for (const bool on : {false, true}) {
      show(on);
      app.update();  // the visibility change settles
      Tally& t = on ? dressed : bare;
      for (int i = 0; i < block; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const double process_start = process_cpu_ms();
        // The pixels are read back within the timed span because that has to wait for the drawing
        // to finish. The wall time therefore covers the finished image plus the transfer, equally
        // for both sides.
        app.update();
        (void)app.world().resource_mut<engine::render::RenderBackend>()->renderer->read_pixels(*camera.target);
        t.wall += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        const auto& stats = app.world().resource<engine::render::RenderStats>()->last;
        t.cpu += stats.cpu_ms;
        t.all_threads += process_cpu_ms() - process_start;
        t.draws = stats.draw_calls;
        t.shadow_draws = stats.shadow_draw_calls;
        t.shadow_vertices += stats.shadow_vertices;
        // The depth prepass is counted with the main pass, so turning it on raises this figure.
        t.main_vertices += stats.main_vertices + stats.prepass_vertices;
        ++t.n;
      }
    }
  }
  if (!png.empty()) {
    show(true);
    app.update();
    auto& renderer = *app.world().resource_mut<engine::render::RenderBackend>()->renderer;
    if (engine::render::write_png(png, 1280, 720, renderer.read_pixels(*camera.target))) fmt::print("wrote {}\n", png);
  }
  fmt::print("pieces {}, (mesh, material) pairs {}\n", pieces.size(), pairs.size());
  for (const auto& [name, t] : {std::pair{"bare:     ", &bare}, std::pair{"decorated:", &dressed}}) {
    fmt::print("{} {:.2f} ms a frame, render CPU {:.2f} ms, all threads' CPU {:.1f} ms, {} draws, {} shadow draws; "
               "vertices a frame: {} prepass and main, {} shadow\n",
               name, t->wall / t->n, t->cpu / t->n, t->all_threads / t->n, t->draws, t->shadow_draws, t->main_vertices / t->n,
               t->shadow_vertices / t->n);
  }
  // The ratio compares average wall times: 13 ms against 10 ms prints 1.30. The targets are just
  // printed; missing them does not change the return value.
  fmt::print("frame time decorated / bare: {:.2f} (target at most 1.3); scenery main draws {} (target at most 30)\n",
             (dressed.wall / dressed.n) / (bare.wall / bare.n), dressed.draws - bare.draws);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  int frames = 0;
  std::string png;
  std::string theme = "verdant";
  // Stops one short of the end so that `argv[i + 1]` exists; a flag given last, without a value,
  // is ignored.
  for (int i = 1; i + 1 < argc; ++i) {
    // Raised to at least 16, one full round of `compare_frames`. `--frames 4` gives 16, and so
    // does text that is not a number, which `atoi` turns into 0.
    if (std::strcmp(argv[i], "--frames") == 0) frames = std::max(16, std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--png") == 0) png = argv[i + 1];
    if (std::strcmp(argv[i], "--theme") == 0) theme = argv[i + 1];
  }
  // A frame comparison replaces the registered benchmarks for this run. Without `--frames` the
  // count stays 0, and `--png` and `--theme` have no effect.
  if (frames > 0) return compare_frames(frames, png, theme);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
