// The enemy presentation at battle size: 200 walking enemies of six types with their bars shown,
// their auras, 40 bodies falling at once and a frame of 50 enemy events; each system group is
// timed alone on the world the whole game set up. Run offscreen, it also prints the main draws of
// 20 and of 200 enemies and the wall time of a level's model warm-up.
#include "shipped_game.hpp"
#include "enemies/animation.hpp"
#include "enemies/dying.hpp"
#include "enemies/effects.hpp"
#include "enemies/looks.hpp"
#include "enemies/placement.hpp"
#include "enemies/register.hpp"
#include "enemies/sync.hpp"
#include "enemies/warm_up.hpp"
#include "input/main_camera.hpp"
#include "kr_sim/config/load.hpp"
#include "save/save_data.hpp"
#include "sim_bridge/frame_events.hpp"
#include "state/resources.hpp"
#include "visuals/mod/glow_cache.hpp"
#include "visuals/vfx/mod/register.hpp"

#include "engine/animation/animation_plugin.hpp"
#include "engine/app/headless.hpp"
#include "engine/app/schedules.hpp"
#include "engine/assets/plugin.hpp"
#include "engine/ecs/schedule.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/scene/scene_plugin.hpp"
#include "engine/transform/transform_plugin.hpp"
#include "engine/ui/ui_plugin.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <utility>
#include <vector>

namespace {

using namespace kestrune;
using namespace kestrune::enemies;

const char* const walking_types[] = {"raider", "wolf_rider", "shieldbearer", "bog_bat", "berserker", "spiderling"};
const char* const aura_types[] = {"wolf_rider", "berserker", "hedge_witch", "ember_fiend", "wraith", "frost_revenant"};

struct Battle {
  engine::app::App app;
  std::shared_ptr<const kr_sim::config::GameConfig> config;
  bool rendering = false;
  // Between timed runs, caches are flushed as a frame's rendering flushes them in the game.
  bool cold = false;

