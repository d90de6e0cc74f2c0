// A battle for the tower views: 40 towers (all eight kinds, levels 1 to 5, both branches) firing
// at 100 walking enemies for 20 s of game time at speed 4, drawn offscreen.
// Targets: the tower and projectile systems together under 0.6 ms a frame on one core (run it
// under `taskset -c N`); no mesh, material or image created per shot or rebuild; the main draws
// of 40 towers at most 1.2 x those of 8 (one per kind). It plays the source tree's files,
// or those below the folder named in OV_ASSET_ROOT; OV_BENCH_PNG names a folder for pictures of the battle.
#include "enemies/components.hpp"
#include "enemies/visual_assets.hpp"
#include "input/main_camera.hpp"
#include "map/map_grid.hpp"
#include "projectiles/projectile.hpp"
#include "save/save_data.hpp"
#include "sim_bridge/frame_events.hpp"
#include "state/resources.hpp"
#include "towers/aim.hpp"
#include "towers/register.hpp"
#include "towers/tower_view.hpp"
#include "visuals/animate/spin_bob.hpp"
#include "visuals/mod/glow_cache.hpp"
#include "visuals/tower_fx/tower_fx.hpp"
#include "visuals/tower_models/animate_models.hpp"
#include "visuals/tower_models/register.hpp"
#include "visuals/tower_models/tower_model.hpp"
#include "visuals/vfx/mod/flash_debris.hpp"
#include "visuals/vfx/mod/register.hpp"
#include "visuals/vfx/mod/tick.hpp"

#include "engine/assets/plugin.hpp"
#include "engine/hierarchy/hierarchy.hpp"
#include "engine/log.hpp"
#include "engine/prelude.hpp"
#include "engine/render/components.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/render/renderer.hpp"
#include "kr_sim/config/load.hpp"
#include "shipped_game.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace engine::prelude;
using namespace kestrune;
using Clock = std::chrono::steady_clock;


// Time spent between the two marks of each frame: the tower, projectile and effect systems.
struct Stopwatch {
  Clock::time_point started;
  double total_ms = 0.0;
  std::size_t frames = 0;
};

struct Battle {
  std::size_t enemies = 100;
};

// Four simulation steps a frame (speed 4), their events handed over as the bridge does, and the
// enemies topped up to the battle's count.
void step_battle(ResMut<kr_sim::sim::Sim> sim, ResMut<sim_bridge::FrameEvents> frame, Res<Battle> battle) {
  // The keep never falls: leaks cost nothing, so the battle runs its whole length.
  sim->lives = sim->max_lives = 1000000;
  for (int i = 0; i < 4; ++i) {
    while (sim->enemies.size() < battle->enemies) {
      sim->spawn_enemy(0, 0, sim->enemies.size() % std::max<std::size_t>(sim->grid.paths.size(), 1),
                       static_cast<float>(sim->enemies.size() % 20));
    }
    sim->tick(1.0f / 60.0f);
  }
  frame->events = sim->drain_events();
}

// Plain markers for the enemies, followed by id, so beams have somewhere to land.
void enemy_markers(Commands commands, Res<kr_sim::sim::Sim> sim, ResMut<sim_bridge::SimEntities> entities,
                   Res<enemies::VisualAssets> assets, Query<Transform&, const enemies::Enemy&> views) {
  std::unordered_set<std::uint32_t> alive;
  for (const auto& e : sim->enemies) {
    alive.insert(e.id);
    if (entities->enemies.contains(e.id)) continue;
    enemies::Enemy view;
    view.sim_id = e.id;
    entities->enemies.emplace(e.id, commands.spawn(Transform{{e.position.x, 0.3f, e.position.z}, {1, 0, 0, 0}, glm::vec3(0.3f)},
                                                   Visibility::inherited, engine::render::Mesh3d{assets->particle_mesh},
                                                   engine::render::MeshMaterial3d{assets->fill_materials[enemies::fill_critical]}, view)
                                        .id());
  }
  std::erase_if(entities->enemies, [&](const auto& entry) {
    if (alive.contains(entry.first)) return false;
    commands.entity(entry.second).despawn_recursive();
    return true;
  });
  views.for_each([&](Mut<Transform> t, const enemies::Enemy& e) {
    if (const auto* s = sim->enemy(e.sim_id)) t->translation = {s->position.x, 0.3f, s->position.z};
  });
}

