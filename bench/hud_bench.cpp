// The interface chain of a battle on the largest level with 8 cards, 3 abilities, a selected tower,
// 200 enemies and a boss: a steady frame (target: under 0.15 ms and no layout at all), a frame in
// which gold and the countdown change (under 0.3 ms, laying out only those texts), and the whole
// HUD laid out from scratch (under 1 ms). One core.
#include <benchmark/benchmark.h>

#include "engine/ui/ui_plugin.hpp"
#include "game_fixture.hpp"
#include "ui/actions/handlers.hpp"
#include "ui/hud/ability_bar.hpp"
#include "ui/hud/boss_bar.hpp"
#include "ui/hud/build_cards.hpp"
#include "ui/hud/texts.hpp"
#include "ui/hud/twists.hpp"
#include "ui/screens/screen_roots.hpp"
#include "ui/theme/theme_systems.hpp"

namespace {

using namespace engine::prelude;
using namespace kestrune;

std::size_t largest_level(const kr_sim::config::GameConfig& config) {
  std::size_t best = 0;
  for (std::size_t i = 0; i < config.levels.size(); ++i) {
    const auto& m = config.levels[i].map;
    const auto& b = config.levels[best].map;
    if (m.grid_width * m.grid_depth > b.grid_width * b.grid_depth) best = i;
  }
  return best;
}

std::unique_ptr<App> busy_battle() {
  auto loaded = kr_sim::config::load_game_config(OV_SOURCE_DIR "/config.json");
  auto app = bench::level_on_a_map(0, 0, largest_level(loaded.value()));
  World& world = app->world();
  auto& sim = *world.resource_mut<kr_sim::sim::Sim>();
  std::size_t boss = 0;
  for (std::size_t i = 0; i < sim.config->enemies.size(); ++i)
    if (sim.config->enemies[i].boss) boss = i;
  for (int e = 0; e < 200; ++e) sim.spawn_enemy(0, 0, 0, static_cast<float>(e) * 0.2f);
  sim.spawn_enemy(boss, 0, 0, 1.0f);
  for (int i = 0; i < 5; ++i) app->update();
  return app;
}

bench::Systems interface_chain(World& world) {
  bench::Systems chain;
  chain.add(world, ui::theme::update_ui_scale);
  chain.add(world, ui::theme::track_pointer_over_ui);
  chain.add(world, ui::handle_button_clicks);
  chain.add(world, ui::handle_hotkeys);
  chain.add(world, ui::theme::animate_hover_scale);
  chain.add(world, ui::screens::show_screen_roots);
  chain.add(world, ui::hud::update_hud_texts);
  chain.add(world, ui::hud::update_build_cards);
  chain.add(world, ui::hud::update_boss_bar);
  chain.add(world, ui::hud::sync_ability_loadout);
  chain.add(world, ui::hud::update_twist_text);
  chain.add(world, ui::hud::update_build_card_tooltip);
  chain.add(world, ui::hud::update_ability_bar);
  chain.add(world, ui::theme::style_buttons);
  return chain;
}

std::size_t layouts(World& world) { return world.resource<engine::ui::UiContext>()->tree().layout_computations(); }

void BM_InterfaceChainSteadyFrame(benchmark::State& state) {
  auto app = busy_battle();
  World& world = app->world();
  auto chain = interface_chain(world);
  for (auto _ : state) chain.run(world);
  const std::size_t before = layouts(world);
  app->update();
  app->update();
  state.counters["layouts_per_frame"] = static_cast<double>(layouts(world) - before) / 2.0;
}
BENCHMARK(BM_InterfaceChainSteadyFrame)->Unit(benchmark::kMicrosecond);

void BM_InterfaceChainGoldAndCountdown(benchmark::State& state) {
  auto app = busy_battle();
  World& world = app->world();
  auto chain = interface_chain(world);
  std::int32_t gold = 100;
  for (auto _ : state) {
    world.resource_mut<state::HudStats>()->gold = ++gold;
    world.resource_mut<state::WaveStatus>()->countdown = static_cast<float>(gold % 30);
    chain.run(world);
  }
}
BENCHMARK(BM_InterfaceChainGoldAndCountdown)->Unit(benchmark::kMicrosecond);

void BM_HudLayoutFromScratch(benchmark::State& state) {
  auto app = busy_battle();
  World& world = app->world();
  auto& tree = world.resource_mut<engine::ui::UiContext>()->tree();
  float scale = 0.8f;
  for (auto _ : state) {
    scale = scale == 0.8f ? 0.81f : 0.8f;  // a new scale invalidates every box
    tree.update(glm::vec2(1280, 720), scale);
  }
}
BENCHMARK(BM_HudLayoutFromScratch)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