  explicit Battle(bool render) {
    using namespace engine;
    config = bench::shipped_config();
    app.add_plugins(app::HeadlessPlugins{}, assets::AssetPlugin(bench::asset_root() / "assets"));
    if (render) {
      app.add_plugins(render::RenderPlugin(render::RenderPlugin::Surface::Offscreen));
      rendering = app.world().resource<render::RenderBackend>()->renderer != nullptr;
    }
    app.add_plugins(scene::ScenePlugin{}, animation::AnimationPlugin{}, ui::UiPlugin{});
    app.insert_resource(time::TimeUpdateStrategy::manual_duration(time::seconds(1.0 / 60)));
    app.insert_resource(kr_sim::sim::Sim::create(config, 0, 1));
    app.insert_resource(state::LoadedConfig{config});
    app.insert_resource(state::LevelState{});
    app.insert_resource(save::GameSettings{});
    app.init_resource<sim_bridge::FrameEvents>();
    app.init_resource<sim_bridge::SimEntities>();
    app.init_resource<visuals::GlowCache>();
    app.configure_sets(app::Update, ecs::set(sim_bridge::SimVisualsGroup::first).in_set(sim_bridge::SimVisualsSet{}));
    app.configure_sets(app::Update, ecs::set(sim_bridge::SimVisualsGroup::second)
                                        .in_set(sim_bridge::SimVisualsSet{})
                                        .after(sim_bridge::SimVisualsGroup::first));
    visuals::vfx::register_vfx(app);
    register_enemies(app);
    if (rendering) {
      render::Camera3d camera;
      camera.target = render::find_render_stores(app.world())->images.add(render::Image::target(1280, 720));
      app.world().spawn(camera, transform::Transform::from_xyz(0, 18, 22).looking_at(glm::vec3(0)),
                        kestrune::input::MainCamera{});
      app.world().spawn(render::DirectionalLight{}, transform::Transform{}.looking_at(glm::vec3(-0.4f, -1, -0.6f)));
    }
    app.update();
  }
  kr_sim::sim::Sim& sim() { return *app.world().resource_mut<kr_sim::sim::Sim>(); }
  void frame(std::vector<kr_sim::sim::SimEvent> events = {}) {
    app.world().resource_mut<sim_bridge::FrameEvents>()->events = std::move(events);
    app.world().find_resource<engine::assets::AssetServer>()->wait_idle();
    app.update();
    app.world().resource_mut<sim_bridge::FrameEvents>()->events.clear();
  }
  // `count` enemies of the types on a 20 x 10 field, wounded so their bars show (at a share of 1
  // they hide).
  void spawn(std::size_t count, const char* const (&types)[6], float health_share = 0.7f) {
    std::vector<kr_sim::sim::SimEvent> events;
    for (std::size_t i = 0; i < count; ++i) {
      kr_sim::sim::SimEnemy e;
      e.id = static_cast<std::uint32_t>(sim().enemies.size() + 1);
      e.enemy_type = *config->enemy_index(types[i % 6]);
      const auto& record = config->enemies[e.enemy_type];
      e.is_flying = record.is_flying.value_or(false);
      e.position = {static_cast<float>(i % 20) - 10.0f, static_cast<float>(i / 20) - 5.0f};
      e.direction = {1.0f, 0.0f};
      e.max_health = record.health;
      e.health = record.health * health_share;
      e.speed = record.speed;
      sim().enemies.push_back(e);
      kr_sim::sim::event::EnemySpawned spawned;
      spawned.enemy = e.id;
      spawned.enemy_type = e.enemy_type;
      events.push_back(spawned);
    }
    frame(std::move(events));
    for (int i = 0; i < 5; ++i) frame();
  }
  void walk() {
    for (auto& e : sim().enemies) e.position.x += e.speed / 60.0f;
  }
  template <class... S>
  void time_systems(benchmark::State& state, std::vector<kr_sim::sim::SimEvent> events, S... systems) {
    engine::ecs::Schedule schedule(engine::ecs::ScheduleLabel{"EnemyBench"});
    schedule.add_systems(engine::ecs::chain(engine::ecs::system(systems)...));
    auto& world = app.world();
    world.resource_mut<sim_bridge::FrameEvents>()->events = events;
    schedule.run(world);
    for (auto _ : state) {
      walk();
      // The effect tick ages the pools every frame; here they would only fill up.
      auto& vfx = *world.resource_mut<visuals::vfx::Vfx>();
      vfx.additive_particles.clear();
      vfx.blended_particles.clear();
      vfx.additive_sprites.clear();
      vfx.blended_sprites.clear();
      if (cold) {
        state.PauseTiming();
        flush_caches();
        state.ResumeTiming();
      }
      schedule.run(world);
    }
  }
  static void flush_caches() {
    static std::vector<std::uint64_t> junk(std::size_t{64} << 17);  // 64 MiB, past the last level
    for (std::size_t i = 0; i < junk.size(); i += 8) junk[i] += i;
    benchmark::DoNotOptimize(junk.data());
  }
};

void BM_ViewsAndLooks200(benchmark::State& state) {
  Battle b(false);
  b.spawn(200, walking_types);
  b.time_systems(state, {}, sync_enemies, place_enemies, attach_enemy_animations, animate_enemies,
                 apply_enemy_variants, swap_phase_materials);
}
BENCHMARK(BM_ViewsAndLooks200)->Unit(benchmark::kMicrosecond);

// The engine's posing of 200 walking rigs: the clips sampled onto the joints (with the caches
// cold, as in the game, and warm)...
void BM_AnimateTargets200(benchmark::State& state) {
  Battle b(false);
  b.cold = state.range(0) != 0;
  b.spawn(200, walking_types);
  b.time_systems(state, {}, engine::animation::animate_targets);
  state.counters["targets"] =
      static_cast<double>(b.app.world().find_storage<engine::animation::AnimationTarget>()->size());
}
BENCHMARK(BM_AnimateTargets200)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// ...and with the joints propagated and the skins' matrices made from them.
void BM_AnimateAndSkin200(benchmark::State& state) {
  Battle b(false);
  b.cold = state.range(0) != 0;
  b.spawn(200, walking_types);
  b.time_systems(state, {}, engine::animation::animate_targets, engine::transform::propagate_transforms,
                 engine::scene::update_joint_matrices);
}
BENCHMARK(BM_AnimateAndSkin200)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// The same work in one range on the calling thread: the cost per target and per joint, apart
// from how the workers happen to be shared.
constexpr std::size_t one_range = std::numeric_limits<std::size_t>::max();
void animate_in_one_range(engine::ecs::World& w) { engine::animation::animate_targets_in_ranges(w, one_range); }
void skin_in_one_range(engine::ecs::World& w) { engine::scene::update_joint_matrices_in_ranges(w, one_range); }
void BM_AnimateAndSkinInOneRange200(benchmark::State& state) {
  Battle b(false);
  b.cold = state.range(0) != 0;
  b.spawn(200, walking_types);
  b.time_systems(state, {}, animate_in_one_range, engine::transform::propagate_transforms, skin_in_one_range);
}
BENCHMARK(BM_AnimateAndSkinInOneRange200)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// The posing alone in one range: what sampling and writing the poses cost per target.
void BM_AnimateTargetsInOneRange200(benchmark::State& state) {
  Battle b(false);
  b.cold = state.range(0) != 0;
  b.spawn(200, walking_types);
  b.time_systems(state, {}, animate_in_one_range);
}
BENCHMARK(BM_AnimateTargetsInOneRange200)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_Auras200(benchmark::State& state) {
  Battle b(false);
  b.spawn(200, aura_types);
  b.time_systems(state, {}, enemy_aura_fx);
}
BENCHMARK(BM_Auras200)->Unit(benchmark::kMicrosecond);

void BM_Dying40(benchmark::State& state) {
  Battle b(false);
  b.spawn(40, walking_types);
  // Killed high above the ground, so every body keeps falling through the run.
  for (auto& e : b.app.world().resource_mut<sim_bridge::SimEntities>()->enemies) {
    DyingEnemy d;
    d.phase = 1;
    d.velocity = {1.0f, 0.0f, 0.0f};
    b.app.world().remove<Enemy>(e.second);
    b.app.world().insert(e.second, d);
    b.app.world().get_mut<engine::transform::Transform>(e.second)->translation.y = 1e9f;
  }
  b.time_systems(state, {}, animate_dying_enemies);
}
BENCHMARK(BM_Dying40)->Unit(benchmark::kMicrosecond);

void BM_EventEffects50(benchmark::State& state) {
  Battle b(false);
  b.spawn(50, aura_types);
  std::vector<kr_sim::sim::SimEvent> events;
  for (std::uint32_t i = 1; i <= 50; ++i) {
    if (i % 2) {
      kr_sim::sim::event::EnemyEnraged e;
      e.enemy = i;
      events.push_back(e);
    } else {
      kr_sim::sim::event::ShieldPulse p;
      p.radius = 3.0f;
      events.push_back(p);
    }
  }
  b.time_systems(state, events, enemy_event_fx);
}
BENCHMARK(BM_EventEffects50)->Unit(benchmark::kMicrosecond);

// Main draws of 20 and 200 enemies, those of their bars (the draws they add to unhurt enemies),
// and the wall time of a level's warm-up on the real clock.
void report_draws_and_warm_up() {
  std::uint32_t unhurt = 0;
  for (const auto& [count, share] : {std::pair{20u, 0.7f}, std::pair{200u, 1.0f}, std::pair{200u, 0.7f}}) {
    Battle b(true);
    if (!b.rendering) {
      std::printf("no offscreen GPU context: draws not measured\n");
      return;
    }
    b.spawn(count, walking_types, share);
    for (int i = 0; i < 5; ++i) b.frame();
    const auto& stats = b.app.world().resource<engine::render::RenderStats>()->last;
    if (share == 1.0f) {
      unhurt = stats.draw_calls;
      continue;
    }
    std::printf("enemies %u: main draw calls %u, instances %u\n", count, stats.draw_calls, stats.instances);
    if (count == 200u) std::printf("enemies 200: the bars add %u draws\n", stats.draw_calls - unhurt);
  }
  Battle b(false);
  b.app.insert_resource(engine::time::TimeUpdateStrategy::automatic());
  const auto start = std::chrono::steady_clock::now();
  b.app.insert_resource(visuals::terrain::TerrainShape{});
  int frames = 0;
  do {
    b.app.update();
    ++frames;
  } while (b.app.world().resource<WarmUpHold>()->active && frames < 100000);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("warm-up of level 0: %.3f s over %d frames\n", seconds, frames);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  report_draws_and_warm_up();
  benchmark::Shutdown();
  return 0;
}
