// The per-frame cost of the ability and status views over a crowded battle: 400 enemies (100
// stunned, 100 shielded, 100 burning, 20 healers), 10 barricades being worn down, and the gold
// rush and war horn running over 30 towers.
// Target: update_status_markers, ability_fx_tick and barricade_views together under 0.5 ms a
// frame on one core (run it under `taskset -c N`). Counters: entities added per frame by the
// halos (none), glow materials made over the run (two, the mote colours) and particles added
// per frame by the snow (six).
#include "shipped_game.hpp"
#include "enemies/components.hpp"
#include "enemies/visual_assets.hpp"
#include "input/main_camera.hpp"
#include "sim_bridge/frame_events.hpp"
#include "state/resources.hpp"
#include "towers/tower.hpp"
#include "visuals/ability_fx/barricades.hpp"
#include "visuals/ability_fx/event_fx.hpp"
#include "visuals/ability_fx/tick.hpp"
#include "visuals/mod/glow_cache.hpp"
#include "visuals/particles/particle.hpp"
#include "visuals/status_fx/status_fx.hpp"
#include "visuals/tower_models/tower_parts.hpp"
#include "visuals/vfx/mod/register.hpp"

#include "engine/mesh/shapes.hpp"
#include "engine/prelude.hpp"
#include "engine/render/render_plugin.hpp"
#include "kr_sim/config/load.hpp"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

using namespace engine::prelude;
using namespace kestrune;

// Makes a new query state on each call and walks the matches, so nothing is cached between calls.
// Battle::frame() therefore counts outside its timed stretch.
template <class T>
std::size_t count(World& world) {
  QueryState<Entity, With<T>> q(world);
  return q.query(world).count();
}

// A headless app with a filled simulation and matching view entities. The measured systems are
// kept out of the app's schedules, so frame() can time them apart from everything else
// app.update() runs.
struct Battle {
  App app;
  // Run by frame() in the order they were pushed; each must be initialized once against this world
  // before its first run.
  std::vector<std::unique_ptr<System>> measured;
  // Entities the measured systems added that are not motes: the halos must add none.
  long long non_mote_entities = 0;

  Battle() {
    app.add_plugins(HeadlessPlugins{});
    engine::render::init_render_assets(app);
    // Each update advances the clock by exactly 1/60 s, whatever the machine's speed, so the work
    // of a frame does not depend on how long the last one took.
    app.insert_resource(TimeUpdateStrategy::manual_duration(seconds(1.0 / 60)));
    auto config = bench::shipped_config();
    app.insert_resource(kr_sim::sim::Sim::create(config, 0, 1));
    app.insert_resource(state::LoadedConfig{config});
    app.init_resource<sim_bridge::FrameEvents>();
    app.init_resource<sim_bridge::SimEntities>();
    app.init_resource<visuals::GlowCache>();
    app.init_resource<visuals::ability_fx::KillPoints>();
    visuals::vfx::register_vfx(app);
    app.add_systems(Startup, system(visuals::status_fx::build_status_fx_assets, "build_status_fx_assets"));
    auto stores = *engine::render::find_render_stores(world());
    enemies::VisualAssets visual;
    visual.particle_mesh = stores.meshes.add(engine::mesh::uv_sphere(1.0f, 8, 4));
    app.insert_resource(visual);
    visuals::tower_models::TowerParts parts;
    for (const char* name : {"proj_stone", "palisade_wood", "palisade_iron"})
      parts.meshes.emplace(name, stores.meshes.add(engine::mesh::box(glm::vec3(0.5f))));
    parts.wood_mat = parts.iron_mat = parts.ember_mat = stores.materials.add(engine::render::StandardMaterial{});
    app.insert_resource(std::move(parts));
    // This first update runs the Startup schedule, so the status assets are built before the
    // battle is filled and before any measured system runs.
    app.update();
    populate();
    measured.push_back(make_system(visuals::status_fx::update_status_markers, "update_status_markers"));
    measured.push_back(make_system(visuals::ability_fx::ability_fx_tick, "ability_fx_tick"));
    measured.push_back(make_system(visuals::ability_fx::barricade_views, "barricade_views"));
    for (auto& s : measured) s->initialize(world());
  }
  World& world() { return app.world(); }
  kr_sim::sim::Sim& sim() { return *world().resource_mut<kr_sim::sim::Sim>(); }

