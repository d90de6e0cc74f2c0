// The whole game in the middle of a large battle, drawn offscreen: 40 towers of every kind and
// level, 200 enemies with flyers and a boss, abilities cast every few seconds, at each quality
// preset and at render scales 1.0 and 0.5, at 1280 x 720 and 1920 x 1080. Prints the median and
// worst frame, our CPU time per frame (every game and engine system and the draw preparation;
// the driver's share of the render call taken out) on the main thread, and with what the shared
// workers spent in our parallel loops added ("ours all"), the draw preparation's share of "ours",
// draw calls and triangles; and the time from launch to the first frame of the main menu.
// Targets on a software renderer with about 15 cores: our CPU time under 4 ms a frame; the
// lowest preset at render scale 0.5 at or under 33 ms median.
//   battle_bench [frames per case, default 300] [--only-1280] [--case Low[:0.5]] [--png DIR]
//                [--breakdown] [--systems]
// --case runs one preset (and render scale) only; --png writes each case's last frame into DIR;
// --breakdown lists the triangles of each kind of object in view and among the shadow casters;
// --systems lists the measured frames' time in each system, largest first.
// It plays the source tree's files, or those below the folder named in OV_ASSET_ROOT.
#include <time.h>

#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "app/assemble.hpp"
#include "enemies/components.hpp"
#include "enemies/health_bars.hpp"
#include "input/main_camera.hpp"
#include "map/map_grid.hpp"
#include "projectiles/projectile.hpp"
#include "towers/tower.hpp"
#include "visuals/ambient_life/life.hpp"
#include "visuals/cinematics/cinematics.hpp"
#include "visuals/environment/sky_liquid.hpp"
#include "visuals/particles/particle.hpp"
#include "visuals/status_fx/status_fx.hpp"
#include "visuals/terrain/material.hpp"
#include "visuals/vfx/mod/flash_debris.hpp"
#include "engine/assets/server.hpp"
#include "engine/ecs/system_times.hpp"
#include "engine/hierarchy/hierarchy.hpp"
#include "engine/input/input.hpp"
#include "engine/log.hpp"
#include "engine/prelude.hpp"
#include "engine/render/components.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/render/renderer.hpp"
#include "engine/tasks/scope.hpp"
#include "engine/window/window_plugin.hpp"
#include "kr_sim/config/load.hpp"
#include "save/save_data.hpp"
#include "ui/screens/menu_screens.hpp"
#include "state/game_state.hpp"
#include "ui/actions/dispatch.hpp"
#include "ui/settings/setting_steps.hpp"
#include "visuals/environment/pending.hpp"

#include "big_battle.hpp"
#include "shipped_game.hpp"
#include "tests/offscreen_target.hpp"

namespace {

using namespace engine::prelude;
using namespace kestrune;
using Clock = std::chrono::steady_clock;
using bench::asset_root;
using bench::shipped_config;
using bench::keep_the_battle_up;
using bench::place_towers;


double thread_cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}
// Every thread's, the driver's rasterisers included: under load a steadier measure of the work
// than the wall clock.
double process_cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}
double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The game offscreen at a window size, its cameras drawing into one image.
struct Game {
  App app;
  glm::uvec2 size;
  engine::render::Handle<engine::render::Image> target;

  Game(std::shared_ptr<const kr_sim::config::GameConfig> config, save::SaveData save, glm::uvec2 window)
      : size(window) {
    app::AssembleOptions options;
    options.surface = app::Surface::Offscreen;
    options.save_target = save::SaveTarget{std::nullopt, false};
    app::assemble_app(app, app::StartupData{std::move(config), std::move(save), asset_root()}, options);
    app.insert_resource(TimeUpdateStrategy::manual_duration(seconds(1.0 / 60)));
    engine::window::PrimaryWindow w;
    w.physical_size = window;
    w.scale_factor = 1.0f;
    app.insert_resource(w);
    app.world().insert_resource(engine::input::InputState{});
  }
  World& world() { return app.world(); }
  void frame() {
    testing::aim_cameras(world(), target, size);
    app.update();
  }
  bool world_built() {
    const auto* loading = world().resource<visuals::environment::LevelLoading>();
    return loading && !loading->active;
  }
};


