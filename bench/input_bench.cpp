// The battlefield input of one frame in a level on a 40 x 30 map with a build card armed: hover
// picking, world clicks, camera control and the rings (target: under 0.05 ms a frame, one core);
// and one level start tearing down 300 enemies, 30 towers and 6,000 particles (target: under 10 ms).
#include <benchmark/benchmark.h>

#include <memory>

#include "game_fixture.hpp"
#include "engine/input/input.hpp"
#include "engine/prelude.hpp"
#include "input/camera.hpp"
#include "input/picking.hpp"
#include "input/rings.hpp"
#include "ui/actions/action_context.hpp"

namespace {

using namespace engine::prelude;
using namespace kestrune;

void BM_InputFrameWithACardArmed(benchmark::State& state) {
  auto app = bench::level_on_a_map(40, 30);
  World& world = app->world();
  world.resource_mut<state::SelectedBuild>()->tower = "arbalest";
  auto& input = *world.resource_mut<engine::input::InputState>();
  input.cursor_position = glm::vec2(640, 400);
  bench::Systems systems;
  systems.add(world, input::update_hover_cell);
  systems.add(world, input::handle_world_clicks);
  systems.add(world, input::control_camera);
  systems.add(world, input::draw_selection_rings);
  auto& vfx = *world.resource_mut<visuals::vfx::Vfx>();
  for (auto _ : state) {
    vfx.additive_sprites.clear();  // the effect tick's part
    systems.run(world);
  }
  state.counters["sprites"] = static_cast<double>(vfx.additive_sprites.size());
  state.counters["cell"] = world.resource<state::HoverCell>()->cell ? 1 : 0;
}
BENCHMARK(BM_InputFrameWithACardArmed)->Unit(benchmark::kMicrosecond);

void BM_LevelStartOfABusyLevel(benchmark::State& state) {
  auto app = bench::level_on_a_map(40, 30);
  World& world = app->world();
  bench::Systems start;
  start.add(world, [](ui::ActionContext c) { c.start_level(0); });
  for (auto _ : state) {
    state.PauseTiming();
    auto& sim = *world.resource_mut<kr_sim::sim::Sim>();
    sim.gold = 1000000;
    auto& entities = *world.resource_mut<sim_bridge::SimEntities>();
    for (std::size_t t = 0; t < 30; ++t) {
      const auto placed = sim.apply(kr_sim::sim::command::PlaceTower{0, {t, 2 + (t % 3)}});
      if (placed.id()) entities.towers[*placed.id()] = world.spawn(Transform{}, map::MapTile{});
    }
    for (std::size_t e = 0; e < 300; ++e) {
      sim.spawn_enemy(0, 0, 0, static_cast<float>(e) * 0.1f);
      world.spawn(Transform{}, map::MapTile{});
    }
    auto& vfx = *world.resource_mut<visuals::vfx::Vfx>();
    vfx.additive_particles.resize(6000);
    for (int p = 0; p < 200; ++p) world.spawn(Transform{}, visuals::particles::Particle{});
    state.ResumeTiming();
    start.run(world);
  }
}
BENCHMARK(BM_LevelStartOfABusyLevel)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
