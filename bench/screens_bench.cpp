// The screens around the battle, one core.
// Field guide, on the level with the largest roster and a boss page listing 8 towers: opening it
// (target: under 4 ms), switching pages (under 4 ms), and a frame with the guide open and untouched
// (no layout at all). Each case times whole headless frames, so the figures include the rest of a
// paused battle's frame.
#include <benchmark/benchmark.h>

#include "engine/ui/ui_plugin.hpp"
#include "game_fixture.hpp"
#include "ui/field_guide/field_guide.hpp"
#include "ui/field_guide/roster.hpp"

namespace {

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

}  // namespace

BENCHMARK_MAIN();
