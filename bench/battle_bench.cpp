// The whole game in the middle of a large battle, drawn offscreen: 40 towers of every kind and
// level, 200 enemies with flyers and a boss, abilities cast every few seconds, at each quality
// preset and at render scales 1.0 and 0.5, at 1280 x 720 and 1920 x 1080. Prints the median and
// worst frame, our CPU time per frame (every game and engine system and the draw preparation;
// the driver's share of the render call taken out), draw calls and triangles; and the time from
// launch to the first frame of the main menu.
// Targets on a software renderer with about 15 cores: our CPU time under 4 ms a frame; the
// lowest preset at render scale 0.5 at or under 33 ms median.
//   battle_bench [frames per case, default 300] [--only-1280]
// Run it from the asset root, or name that folder in OV_ASSET_ROOT.
#include <time.h>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/assemble.hpp"
#include "engine/assets/server.hpp"
#include "engine/input/input.hpp"
#include "engine/log.hpp"
#include "engine/prelude.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/render/renderer.hpp"
#include "engine/window/window_plugin.hpp"
#include "kr_sim/config/load.hpp"
#include "save/save_data.hpp"
#include "ui/screens/menu_screens.hpp"
#include "state/game_state.hpp"
#include "ui/actions/dispatch.hpp"
#include "ui/settings/setting_steps.hpp"
#include "visuals/environment/pending.hpp"

#include "shipped_game.hpp"
#include "tests/offscreen_target.hpp"

