// The screens around the battle, on the sixteen-level campaign with a progressed save, one core:
// - rebuilding a screen's content (despawn, spawn, lay out): the level select under 6 ms, the
//   results under 2 ms, the codex panel under 3 ms;
// - a steady frame of the screens' systems on any screen: under 0.1 ms, with 0 layouts;
// - the loading screen's update: under 0.02 ms, rewriting only its status text.
// Times are the main thread's CPU time, so a busy machine's preemption does not count.
//
// To add a case: write a function over a `MenuGame` and register it with BENCHMARK beside the
// others; `time_rebuild` times a rebuild system and the layout it causes, `MenuGame::show` opens a
// screen, and a screen's steady frame is one more row of `steady_screens`.
#include <benchmark/benchmark.h>
#include <time.h>

#include <chrono>
#include <thread>

#include "engine/ui/text.hpp"
#include "engine/ui/ui_plugin.hpp"
#include "game_fixture.hpp"
#include "ui/field_guide/field_guide.hpp"
#include "ui/field_guide/roster.hpp"
#include "ui/codex/codex_panel.hpp"
#include "ui/codex/codex_systems.hpp"
#include "ui/loading/loading_screen.hpp"
#include "ui/screens/level_select.hpp"
#include "ui/screens/menu_screens.hpp"
#include "ui/screens/results.hpp"
#include "ui/screens/screen_roots.hpp"
#include "ui/screens/ui_screen.hpp"
#include "ui/settings/settings_systems.hpp"