struct Figures {
  double median_ms = 0, worst_ms = 0, ours_ms = 0, ours_worst_ms = 0, ours_all_ms = 0, prep_ms = 0, all_cpu_ms = 0;
  std::uint32_t draws = 0;
  std::uint64_t triangles = 0;
};

double median(std::vector<double> v) {
  if (v.empty()) return 0.0;
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

// What a drawn entity belongs to, from the markers on it and its ancestors.
std::string kind_of(const World& world, Entity e) {
  for (Entity at = e;;) {
    if (world.has<visuals::terrain::TerrainMaterial>(at)) return "terrain";
    if (world.has<towers::Tower>(at)) return "towers";
    if (world.has<enemies::EnemyVisual>(at) || world.has<enemies::Enemy>(at)) return "enemies";
    if (world.has<enemies::DyingEnemy>(at)) return "dying enemies";
    if (world.has<enemies::FloatingHealthBar>(at)) return "health bars";
    if (world.has<projectiles::Projectile>(at)) return "projectiles";
    if (world.has<visuals::vfx::VfxEntity>(at) || world.has<visuals::vfx::Debris>(at)) return "effects";
    if (world.has<visuals::particles::Particle>(at)) return "mesh particles";
    if (world.has<visuals::status_fx::StatusMarker>(at)) return "status markers";
    if (world.has<visuals::environment::SkyDome>(at)) return "sky";
    if (world.has<visuals::environment::LiquidSurface>(at)) return "water";
    if (world.has<visuals::ambient_life::Bird>(at) || world.has<visuals::ambient_life::Butterfly>(at))
      return "birds, butterflies";
    if (world.has<map::NatureProp>(at)) return "scenery (nature)";
    if (world.has<map::MapTile>(at)) return "other level pieces";
    const auto* parent = world.get<engine::hierarchy::Parent>(at);
    if (!parent) return "other";
    at = parent->get();
  }
}

bool box_in_view(const glm::mat4& view_projection, const glm::mat4& world, const engine::render::Aabb& box) {
  const glm::mat4 t = glm::transpose(view_projection);
  const glm::vec4 planes[] = {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
  const glm::vec3 centre = glm::vec3(world * glm::vec4((box.min + box.max) * 0.5f, 1.0f));
  const glm::vec3 half = (box.max - box.min) * 0.5f;
  const glm::mat3 basis(world);
  const glm::vec3 extent = glm::abs(basis[0]) * half.x + glm::abs(basis[1]) * half.y + glm::abs(basis[2]) * half.z;
  for (const glm::vec4& p : planes)
    if (glm::dot(glm::vec3(p), centre) + p.w + glm::dot(glm::abs(glm::vec3(p)), extent) < 0.0f) return false;
  return true;
}

// Triangles per kind of object: in the main camera's view, and casting shadows (before the
// cascades' own culling), with the heaviest meshes of each.
void print_breakdown(World& world, glm::uvec2 size) {
  const auto* meshes = world.resource<engine::assets::Assets<engine::render::Mesh>>();
  glm::mat4 view_projection(1.0f);
  QueryState<const engine::render::Camera3d&, const GlobalTransform&, With<input::MainCamera>> cameras(world);
  for (auto [camera, global] : cameras.query(world))
    view_projection = engine::render::projection_matrix(camera.projection, float(size.x) / float(size.y)) *
                      glm::inverse(global.matrix);
  struct Sum {
    std::uint64_t entities = 0, in_view = 0, casting = 0;
    std::map<std::uint64_t, std::pair<std::uint64_t, std::uint32_t>> by_mesh;  // triangles, instances
  };
  std::map<std::string, Sum> sums;
  QueryState<Entity, const engine::render::Mesh3d&, const GlobalTransform&,
             Optional<const engine::transform::InheritedVisibility&>,
             Optional<const engine::render::NotShadowCaster&>, Optional<const engine::render::NoFrustumCulling&>>
      drawn(world);
  for (auto [entity, mesh, global, visibility, no_cast, no_cull] : drawn.query(world)) {
    if (visibility && !visibility->get()) continue;
    const engine::render::Mesh* m = meshes->get(mesh.mesh);
    if (!m) continue;
    const std::uint64_t triangles = (m->indices.empty() ? m->positions.size() : m->indices.size()) / 3;
    Sum& sum = sums[kind_of(world, entity)];
    ++sum.entities;
    if (no_cull || box_in_view(view_projection, global.matrix, m->bounds())) {
      sum.in_view += triangles;
      auto& heavy = sum.by_mesh[(std::uint64_t{mesh.mesh.id().generation} << 32) | mesh.mesh.id().index];
      heavy.first += triangles;
      ++heavy.second;
    }
    if (!no_cast) sum.casting += triangles;
  }
  std::printf("  %-22s %8s %12s %12s   heaviest meshes in view (triangles x instances)\n", "kind", "entities",
              "in view", "casting");
  for (const auto& [kind, sum] : sums) {
    std::vector<std::pair<std::uint64_t, std::uint32_t>> heavy;
    for (const auto& [key, v] : sum.by_mesh) heavy.push_back(v);
    std::sort(heavy.begin(), heavy.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::string top;
    for (std::size_t i = 0; i < std::min<std::size_t>(heavy.size(), 4); ++i)
      top += fmt::format(" {}x{}", heavy[i].first / heavy[i].second, heavy[i].second);
    std::printf("  %-22s %8llu %12llu %12llu  %s\n", kind.c_str(), static_cast<unsigned long long>(sum.entities),
                static_cast<unsigned long long>(sum.in_view), static_cast<unsigned long long>(sum.casting),
                top.c_str());
  }
}

// Every system's wall time a frame, largest first, down to 5 us. A system that runs a schedule
// (the fixed update's runner) counts that schedule's systems too.
void print_system_times(World& world, std::size_t frames) {
  const auto times = world.remove_resource<engine::ecs::SystemTimes>();
  if (!times) return;
  std::vector<std::pair<std::string, engine::ecs::SystemTimes::Entry>> rows(times->by_system.begin(),
                                                                            times->by_system.end());
  std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.second.ms > b.second.ms; });
  const double n = static_cast<double>(frames);
  std::printf("  %10s %8s  system\n", "ms a frame", "runs");
  double rest_ms = 0;
  std::size_t rest = 0;
  for (const auto& [name, entry] : rows) {
    if (entry.ms / n < 0.005) {
      rest_ms += entry.ms / n;
      ++rest;
      continue;
    }
    // Systems named by their signature are cut: the start says which one it is.
    const std::string shown = name.size() > 110 ? name.substr(0, 107) + "..." : name;
    std::printf("  %10.3f %8.1f  %s\n", entry.ms / n, static_cast<double>(entry.runs) / n, shown.c_str());
  }
  std::printf("  %10.3f %8s  %zu systems under 5 us each\n", rest_ms, "", rest);
}

struct Options {
  std::size_t frames = 300;
  bool only_720 = false;
  std::optional<std::uint8_t> preset;
  std::optional<float> scale;
  std::optional<std::filesystem::path> png_dir;
  bool breakdown = false;
  bool systems = false;
};

Figures run(const std::shared_ptr<const kr_sim::config::GameConfig>& config, glm::uvec2 size, std::uint8_t preset,
            float render_scale, const Options& options) {
  save::SaveData save;
  save.unlocked_levels = config->levels.size();
  ui::settings::apply_quality_preset(save.settings, preset);
  save.settings.render_scale = render_scale;
  Game game(config, save, size);
  // The first frame runs the start-up systems, which add what the level start needs.
  for (int i = 0; i < 600 && (i == 0 || !game.world_built()); ++i) game.frame();
  const std::size_t level = config->levels.size() - 1;
  engine::ecs::run_system_once(game.world(), [level](ui::ActionContext c, ui::UiResources u) {
    ui::apply_ui_action(ui::UiAction::PlayLevel{level}, c, u);
  });
  for (int i = 0; i < 3000; ++i) {
    game.frame();
    if (i > 2 && game.world_built()) break;
  }
  const auto* state = game.world().resource<State<state::GameState>>();
  if (!state || state->get() != state::GameState::Gameplay || game.world().resource<state::LevelState>()->level != level) {
    std::fprintf(stderr, "the battle did not start in level %zu\n", level + 1);
    std::exit(1);
  }
  place_towers(*game.world().resource_mut<kr_sim::sim::Sim>(), 40);
  // Warm-up: the views, models, shaders and effects of the battle all made once. A key press
  // ends the level's intro flight, so the battle is seen from the battle camera.
  for (std::size_t f = 0; f < 90; ++f) {
    keep_the_battle_up(*game.world().resource_mut<kr_sim::sim::Sim>(), f);
    game.world().resource<engine::assets::AssetServer>()->wait_idle();
    auto& keys = game.world().resource_mut<engine::input::InputState>()->keys;
    const auto* cinematics = game.world().resource<visuals::cinematics::Cinematics>();
    if (cinematics && cinematics->flight && !keys.pressed(engine::input::KeyCode::ShiftLeft))
      keys.press(engine::input::KeyCode::ShiftLeft);
    else
      keys.release(engine::input::KeyCode::ShiftLeft);
    game.frame();
  }
  std::vector<double> wall, ours, ours_all, prep;
  Figures out;
  if (options.systems) game.world().insert_resource(engine::ecs::SystemTimes{});
  const double all_cpu_start = process_cpu_ms();
  for (std::size_t f = 0; f < options.frames; ++f) {
    keep_the_battle_up(*game.world().resource_mut<kr_sim::sim::Sim>(), 90 + f);
    const auto start = Clock::now();
    const double cpu_start = thread_cpu_ms();
    const auto helpers_start = engine::tasks::helpers_cpu_time();
    game.frame();
    const double cpu = thread_cpu_ms() - cpu_start;
    const double helpers_ms =
        std::chrono::duration<double, std::milli>(engine::tasks::helpers_cpu_time() - helpers_start).count();
    wall.push_back(ms_since(start));
    const auto& stats = game.world().resource<engine::render::RenderStats>()->last;
    // The render call's CPU time is ours only for its preparation; the rest is the driver's.
    ours.push_back(std::max(0.0, cpu - (stats.cpu_ms - stats.prepare_ms)));
    ours_all.push_back(ours.back() + helpers_ms);
    prep.push_back(stats.prepare_ms);
    out.draws = stats.draw_calls + stats.shadow_draw_calls;
    out.triangles = (stats.main_vertices + stats.shadow_vertices + stats.prepass_vertices) / 3;
  }
  out.all_cpu_ms = (process_cpu_ms() - all_cpu_start) / static_cast<double>(options.frames);
  const auto& stats = game.world().resource<engine::render::RenderStats>()->last;
  if (options.systems) print_system_times(game.world(), options.frames);
  if (options.breakdown) {
    std::printf("  triangles by pass: main %llu, shadow %llu, prepass %llu; draws %u, shadow draws %u\n",
                static_cast<unsigned long long>(stats.main_vertices / 3),
                static_cast<unsigned long long>(stats.shadow_vertices / 3),
                static_cast<unsigned long long>(stats.prepass_vertices / 3), stats.draw_calls, stats.shadow_draw_calls);
    print_breakdown(game.world(), size);
  }
  if (options.png_dir) {
    const char* names[] = {"low", "medium", "high", "ultra"};
    const auto path = *options.png_dir / (std::string("battle_") + std::to_string(size.x) + "_" + names[preset] +
                                          "_" + std::to_string(static_cast<int>(render_scale * 100)) + ".png");
    auto& backend = *game.world().resource_mut<engine::render::RenderBackend>();
    engine::render::write_png(path.string(), size.x, size.y, backend.renderer->read_pixels(game.target));
  }
  out.median_ms = median(wall);
  out.worst_ms = *std::max_element(wall.begin(), wall.end());
  out.ours_ms = median(ours);
  out.ours_worst_ms = *std::max_element(ours.begin(), ours.end());
  out.ours_all_ms = median(ours_all);
  out.prep_ms = median(prep);
  return out;
}

// Launch to the first drawn frame that shows the main menu, on a new save: the configuration
// read, the game assembled, and frames until the menu's root is on screen.
double startup_ms() {
  const auto start = Clock::now();
  Game game(shipped_config(), save::SaveData{}, {1280, 720});
  for (int i = 0; i < 600; ++i) {
    game.frame();
    QueryState<const engine::ui::Node&, With<ui::screens::MainMenuRoot>> menu(game.world());
    for (const auto& node : menu.query(game.world()))
      if (node.display != engine::ui::Display::None) return ms_since(start);
  }
  return -1.0;
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  engine::log::get("kestrune::visuals::textures")->set_level(spdlog::level::err);
  engine::log::get("kestrune::visuals::terrain")->set_level(spdlog::level::err);
  engine::log::get("engine::assets")->set_level(spdlog::level::err);
  Options options;
  const char* preset_names[] = {"Low", "Medium", "High", "Ultra"};
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--only-1280") == 0) {
      options.only_720 = true;
    } else if (std::strcmp(argv[i], "--breakdown") == 0) {
      options.breakdown = true;
    } else if (std::strcmp(argv[i], "--systems") == 0) {
      options.systems = true;
    } else if (std::strcmp(argv[i], "--png") == 0 && i + 1 < argc) {
      options.png_dir = argv[++i];
      std::filesystem::create_directories(*options.png_dir);
    } else if (std::strcmp(argv[i], "--case") == 0 && i + 1 < argc) {
      const std::string spec = argv[++i];
      const std::string name = spec.substr(0, spec.find(':'));
      for (std::uint8_t p = 0; p < 4; ++p)
        if (name == preset_names[p]) options.preset = p;
      if (spec.find(':') != std::string::npos) options.scale = std::strtof(spec.c_str() + spec.find(':') + 1, nullptr);
      if (!options.preset) {
        std::fprintf(stderr, "unknown preset %s (Low, Medium, High or Ultra)\n", name.c_str());
        return 1;
      }
    } else {
      options.frames = static_cast<std::size_t>(std::max(1, std::atoi(argv[i])));
    }
  }
  std::printf("start-up to the main menu's first frame: %.0f ms (target 2000)\n", startup_ms());
  const auto config = shipped_config();
  std::printf("%-10s %-7s %-5s %10s %10s %10s %10s %10s %10s %10s %7s %11s\n", "window", "preset", "scale",
              "median ms", "worst ms", "ours ms", "ours worst", "ours all", "of it prep", "all cpu ms", "draws",
              "triangles");
  std::vector<glm::uvec2> sizes = {{1280, 720}};
  if (!options.only_720) sizes.push_back({1920, 1080});
  for (glm::uvec2 size : sizes)
    for (std::uint8_t preset = 0; preset < 4; ++preset)
      for (float scale : {1.0f, 0.5f}) {
        if (options.preset && *options.preset != preset) continue;
        if (options.scale && std::abs(*options.scale - scale) > 0.01f) continue;
        const Figures f = run(config, size, preset, scale, options);
        std::printf("%4ux%-5u %-7s %-5.1f %10.1f %10.1f %10.2f %10.2f %10.2f %10.2f %10.1f %7u %11llu\n", size.x,
                    size.y, preset_names[preset], scale, f.median_ms, f.worst_ms, f.ours_ms, f.ours_worst_ms,
                    f.ours_all_ms, f.prep_ms, f.all_cpu_ms, f.draws, static_cast<unsigned long long>(f.triangles));
      }
  return 0;
}