void start_clock(ResMut<Stopwatch> watch) { watch->started = Clock::now(); }
void stop_clock(ResMut<Stopwatch> watch) {
  watch->total_ms += std::chrono::duration<double, std::milli>(Clock::now() - watch->started).count();
  ++watch->frames;
}

// Forty towers over the map's free cells: every kind at levels 1 to 5, both branches from 3 on;
// with one look, every tower at level 1.
struct Placement {
  std::size_t kind;
  std::uint32_t level;
  std::optional<std::size_t> branch;
};
std::vector<Placement> placements(std::size_t kinds, std::size_t count, std::size_t look_count = 5) {
  const Placement looks[] = {{0, 1, std::nullopt}, {0, 2, std::nullopt}, {0, 3, 0}, {0, 4, 1}, {0, 5, 0}};
  std::vector<Placement> out;
  for (std::size_t i = 0; i < count; ++i) {
    Placement p = looks[(i / kinds) % look_count];
    p.kind = i % kinds;
    if (p.level >= 3 && (i / (kinds * 5)) % 2 == 1) p.branch = 1 - *p.branch;
    out.push_back(p);
  }
  return out;
}

// The (mesh, material) pairs the tower models and turret tops draw with: however well
// instancing works, each needs a draw of its own.
std::size_t tower_model_pairs(World& world) {
  std::set<std::pair<std::uint64_t, std::size_t>> pairs;
  QueryState<Entity, const engine::render::Mesh3d&, const engine::render::MeshMaterial3d&,
             Optional<const engine::transform::InheritedVisibility&>>
      drawn(world);
  for (auto [entity, mesh, material, visibility] : drawn.query(world)) {
    if (visibility && !visibility->get()) continue;
    for (Entity at = entity;;) {
      if (world.has<towers::Tower>(at) || world.has<towers::TurretTop>(at)) {
        pairs.insert({(std::uint64_t{mesh.mesh.id().generation} << 32) | mesh.mesh.id().index,
                      std::visit([](const auto& h) { return (std::size_t{h.id().generation} << 32) | h.id().index; },
                                 material.material)});
        break;
      }
      const auto* parent = world.get<engine::hierarchy::Parent>(at);
      if (!parent) break;
      at = parent->get();
    }
  }
  return pairs.size();
}

struct Result {
  double tower_ms = 0.0;
  std::uint32_t draws = 0;
  std::size_t model_pairs = 0;
  std::size_t meshes_after_build = 0, meshes_at_end = 0;
  std::size_t materials_after_build = 0, materials_at_end = 0;
  std::size_t images_after_build = 0, images_at_end = 0;
  std::size_t shots = 0;
};

