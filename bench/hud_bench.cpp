// The interface chain of a battle on the largest level with 8 cards, 3 abilities, a selected tower
// waiting for its branch, 200 enemies and a boss: a steady frame (target: under 0.15 ms and no
// layout at all), a frame in which gold and the countdown change (under 0.3 ms, laying out only
// those texts), and the whole HUD laid out from scratch (under 1 ms). One core.
#include <benchmark/benchmark.h>

#include "engine/ui/ui_plugin.hpp"
#include "game_fixture.hpp"
#include "ui/actions/handlers.hpp"
#include "ui/hud/ability_bar.hpp"
#include "ui/hud/boss_bar.hpp"
#include "ui/hud/branches.hpp"
#include "ui/hud/build_cards.hpp"
#include "ui/hud/texts.hpp"
#include "ui/hud/twists.hpp"
#include "ui/hud/wave_preview.hpp"
#include "ui/screens/level_select.hpp"
#include "ui/screens/results.hpp"
#include "ui/screens/screen_roots.hpp"
#include "ui/settings/settings_systems.hpp"
#include "ui/theme/theme_systems.hpp"

namespace {

using namespace engine::prelude;
using namespace kestrune;


std::optional<kr_sim::grid::Cell> free_cell(const kr_sim::grid::Grid& grid) {
  for (std::size_t x = 0; x < grid.width; ++x)
    for (std::size_t z = 0; z < grid.depth; ++z)
      if (grid.can_build({x, z})) return kr_sim::grid::Cell{x, z};
  return std::nullopt;
}

std::unique_ptr<App> busy_battle() {
  auto app = bench::level_on_a_map(0, 0, bench::largest_level(bench::load_shipped_config()));
  World& world = app->world();
  auto& sim = *world.resource_mut<kr_sim::sim::Sim>();
  std::size_t boss = 0;
  for (std::size_t i = 0; i < sim.config->enemies.size(); ++i)
    if (sim.config->enemies[i].boss) boss = i;
  for (int e = 0; e < 200; ++e) sim.spawn_enemy(0, 0, 0, static_cast<float>(e) * 0.2f);
  sim.spawn_enemy(boss, 0, 0, 1.0f);
  // A tower at level 2, so the panel shows its texts and, on a map that allows more, the branch list.
  sim.gold = 100000;
  const auto cell = free_cell(sim.grid);
  if (!cell) std::abort();
  const auto placed = sim.apply(kr_sim::sim::command::PlaceTower{0, *cell});
  if (!placed.id() || !sim.apply(kr_sim::sim::command::UpgradeTower{*placed.id()}).is_ok()) std::abort();
  app->update();
  world.resource_mut<state::SelectedEntity>()->entity = world.resource<sim_bridge::SimEntities>()->towers.at(*placed.id());
  for (int i = 0; i < 5; ++i) app->update();
  return app;
}

// Every system of the interface chain, in its order.
bench::Systems interface_chain(World& world) {
  bench::Systems chain;
  chain.add(world, ui::theme::update_ui_scale);
  chain.add(world, ui::theme::track_pointer_over_ui);
  chain.add(world, ui::handle_button_clicks);
  chain.add(world, ui::handle_hotkeys);
  chain.add(world, ui::theme::animate_hover_scale);
  chain.add(world, ui::screens::show_screen_roots);
  chain.add(world, ui::screens::refresh_level_select);
  chain.add(world, ui::screens::show_results);
  chain.add(world, ui::settings::update_setting_values);
  chain.add(world, ui::hud::update_hud_texts);
  chain.add(world, ui::hud::update_build_cards);
  chain.add(world, ui::hud::update_wave_preview);
  chain.add(world, ui::hud::update_boss_bar);
  chain.add(world, ui::hud::sync_ability_loadout);
  chain.add(world, ui::hud::update_twist_text);
  chain.add(world, ui::hud::update_build_card_tooltip);
  chain.add(world, ui::hud::update_branch_choices);
  chain.add(world, ui::hud::toggle_upgrade_button);
  chain.add(world, ui::hud::update_ability_bar);
  chain.add(world, ui::theme::style_buttons);
  return chain;
}

const engine::ui::UiTree& tree(World& world) { return world.resource<engine::ui::UiContext>()->tree(); }

// The chain, then the post-update in which the interface is synced and laid out (transform and
// visibility propagation run there too); returns the layout computations of that pass.
std::size_t chain_and_layout(World& world, bench::Systems& chain) {
  chain.run(world);
  world.run_schedule(PostUpdate);
  world.clear_trackers();
  return tree(world).layout_computations();
}

// Runs `frame` once an iteration, with new gold and a new countdown before each.
template <class F>
void with_gold_and_countdown_changing(benchmark::State& state, World& world, F frame) {
  std::int32_t gold = 100;
  for (auto _ : state) {
    ++gold;
    world.resource_mut<state::HudStats>()->gold = gold;
    world.resource_mut<state::WaveStatus>()->countdown = static_cast<float>(gold % 30);
    frame();
  }
}

template <class Marker>
bool shown(World& world) {
  QueryState<const engine::ui::Node&, With<Marker>> nodes(world);
  for (const auto& node : nodes.query(world))
    if (node.display != engine::ui::Display::None) return true;
  return false;
}

// What the battle shows, so a figure is known to include the selected tower.
void report_scene(benchmark::State& state, World& world) {
  state.counters["tower_panel"] = shown<ui::hud::TowerPanel>(world);
  state.counters["branch_list"] = shown<ui::hud::BranchChoice>(world);
}

void BM_InterfaceChainSteadyFrame(benchmark::State& state) {
  auto app = busy_battle();
  World& world = app->world();
  auto chain = interface_chain(world);
  for (auto _ : state) chain.run(world);
  // The first pass lays out what the last whole frame's bridge copied after its chain had run.
  chain_and_layout(world, chain);
  state.counters["layouts_per_frame"] = static_cast<double>(chain_and_layout(world, chain));
  report_scene(state, world);
}
BENCHMARK(BM_InterfaceChainSteadyFrame)->Unit(benchmark::kMicrosecond);

void BM_InterfaceChainGoldAndCountdown(benchmark::State& state) {
  auto app = busy_battle();
  World& world = app->world();
  auto chain = interface_chain(world);
  with_gold_and_countdown_changing(state, world, [&] { chain.run(world); });
}
BENCHMARK(BM_InterfaceChainGoldAndCountdown)->Unit(benchmark::kMicrosecond);

// The same two frames with the interface laid out after the chain: the difference between them
// is the layout of the two changed texts.
void BM_SteadyFrameWithLayout(benchmark::State& state) {
  auto app = busy_battle();
  World& world = app->world();
  auto chain = interface_chain(world);
  std::size_t layouts = 0;
  for (auto _ : state) layouts = chain_and_layout(world, chain);
  state.counters["layouts_per_frame"] = static_cast<double>(layouts);
}
BENCHMARK(BM_SteadyFrameWithLayout)->Unit(benchmark::kMicrosecond);

void BM_GoldAndCountdownWithLayout(benchmark::State& state) {
  auto app = busy_battle();
  World& world = app->world();
  auto chain = interface_chain(world);
  std::size_t layouts = 0;
  with_gold_and_countdown_changing(state, world, [&] { layouts = chain_and_layout(world, chain); });
  state.counters["layouts_per_frame"] = static_cast<double>(layouts);
}
BENCHMARK(BM_GoldAndCountdownWithLayout)->Unit(benchmark::kMicrosecond);

// A scale change lays out and shapes every shown text again; hidden screens wait until shown.
void BM_HudLayoutFromScratch(benchmark::State& state) {
  auto app = busy_battle();
  World& world = app->world();
  auto& tree = world.resource_mut<engine::ui::UiContext>()->tree();
  float scale = 0.8f;
  std::size_t layouts = 0;
  for (auto _ : state) {
    scale = scale == 0.8f ? 0.81f : 0.8f;  // a new scale invalidates every box
    tree.update(glm::vec2(1280, 720), scale);
    layouts = tree.layout_computations();
  }
  state.counters["layouts"] = static_cast<double>(layouts);
}
BENCHMARK(BM_HudLayoutFromScratch)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
