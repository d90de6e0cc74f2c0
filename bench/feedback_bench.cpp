// The battlefield's feedback at battle size: 30 towers joined by synergies on an open map, with ten
// link flashes playing. The links and the hint together, for a selected tower with six links and
// for a card armed over a cell with four previews: target under 0.2 ms a frame. Two banners and a
// victory finale: under 0.02 ms a frame. One core.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "game_fixture.hpp"
#include "towers/tower.hpp"
#include "ui/juice/banners.hpp"
#include "ui/juice/finale.hpp"
#include "ui/synergy/hint.hpp"
#include "ui/synergy/links.hpp"

namespace {

using namespace engine::prelude;
using namespace kestrune;
using kr_sim::grid::Cell;

struct Battle {
  std::unique_ptr<App> app;
  Entity selected;  // a frost obelisk that gives to five towers and receives from one
  Cell preview;     // a free cell with four partners of the frost obelisk around it
  std::size_t synergies = 0;
};

std::size_t tower_type(const kr_sim::sim::Sim& sim, const std::string& id) { return *sim.config->tower_index(id); }

Entity place(World& world, std::size_t type, Cell cell) {
  auto& sim = *world.resource_mut<kr_sim::sim::Sim>();
  const auto placed = sim.apply(kr_sim::sim::command::PlaceTower{type, cell});
  if (!placed.id()) std::abort();
  towers::Tower view;
  view.sim_id = *placed.id();
  return world.spawn(Transform{}, view);
}

Battle busy_battle() {
  Battle b;
  b.app = bench::level_on_a_map(40, 40, bench::load_shipped_config().levels.size() - 1);
  World& world = b.app->world();
  auto& sim = *world.resource_mut<kr_sim::sim::Sim>();
  sim.gold = 1000000;
  const auto frost = tower_type(sim, "frost_obelisk");
  const auto arbalest = tower_type(sim, "arbalest");
  const auto catapult = tower_type(sim, "catapult");
  // Around the selected obelisk: two arbalests, two catapults and a mortar it gives to, and a
  // spire it receives from.
  b.selected = place(world, frost, {10, 10});
  place(world, arbalest, {9, 9});
  place(world, arbalest, {11, 9});
  place(world, catapult, {9, 11});
  place(world, catapult, {11, 11});
  place(world, tower_type(sim, "plague_mortar"), {10, 12});
  place(world, tower_type(sim, "arcane_spire"), {10, 8});
  // Four arbalests around a free cell: an armed obelisk would give to each.
  b.preview = {30, 10};
  place(world, arbalest, {29, 9});
  place(world, arbalest, {31, 9});
  place(world, arbalest, {29, 11});
  place(world, arbalest, {31, 11});
  // The rest side by side in pairs, five that form a synergy each and four that form none, and a
  // loner; pairs stand five cells apart, beyond every synergy's reach.
  const std::vector<std::pair<std::string, std::string>> pairs = {
      {"skyhunter", "arbalest"}, {"sun_lens", "warding_beacon"}, {"arcane_spire", "sun_lens"},
      {"skyhunter", "sun_lens"}, {"plague_mortar", "catapult"},  {"arbalest", "catapult"},
      {"arbalest", "catapult"},  {"arbalest", "catapult"},       {"arbalest", "catapult"}};
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    const Cell at{3 + (i % 7) * 5, 28 + (i / 7) * 5};
    place(world, tower_type(sim, pairs[i].first), at);
    place(world, tower_type(sim, pairs[i].second), {at.x + 1, at.z});
  }
  place(world, arbalest, {20, 36});
  for (const auto& t : sim.towers) b.synergies += t.synergy_links.size();
  world.resource_mut<state::SelectedEntity>()->entity = b.selected;
  // Ten flashes between the selected obelisk and its neighbours; a still clock keeps them playing.
  auto& events = world.resource_mut<sim_bridge::FrameEvents>()->events;
  events.clear();
  for (std::size_t i = 0; i < 10; ++i)
    events.push_back(kr_sim::sim::event::SynergyFormed{
        .tower = sim.towers[1 + i % 5].id, .partner = sim.towers[0].id, .synergy = 0});
  *world.resource_mut<engine::time::Time>() = engine::time::Time{};
  return b;
}