Result run(std::size_t tower_count, bool render, std::size_t frames, const char* png, std::size_t looks = 5) {
  const auto config = bench::shipped_config();
  auto run_config = std::make_shared<const kr_sim::config::GameConfig>(config->for_run({}, kr_sim::config::no_challenge));
  // The last level, where every kind is unlocked.
  kr_sim::sim::Sim sim = kr_sim::sim::Sim::create(run_config, config->levels.size() - 1, 1);
  sim.gold = 1000000;
  const auto cells = bench::cells_nearest_the_road(sim);
  const auto wanted = placements(config->towers.size(), tower_count, looks);
  for (std::size_t i = 0, c = 0; i < wanted.size() && c < cells.size(); ++c) {
    const auto placed = sim.apply(kr_sim::sim::command::PlaceTower{wanted[i].kind, cells[c]});
    if (!placed.is_ok()) continue;
    kr_sim::sim::SimTower& t = sim.towers.back();
    t.level = wanted[i].level;
    t.max_level = 5;
    t.branch = wanted[i].branch;
    ++i;
  }
  if (sim.towers.size() != wanted.size()) {
    std::fprintf(stderr, "only %zu of %zu towers could be placed\n", sim.towers.size(), wanted.size());
    std::exit(1);
  }
  (void)sim.apply(kr_sim::sim::command::CallNextWave{});

  App app;
  app.add_plugins(HeadlessPlugins{});
  app.add_plugins(engine::assets::AssetPlugin{bench::asset_root() / "assets"});
  if (render) {
    app.add_plugins(engine::render::RenderPlugin(engine::render::RenderPlugin::Surface::Offscreen));
  } else {
    engine::render::init_render_assets(app);
  }
  app.insert_resource(TimeUpdateStrategy::manual_duration(seconds(4.0 / 60.0)));
  map::MapGrid grid;
  grid.width = sim.grid.width;
  grid.depth = sim.grid.depth;
  grid.cell_size = sim.grid.cell_size;
  app.insert_resource(grid);
  app.insert_resource(std::move(sim));
  app.insert_resource(state::LoadedConfig{config});
  app.insert_resource(save::GameSettings{});
  app.insert_resource(Battle{});
  app.insert_resource(Stopwatch{});
  app.init_resource<sim_bridge::FrameEvents>();
  app.init_resource<sim_bridge::SimEntities>();
  app.init_resource<visuals::GlowCache>();
  app.add_message<audio::PlaySfx>().add_message<audio::PlaySfxAt>();
  app.configure_sets(Update, set(sim_bridge::SimVisualsGroup::first).in_set(sim_bridge::SimVisualsSet{}));
  app.configure_sets(Update, set(sim_bridge::SimVisualsGroup::second).in_set(sim_bridge::SimVisualsSet{}).after(sim_bridge::SimVisualsGroup::first));
  visuals::vfx::register_vfx(app);
  visuals::tower_models::register_tower_models(app);
  towers::register_towers(app);
  projectiles::register_projectiles(app);
  visuals::tower_fx::register_tower_fx(app);
  app.add_systems(Startup, system(enemies::setup_visual_assets, "setup_visual_assets"));
  app.add_systems(Update, system(visuals::animate::spin_and_bob, "spin_and_bob"));
  // The clock runs from after the battle step and the markers to before the effect meshes, and
  // takes in every tower, projectile and tower-effect system.
  app.add_systems(Update, chain(system(step_battle, "step_battle"), system(enemy_markers, "enemy_markers"))
                              .after(visuals::vfx::tick_vfx)
                              .before(sim_bridge::SimVisualsSet{}));
  app.add_systems(Update, system(start_clock, "start_clock")
                              .after(enemy_markers)
                              .before(sim_bridge::SimVisualsSet{})
                              .before(visuals::tower_models::rebuild_tower_models)
                              .before(towers::decay_recoil)
                              .before(visuals::tower_models::animate_throw_arm));
  app.add_systems(Update, system(stop_clock, "stop_clock")
                              .after(sim_bridge::SimVisualsSet{})
                              .after(visuals::tower_fx::draw_tower_beams)
                              .after(visuals::tower_fx::pool_fx)
                              .after(visuals::tower_fx::support_tower_fx)
                              .after(visuals::tower_models::animate_weapon_rigs)
                              .after(visuals::tower_models::animate_grow)
                              .after(visuals::tower_models::animate_throw_arm)
                              .after(towers::decay_recoil)
                              .before(visuals::vfx::update_flash_lights_and_debris));

  std::optional<engine::render::Handle<engine::render::Image>> target;
  if (render) {
    const auto stores = *engine::render::find_render_stores(app.world());
    target = stores.images.add(engine::render::Image::target(1280, 720));
    engine::render::DirectionalLight sun;
    sun.illuminance = 9000.0f;
    app.world().spawn(sun, Transform::from_xyz(0, 10, 0).looking_at({3.0f, 0, 4.0f}));
    app.world().insert_resource(engine::render::AmbientLight{engine::render::Color::srgb(0.75f, 0.8f, 0.9f), 900.0f});
    // Looking at the towers' middle from the south-east, high, far enough back to see every tower.
    const auto& towers = app.world().resource<kr_sim::sim::Sim>()->towers;
    glm::vec3 middle{0.0f};
    for (const auto& t : towers) middle += glm::vec3(t.position.x, 0.0f, t.position.z);
    middle /= static_cast<float>(std::max<std::size_t>(tower_count, 1));
    float reach = 0.0f;
    for (const auto& t : towers) reach = std::max(reach, glm::distance(middle, glm::vec3(t.position.x, 0.0f, t.position.z)));
    engine::render::Camera3d camera;
    camera.target = target;
    // A tower stands about 2.5 high and 1.6 wide: its top and sides reach past its cell centre.
    const float back = std::max(20.0f, (reach + 2.5f) / std::tan(camera.projection.fov_y * 0.5f));
    app.world().spawn(camera, input::MainCamera{},
                      Transform::from_translation(middle + back * glm::normalize(glm::vec3(6.0f, 14.0f, 12.0f))).looking_at(middle));
  } else {
    app.world().spawn(input::MainCamera{}, Transform::from_xyz(0.0f, 20.0f, 20.0f).looking_at({0, 0, 0}));
  }

  Result out;
  auto sizes = [&](std::size_t& meshes, std::size_t& materials, std::size_t& images) {
    meshes = app.world().resource<engine::assets::Assets<engine::render::Mesh>>()->size();
    materials = app.world().resource<engine::assets::Assets<engine::render::StandardMaterial>>()->size();
    images = app.world().resource<engine::assets::Assets<engine::render::Image>>()->size();
  };
  const std::size_t warm_up = 20;
  for (std::size_t f = 0; f < frames; ++f) {
    app.update();
    if (f + 1 == warm_up) {
      sizes(out.meshes_after_build, out.materials_after_build, out.images_after_build);
      *app.world().resource_mut<Stopwatch>() = Stopwatch{};
    }
    for (const auto& e : app.world().resource<sim_bridge::FrameEvents>()->events) out.shots += e.is<kr_sim::sim::event::ProjectileLaunched>();
    if (render && png && (f + 1) % 20 == 0) {
      const auto px = app.world().resource_mut<engine::render::RenderBackend>()->renderer->read_pixels(*target);
      std::filesystem::create_directories(png);
      engine::render::write_png(std::string(png) + "/tower_battle_" + std::to_string(f + 1) + ".png", 1280, 720, px);
    }
  }
  sizes(out.meshes_at_end, out.materials_at_end, out.images_at_end);
  const Stopwatch& watch = *app.world().resource<Stopwatch>();
  out.tower_ms = watch.frames ? watch.total_ms / static_cast<double>(watch.frames) : 0.0;
  if (render) out.draws = app.world().resource<engine::render::RenderStats>()->last.draw_calls;
  out.model_pairs = tower_model_pairs(app.world());
  return out;
}

}  // namespace