  void populate() {
    auto& entities = *world().resource_mut<sim_bridge::SimEntities>();
    // Integer division lays the crowd out in rows of 20: id 45 stands at x = 5 - 10 = -5, z = 2 -
    // 10 = -8. Ids 321 to 400 carry no status.
    for (std::uint32_t id = 1; id <= 400; ++id) {
      kr_sim::sim::SimEnemy e;
      e.id = id;
      e.position = {static_cast<float>(id % 20) - 10.0f, static_cast<float>(id / 20) - 10.0f};
      e.health = e.max_health = 100.0f;
      // Timers of 1e6 dwarf the 1/60 s step, so the states hold for the whole run.
      if (id <= 100) e.stun_timer = 1e6f;
      else if (id <= 200) e.shield = e.max_shield = 50.0f;
      else if (id <= 300) e.burn_timer = 1e6f;
      else if (id <= 320) e.heal_aura = kr_sim::sim::HealAuraState{3.0f, 1.0f};
      sim().enemies.push_back(e);
      enemies::Enemy view;
      view.sim_id = id;
      // The map from simulation id to entity must match the enemy list, and the view carries the
      // same id back.
      entities.enemies[id] = world().spawn(Transform::from_xyz(e.position.x, 0.5f, e.position.z), view);
    }
    for (std::uint32_t id = 1000; id < 1030; ++id) {
      kr_sim::sim::SimTower tower;
      tower.id = id;
      tower.position = {static_cast<float>(id - 1015), 8.0f};
      sim().towers.push_back(tower);
      const Entity view = world().spawn(Transform::from_xyz(tower.position.x, 0.5f, 8.0f));
      entities.towers[id] = view;
      const glm::vec3 rest{tower.position.x, 1.6f, 8.0f};
      // The turret top is its own entity that points to the tower's view; its recoil starts at
      // zero from the same rest position as its transform.
      world().spawn(Transform::from_translation(rest), towers::TurretTop{view}, towers::Recoil{rest, 0.0f});
    }
    auto& events = world().resource_mut<sim_bridge::FrameEvents>()->events;
    for (std::uint32_t id = 2000; id < 2010; ++id) {
      kr_sim::sim::SimBarricade b;
      b.id = id;
      // Spaced 2 apart along path 0, so id 2003 lies at distance 6; the grid turns that distance
      // into a position.
      b.distance = static_cast<float>(id - 2000) * 2.0f;
      b.position = sim().grid.sample(0, b.distance).position;
      b.health = b.max_health = 1e6f;
      sim().barricades.push_back(b);
      // Queued by hand because the barricades are put straight into the simulation's list. The
      // events wait until the first frame() and are cleared at its end.
      events.push_back(kr_sim::sim::event::BarricadePlaced{.barricade = id, .position = b.position});
    }
    sim().gold_rush_timer = sim().war_horn_timer = 1e6f;
  }

  // One frame of the whole app, then the three systems; returns their seconds.
  double frame() {
    // Near 1e6 a float's step is 0.0625, so 0.75 comes off exactly and the health really changes
    // each frame. Over a million frames would pass before it reached zero.
    for (auto& b : sim().barricades) b.health -= 0.75f;  // chips every frame
    app.update();
    // Both baselines are taken after app.update(), so what the app itself spawns or removes is not
    // charged to the measured systems.
    const auto entities = static_cast<long long>(world().entity_count());
    const auto motes = static_cast<long long>(count<visuals::particles::Particle>(world()));
    const auto start = std::chrono::steady_clock::now();
    for (auto& s : measured) {
      s->run(world());
      // Applied inside the timed stretch, so the cost of deferred changes counts and the next
      // system sees them.
      s->apply_deferred(world());
    }
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // A net figure: 8 more entities of which 8 are motes gives 0. Signed arithmetic lets it go
    // negative when more is removed than added.
    non_mote_entities += static_cast<long long>(world().entity_count()) - entities -
                         (static_cast<long long>(count<visuals::particles::Particle>(world())) - motes);
    // Cleared after the measured systems have run, so no event is handled in two frames.
    world().resource_mut<sim_bridge::FrameEvents>()->events.clear();
    return seconds;
  }
};

void BM_AbilityAndStatusViews(benchmark::State& state) {
  Battle battle;
  battle.frame();  // the barricades and markers appear
  const std::size_t materials = battle.world().resource<visuals::GlowCache>()->materials.size();
  battle.frame();
  // Drops what the two warm-up frames added, leaving only the timed frames in the counter.
  battle.non_mote_entities = 0;
  std::size_t frames = 0;
  for (auto _ : state) {
    // Only the seconds frame() returns are reported; app.update() and the counting stay out.
    state.SetIterationTime(battle.frame());
    ++frames;
  }
  state.counters["entities_not_motes"] = static_cast<double>(battle.non_mote_entities);
  state.counters["markers"] = static_cast<double>(count<visuals::status_fx::StatusMarker>(battle.world()));
  // Growth since the first frame plus one: no growth reports 1, one new material reports 2.
  state.counters["glow_materials"] =
      static_cast<double>(battle.world().resource<visuals::GlowCache>()->materials.size() - materials + 1);
  state.counters["halo_sprites"] =
      static_cast<double>(battle.world().resource<visuals::vfx::Vfx>()->additive_sprites.size());
  state.counters["frames"] = static_cast<double>(frames);
}
// Manual time is required for SetIterationTime to count. The two seconds are of that reported
// time, so the run takes longer by the wall clock.
BENCHMARK(BM_AbilityAndStatusViews)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_BlizzardSnow(benchmark::State& state) {
  Battle battle;
  battle.world().spawn(input::MainCamera{});
  battle.sim().blizzard_timer = 1e6f;
  auto snow = make_system(visuals::ability_fx::blizzard_snow, "blizzard_snow");
  snow->initialize(battle.world());
  battle.frame();
  std::size_t added = 0, frames = 0;
  // The app is not updated in this loop, so the clock stands still and each pass runs the snow
  // with the same time step.
  for (auto _ : state) {
    const std::size_t before = count<visuals::particles::Particle>(battle.world());
    snow->run(battle.world());
    snow->apply_deferred(battle.world());
    added += count<visuals::particles::Particle>(battle.world()) - before;
    ++frames;
  }
  state.counters["flakes_per_frame"] = static_cast<double>(added) / static_cast<double>(frames);
}
BENCHMARK(BM_BlizzardSnow)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