bench::Systems hint_and_links(World& world) {
  bench::Systems systems;
  systems.add(world, ui::synergy::show_synergy_hint);
  systems.add(world, ui::synergy::update_synergy_panel);
  systems.add(world, ui::synergy::draw_synergy_links);
  return systems;
}

// One-frame graphics are cleared by the effect tick, which these benches do not run.
void clear_one_frame(World& world) {
  auto& vfx = *world.resource_mut<kestrune::visuals::vfx::Vfx>();
  vfx.beams.clear();
  vfx.additive_sprites.clear();
}

void BM_SynergyLinksOfASelectedTower(benchmark::State& state) {
  Battle b = busy_battle();
  World& world = b.app->world();
  auto systems = hint_and_links(world);
  systems.run(world);
  world.resource_mut<sim_bridge::FrameEvents>()->events.clear();
  std::size_t beams = 0;
  for (auto _ : state) {
    clear_one_frame(world);
    systems.run(world);
    beams = world.resource<kestrune::visuals::vfx::Vfx>()->beams.size();
  }
  state.counters["synergies"] = static_cast<double>(b.synergies);
  state.counters["beams"] = static_cast<double>(beams);
}
BENCHMARK(BM_SynergyLinksOfASelectedTower)->Unit(benchmark::kMicrosecond);

void BM_SynergyHintAndPreviewOfAnArmedCard(benchmark::State& state) {
  Battle b = busy_battle();
  World& world = b.app->world();
  world.resource_mut<state::SelectedBuild>()->tower = "frost_obelisk";
  auto systems = hint_and_links(world);
  systems.run(world);
  world.resource_mut<sim_bridge::FrameEvents>()->events.clear();
  std::size_t beams = 0;
  for (auto _ : state) {
    // The pointer's system would hold the cell; here nothing moves it.
    world.resource_mut<state::HoverCell>()->cell = std::pair{b.preview.x, b.preview.z};
    clear_one_frame(world);
    systems.run(world);
    beams = world.resource<kestrune::visuals::vfx::Vfx>()->beams.size();
  }
  state.counters["beams"] = static_cast<double>(beams);
}
BENCHMARK(BM_SynergyHintAndPreviewOfAnArmedCard)->Unit(benchmark::kMicrosecond);

void BM_BannersAndVictoryFinale(benchmark::State& state) {
  Battle b = busy_battle();
  World& world = b.app->world();
  world.resource_mut<sim_bridge::FrameEvents>()->events.clear();
  bench::Systems setup;
  setup.add(world, [](Commands commands, Res<ui::theme::UiAssets> assets) {
    // Held far longer than the bench runs.
    ui::juice::spawn_banner(commands, *assets, "of 12", "WAVE 5", ui::juice::banner_gold, 1e6f, true);
    ui::juice::spawn_banner(commands, *assets, "A champion of the horde approaches", "The Pale Lich",
                            ui::juice::banner_red, 1e6f, false);
  });
  setup.run(world);
  world.insert_resource(State<state::GameState>(state::GameState::Victory));
  bench::Systems systems;
  systems.add(world, ui::juice::announce_waves);
  systems.add(world, ui::juice::animate_banners);
  systems.add(world, ui::juice::run_finale);
  for (auto _ : state) {
    systems.run(world);
    // Keep the fireworks coming, and the pools from filling up without the effect tick.
    auto& finale = *world.resource_mut<ui::juice::Finale>();
    if (finale.time > 8.5f) finale.time = finale.next = 0.3f;
    auto& vfx = *world.resource_mut<kestrune::visuals::vfx::Vfx>();
    vfx.additive_particles.clear();
    vfx.blended_particles.clear();
    vfx.lights.clear();
  }
}
BENCHMARK(BM_BannersAndVictoryFinale)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