int main() {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  engine::log::get("kestrune::visuals::textures")->set_level(spdlog::level::err);
  engine::log::get("engine::assets")->set_level(spdlog::level::err);
  const char* png = std::getenv("OV_BENCH_PNG");
  const Result timed = run(40, false, 300, nullptr);
  std::printf("40 towers, 100 enemies, 20 s at speed 4 (300 frames, %zu shots): tower systems %.3f ms a frame\n",
              timed.shots, timed.tower_ms);
  std::printf("stores after the first builds / at the end: meshes %zu / %zu, materials %zu / %zu, images %zu / %zu\n",
              timed.meshes_after_build, timed.meshes_at_end, timed.materials_after_build, timed.materials_at_end,
              timed.images_after_build, timed.images_at_end);
  // Drawn frames are slow on a software renderer: a few seconds of the battle are enough.
  const Result eight = run(8, true, 12, nullptr);
  const Result forty = run(40, true, 60, png);
  std::printf("main draws: 8 towers %u, 40 towers %u (%.2f x)\n", eight.draws, forty.draws,
              eight.draws ? static_cast<double>(forty.draws) / eight.draws : 0.0);
  std::printf("(mesh, material) pairs of the tower models, the fewest draws instancing can give them: "
              "8 towers %zu, 40 towers %zu (%.2f x)\n",
              eight.model_pairs, forty.model_pairs,
              eight.model_pairs ? static_cast<double>(forty.model_pairs) / static_cast<double>(eight.model_pairs) : 0.0);
  // The same looks as the eight, five times over: what instancing alone leaves.
  const Result repeated = run(40, true, 12, nullptr, 1);
  std::printf("main draws: 40 towers of the eight's looks %u (%.2f x)\n", repeated.draws,
              eight.draws ? static_cast<double>(repeated.draws) / eight.draws : 0.0);
  return 0;
}