namespace {

using namespace engine::prelude;
using namespace kestrune;
using Clock = std::chrono::steady_clock;
using bench::asset_root;
using bench::run_once;
using bench::shipped_config;


double thread_cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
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

// Forty towers on the free cells nearest the road: every kind at levels 1 to 5, both branches.
void place_towers(kr_sim::sim::Sim& sim, std::size_t count) {
  sim.gold = 1000000;
  const auto cells = bench::cells_nearest_the_road(sim);
  const std::size_t kinds = sim.config->towers.size();
  for (std::size_t i = 0, c = 0; i < count && c < cells.size(); ++c) {
    if (!sim.apply(kr_sim::sim::command::PlaceTower{i % kinds, cells[c]}).is_ok()) continue;
    kr_sim::sim::SimTower& t = sim.towers.back();
    t.level = 1 + static_cast<std::uint32_t>((i / kinds) % 5);
    t.max_level = 5;
    if (t.level >= 3) t.branch = (i / (kinds * 5)) % 2;
    ++i;
  }
}

// Keeps the battle full: 200 enemies (one in eight flying, one boss), lives that never run out,
// and an ability cast on the crowd every two seconds.
void keep_the_battle_up(kr_sim::sim::Sim& sim, std::size_t frame) {
  sim.lives = sim.max_lives = 1000000;
  const auto& enemies = sim.config->enemies;
  std::vector<std::size_t> ground, flying;
  std::optional<std::size_t> boss;
  for (std::size_t i = 0; i < enemies.size(); ++i) {
    if (enemies[i].boss) boss = boss.value_or(i);
    else if (enemies[i].is_flying.value_or(false)) flying.push_back(i);
    else ground.push_back(i);
  }
  const std::size_t paths = std::max<std::size_t>(sim.grid.paths.size(), 1);
  const bool has_boss = std::any_of(sim.enemies.begin(), sim.enemies.end(),
                                    [&](const auto& e) { return boss && e.enemy_type == *boss; });
  if (boss && !has_boss) sim.spawn_enemy(*boss, 0, 0, 2.0f);
  while (sim.enemies.size() < 200) {
    const std::size_t n = sim.enemies.size();
    const std::size_t type = n % 8 == 0 && !flying.empty() ? flying[n % flying.size()] : ground[n % ground.size()];
    sim.spawn_enemy(type, 0, n % paths, static_cast<float>(n % 40));
  }
  if (frame % 120 == 0 && !sim.enemies.empty()) {
    std::fill(sim.ability_cooldowns.begin(), sim.ability_cooldowns.end(), 0.0f);
    const auto& target = sim.enemies[frame / 120 % sim.enemies.size()].position;
    for (std::size_t ability : {std::size_t{0}, std::size_t{1}})
      (void)sim.apply(kr_sim::sim::command::CastAbility{ability, target});
  }
}

struct Figures {
  double median_ms = 0, worst_ms = 0, ours_ms = 0, ours_worst_ms = 0;
  std::uint32_t draws = 0;
  std::uint64_t triangles = 0;
};

double median(std::vector<double> v) {
  if (v.empty()) return 0.0;
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

Figures run(const std::shared_ptr<const kr_sim::config::GameConfig>& config, glm::uvec2 size, std::uint8_t preset,
            float render_scale, std::size_t frames) {
  save::SaveData save;
  save.unlocked_levels = config->levels.size();
  ui::settings::apply_quality_preset(save.settings, preset);
  save.settings.render_scale = render_scale;
  Game game(config, save, size);
  for (int i = 0; i < 600 && !game.world_built(); ++i) game.frame();
  const std::size_t level = config->levels.size() - 1;
  run_once(game.world(), [level](ui::ActionContext c, ui::UiResources u) {
    ui::apply_ui_action(ui::UiAction::PlayLevel{level}, c, u);
  });
  for (int i = 0; i < 3000; ++i) {
    game.frame();
    if (i > 2 && game.world_built()) break;
  }
  place_towers(*game.world().resource_mut<kr_sim::sim::Sim>(), 40);
  // Warm-up: the views, models, shaders and effects of the battle all made once.
  for (std::size_t f = 0; f < 90; ++f) {
    keep_the_battle_up(*game.world().resource_mut<kr_sim::sim::Sim>(), f);
    game.world().resource<engine::assets::AssetServer>()->wait_idle();
    game.frame();
  }
  std::vector<double> wall, ours;
  Figures out;
  for (std::size_t f = 0; f < frames; ++f) {
    keep_the_battle_up(*game.world().resource_mut<kr_sim::sim::Sim>(), 90 + f);
    const auto start = Clock::now();
    const double cpu_start = thread_cpu_ms();
    game.frame();
    const double cpu = thread_cpu_ms() - cpu_start;
    wall.push_back(ms_since(start));
    const auto& stats = game.world().resource<engine::render::RenderStats>()->last;
    // The render call's CPU time is ours only for its preparation; the rest is the driver's.
    ours.push_back(std::max(0.0, cpu - (stats.cpu_ms - stats.prepare_ms)));
    out.draws = stats.draw_calls + stats.shadow_draw_calls;
    out.triangles = (stats.main_vertices + stats.shadow_vertices + stats.prepass_vertices) / 3;
  }
  out.median_ms = median(wall);
  out.worst_ms = *std::max_element(wall.begin(), wall.end());
  out.ours_ms = median(ours);
  out.ours_worst_ms = *std::max_element(ours.begin(), ours.end());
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
  std::size_t frames = 300;
  bool only_720 = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--only-1280") == 0) only_720 = true;
    else frames = static_cast<std::size_t>(std::max(1, std::atoi(argv[i])));
  }
  std::printf("start-up to the main menu's first frame: %.0f ms (target 2000)\n", startup_ms());
  const auto config = shipped_config();
  const char* preset_names[] = {"Low", "Medium", "High", "Ultra"};
  std::printf("%-10s %-7s %-5s %10s %10s %10s %10s %7s %11s\n", "window", "preset", "scale", "median ms",
              "worst ms", "ours ms", "ours worst", "draws", "triangles");
  std::vector<glm::uvec2> sizes = {{1280, 720}};
  if (!only_720) sizes.push_back({1920, 1080});
  for (glm::uvec2 size : sizes)
    for (std::uint8_t preset = 0; preset < 4; ++preset)
      for (float scale : {1.0f, 0.5f}) {
        const Figures f = run(config, size, preset, scale, frames);
        std::printf("%4ux%-5u %-7s %-5.1f %10.1f %10.1f %10.2f %10.2f %7u %11llu\n", size.x, size.y,
                    preset_names[preset], scale, f.median_ms, f.worst_ms, f.ours_ms, f.ours_worst_ms, f.draws,
                    static_cast<unsigned long long>(f.triangles));
      }
  return 0;
}