namespace {

using namespace engine::prelude;
using namespace kestrune;
using state::GameState;
using ui::screens::MenuPage;
using ui::screens::UiScreen;

double cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Every level won on every difficulty, a challenge won on half of them, ranks in the codex.
save::SaveData progressed_save(const kr_sim::config::GameConfig& config) {
  save::SaveData save;
  save.unlocked_levels = config.levels.size();
  const char* difficulties[] = {"easy", "normal", "hard"};
  for (std::size_t level = 0; level < config.levels.size(); ++level) {
    for (std::size_t d = 0; d < 3; ++d)
      save.stars[std::to_string(level) + ":" + difficulties[d]] = static_cast<std::uint8_t>(1 + (level + d) % 3);
    if (level % 2 == 0) save.challenges.insert(std::to_string(level) + ":heroic");
  }
  save.codex = {2, 1, 0, 3, 1, 0, 2, 1};
  return save;
}

// The assembled game, headless at 1280 x 720 in the main menu, once its first world stands and
// the loading screen has gone.
class MenuGame {
 public:
  MenuGame() {
    auto loaded = kr_sim::config::load_game_config(OV_SOURCE_DIR "/config.json");
    if (!loaded.ok()) std::abort();
    auto config = std::make_shared<const kr_sim::config::GameConfig>(std::move(loaded).value());
    app::AssembleOptions options;
    options.surface = app::Surface::Headless;
    options.save_target = save::SaveTarget{std::nullopt, false};
    app::assemble_app(app_, app::StartupData{config, progressed_save(*config), OV_SOURCE_DIR}, options);
    app_.insert_resource(TimeUpdateStrategy::manual_duration(seconds(1.0 / 60)));
    world().insert_resource(engine::input::InputState{});
    engine::window::PrimaryWindow window;
    window.physical_size = {1280, 720};
    world().insert_resource(window);
    settle();
  }
  World& world() { return app_.world(); }
  void frame() { app_.update(); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  // Frames until the world is ready and the loading screen hidden (the build runs on other threads).
  void settle() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    while (!world_settled() && std::chrono::steady_clock::now() < deadline) {
      frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    frames(3);
  }
  bool world_settled() {
    if (!world().resource<ui::loading::WorldReady>()->ready) return false;
    QueryState<const engine::ui::Node&, With<ui::loading::LoadingRoot>> roots(world());
    for (const auto& node : roots.query(world()))
      if (node.display != engine::ui::Display::None) return false;
    return true;
  }
  void go_to(GameState s) {
    world().resource_mut<NextState<GameState>>()->set(s);
    frames(2);
  }
  void show(MenuPage page, bool settings = false, bool codex = false) {
    auto& screen = *world().resource_mut<UiScreen>();
    screen.menu = page;
    screen.settings_open = settings;
    screen.codex_open = codex;
    frames(3);
  }
  std::size_t layouts() { return world().resource<engine::ui::UiContext>()->tree().layout_computations(); }

 private:
  App app_;
};

// One run of a fresh instance of `rebuild` (which sees every input as changed), its commands,
// and the frame that lays out what it spawned, less a steady frame.
template <class F>
double rebuild_ms(MenuGame& game, F rebuild, std::size_t* layouts) {
  const double start = cpu_ms();
  auto system = engine::ecs::make_system(rebuild);
  system->initialize(game.world());
  system->run(game.world());
  system->apply_deferred(game.world());
  game.frame();
  const double rebuilt = cpu_ms() - start;
  if (layouts) *layouts = game.layouts();
  const double steady_start = cpu_ms();
  game.frame();
  return rebuilt - (cpu_ms() - steady_start);
}

template <class F>
void time_rebuild(benchmark::State& state, MenuGame& game, F rebuild) {
  std::size_t layouts = 0;
  for (auto _ : state) state.SetIterationTime(std::max(rebuild_ms(game, rebuild, &layouts), 0.0) / 1e3);
  state.counters["layouts"] = static_cast<double>(layouts);
}

void BM_LevelSelectRebuild(benchmark::State& state) {
  MenuGame game;
  game.show(MenuPage::LevelSelect);
  time_rebuild(state, game, ui::screens::refresh_level_select);
}
BENCHMARK(BM_LevelSelectRebuild)->Iterations(60)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ResultsRebuild(benchmark::State& state) {
  MenuGame game;
  game.go_to(GameState::Gameplay);
  game.go_to(GameState::Victory);
  time_rebuild(state, game, ui::screens::show_results);
}
BENCHMARK(BM_ResultsRebuild)->Iterations(60)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_CodexPanelRebuild(benchmark::State& state) {
  MenuGame game;
  game.show(MenuPage::LevelSelect, false, true);
  time_rebuild(state, game, ui::codex::build_codex_panel);
}
BENCHMARK(BM_CodexPanelRebuild)->Iterations(60)->UseManualTime()->Unit(benchmark::kMillisecond);

// The screens' own systems, run by hand in their frame order.
bench::Systems screen_systems(World& world) {
  bench::Systems s;
  s.add(world, ui::codex::handle_codex_actions);
  s.add(world, ui::codex::sync_codex_ranks);
  s.add(world, ui::codex::show_codex_backdrop);
  s.add(world, ui::codex::build_codex_panel);
  s.add(world, ui::screens::show_screen_roots);
  s.add(world, ui::settings::update_settings_tabs);
  s.add(world, ui::screens::refresh_level_select);
  s.add(world, ui::screens::show_results);
  s.add(world, ui::settings::update_setting_values);
  s.add(world, ui::screens::update_challenge_hint);
  s.add(world, ui::screens::scroll_credits);
  s.add(world, ui::settings::show_setting_help);
  s.add(world, ui::loading::update_loading_screen);
  s.add(world, ui::loading::fade_world_curtain);
  return s;
}

struct Shown {
  const char* name;
  GameState state;
  MenuPage page;
  bool settings;
  bool codex;
};
constexpr Shown steady_screens[] = {
    {"main menu", GameState::MainMenu, MenuPage::Main, false, false},
    {"level select", GameState::MainMenu, MenuPage::LevelSelect, false, false},
    {"codex", GameState::MainMenu, MenuPage::LevelSelect, false, true},
    {"credits", GameState::MainMenu, MenuPage::Credits, false, false},
    {"settings", GameState::MainMenu, MenuPage::Main, true, false},
    {"pause", GameState::Paused, MenuPage::InLevel, false, false},
    {"results", GameState::Victory, MenuPage::InLevel, false, false},
};

void BM_ScreensSteadyFrame(benchmark::State& state) {
  const Shown& shown = steady_screens[state.range(0)];
  state.SetLabel(shown.name);
  MenuGame game;
  if (shown.state != GameState::MainMenu) {
    game.go_to(GameState::Gameplay);
    game.go_to(shown.state);
  }
  game.show(shown.page, shown.settings, shown.codex);
  auto systems = screen_systems(game.world());
  // Fresh instances see everything as new and the curtain's starts opaque: let them settle.
  for (int i = 0; i < 60; ++i) systems.run(game.world());
  game.frames(2);
  for (auto _ : state) {
    const double start = cpu_ms();
    systems.run(game.world());
    state.SetIterationTime((cpu_ms() - start) / 1e3);
  }
  game.frame();
  game.frame();
  state.counters["layouts"] = static_cast<double>(game.layouts());
}
BENCHMARK(BM_ScreensSteadyFrame)
    ->DenseRange(0, std::size(steady_screens) - 1)
    ->Iterations(3000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// Counts texts written since its last run.
struct TextWrites {
  std::size_t count = 0;
};
void count_text_writes(Query<const engine::ui::Text&, Changed<engine::ui::Text>> texts, ResMut<TextWrites> writes) {
  writes->count += texts.count();
}

void BM_LoadingScreenUpdate(benchmark::State& state) {
  MenuGame game;
  game.go_to(GameState::Gameplay);
  World& world = game.world();
  auto& loading = *world.resource_mut<visuals::environment::LevelLoading>();
  loading.active = true;
  loading.progress = 0.0f;
  world.insert_resource(TextWrites{});
  bench::Systems update;
  update.add(world, ui::loading::update_loading_screen);
  bench::Systems probe;
  probe.add(world, count_text_writes);
  update.run(world);  // opens the episode and writes the level's texts
  probe.run(world);
  world.resource_mut<TextWrites>()->count = 0;
  std::int64_t frames = 0;
  for (auto _ : state) {
    // A build that creeps on, so the bar and now and then the percentage move.
    auto& l = *world.resource_mut<visuals::environment::LevelLoading>();
    l.progress = std::min(l.progress + 0.0001f, 0.99f);
    const double start = cpu_ms();
    update.run(world);
    state.SetIterationTime((cpu_ms() - start) / 1e3);
    probe.run(world);
    ++frames;
  }
  // Texts written a frame: at most the status line.
  state.counters["texts_per_frame"] =
      static_cast<double>(world.resource<TextWrites>()->count) / static_cast<double>(std::max<std::int64_t>(frames, 1));
}
BENCHMARK(BM_LoadingScreenUpdate)->Iterations(5000)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The field guide in a paused battle.
// Field guide, on the level with the largest roster and a boss page listing 8 towers: opening it
// (target: under 4 ms), switching pages (under 4 ms), and a frame with the guide open and untouched
// (no layout at all). Each case times whole headless frames, so the figures include the rest of a
// paused battle's frame.
namespace guide_cases {


using namespace engine::prelude;
using namespace kestrune;
namespace guide = ui::field_guide;

struct GuideBattle {
  std::unique_ptr<App> app;
  std::size_t boss = 0;
  std::size_t other = 0;
};

// The level whose roster is longest, with every tower made an attacker so the boss page lists all.
GuideBattle guide_battle() {
  auto loaded = kr_sim::config::load_game_config(OV_SOURCE_DIR "/config.json");
  if (!loaded.ok()) std::abort();
  auto config = std::make_shared<kr_sim::config::GameConfig>(std::move(loaded).value());
  std::size_t level = 0;
  for (std::size_t i = 0; i < config->levels.size(); ++i)
    if (guide::level_roster(*config, i).size() > guide::level_roster(*config, level).size()) level = i;
  for (auto& tower : config->towers) {
    tower.unlock_level = 0;
    if (std::holds_alternative<kr_sim::config::AttackKind::Support>(tower.attack.value))
      tower.attack.value = kr_sim::config::AttackKind::Projectile{};
  }
  GuideBattle battle{bench::level_on_a_map(0, 0, level)};
  World& world = battle.app->world();
  world.insert_resource(kestrune::state::LoadedConfig{config});
  world.insert_resource(kr_sim::sim::Sim::create(config, level, 1));
  const auto roster = guide::level_roster(*config, level);
  for (const auto& entry : roster) {
    if (config->enemies[entry.enemy].boss) battle.boss = entry.enemy;
    else battle.other = entry.enemy;
  }
  for (int i = 0; i < 3; ++i) battle.app->update();
  return battle;
}

void request(World& world, guide::GuideAction action) {
  world.resource_mut<guide::FieldGuide>()->requests.push_back(std::move(action));
}

std::size_t layouts(World& world) { return world.resource<engine::ui::UiContext>()->tree().layout_computations(); }

void BM_FieldGuideOpen(benchmark::State& state) {
  auto battle = guide_battle();
  World& world = battle.app->world();
  for (auto _ : state) {
    request(world, guide::guide_action::Toggle{battle.boss});
    battle.app->update();
    state.PauseTiming();
    request(world, guide::guide_action::Close{});
    battle.app->update();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FieldGuideOpen)->Unit(benchmark::kMillisecond);

void BM_FieldGuideSwitchPage(benchmark::State& state) {
  auto battle = guide_battle();
  World& world = battle.app->world();
  request(world, guide::guide_action::Toggle{battle.boss});
  battle.app->update();
  bool boss = false;
  for (auto _ : state) {
    boss = !boss;
    request(world, guide::guide_action::ShowPage{guide::pages::Enemy{boss ? battle.boss : battle.other}});
    battle.app->update();
  }
}
BENCHMARK(BM_FieldGuideSwitchPage)->Unit(benchmark::kMillisecond);

void BM_FieldGuideUntouched(benchmark::State& state) {
  auto battle = guide_battle();
  World& world = battle.app->world();
  request(world, guide::guide_action::Toggle{battle.boss});
  for (int i = 0; i < 3; ++i) battle.app->update();
  const std::size_t before = layouts(world);
  for (auto _ : state) battle.app->update();
  state.counters["layouts_per_frame"] =
      static_cast<double>(layouts(world) - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FieldGuideUntouched)->Unit(benchmark::kMillisecond);

}  // namespace guide_cases

}  // namespace

BENCHMARK_MAIN();
