/*
 * Builds the world in which the ability effects are tested and drives it frame by frame. The
 * constructor sets up assets, resources and the order of the view groups, registers the effect
 * systems and runs one frame. A test then changes the Sim through the helpers, passes events to
 * frame, and reads the result back with all and transform. Nothing here steps the Sim, so its
 * enemies, towers and timers stay as the test wrote them.
 */
#pragma once
// A headless app with the effect core and the ability and status views registered as the game
// registers them, a simulation on the shipped configuration whose enemies, towers, timers and
// events the test writes itself, and stand-in enemy and tower views.
#include <gtest/gtest.h>

#include "enemies/components.hpp"
#include "enemies/visual_assets.hpp"
#include "sim_bridge/frame_events.hpp"
#include "state/resources.hpp"
#include "towers/tower.hpp"
#include "visuals/ability_fx/register.hpp"
#include "visuals/ability_fx/tick.hpp"
#include "visuals/mod/glow_cache.hpp"
#include "visuals/status_fx/status_fx.hpp"
#include "visuals/tower_models/tower_parts.hpp"
#include "visuals/vfx/mod/register.hpp"

#include "engine/mesh/shapes.hpp"
#include "engine/prelude.hpp"
#include "engine/render/render_plugin.hpp"
#include "kr_sim/config/load.hpp"

#include <memory>
#include <string>
#include <vector>

namespace ability_fx_test {

using kr_sim::sim::SimEvent;
using engine::transform::Transform;

inline std::shared_ptr<const kr_sim::config::GameConfig> config() {
  // Loaded on first use and then shared by every fixture in the process. It is const, so a test
  // that needs other values has to give its Sim a copy.
  static const auto loaded = [] {
    auto result = kr_sim::config::load_game_config(OV_SOURCE_DIR "/config.json");
    EXPECT_TRUE(result.ok());
    return std::make_shared<const kr_sim::config::GameConfig>(std::move(result).value());
  }();
  return loaded;
}

// The index of the first ability whose effect is of kind E.
template <class E>
std::size_t ability_of() {
  const auto& abilities = config()->abilities;
  for (std::size_t i = 0; i < abilities.size(); ++i)
    if (std::holds_alternative<E>(abilities[i].effect.value)) return i;
  // Marks the test as failed but still returns an index, since ADD_FAILURE does not leave the
  // function.
  ADD_FAILURE() << "no such ability in the configuration";
  return 0;
}

struct Fixture {
  engine::app::App app;

  // Without parts the TowerParts resource is left out, which lets a test check that the effects
  // cope with its absence.
  explicit Fixture(bool with_parts = true) {
    using namespace engine;
    app.add_plugins(app::HeadlessPlugins{});
    render::init_render_assets(app);
    // Every update advances the clock by exactly 1/60 s however long it really takes, so tests can
    // count time in frames: 30 are half a second.
    app.insert_resource(time::TimeUpdateStrategy::manual_duration(time::seconds(1.0 / 60)));
    app.insert_resource(kr_sim::sim::Sim::create(config(), 0, 1));
    app.insert_resource(kestrune::state::LoadedConfig{config()});
    app.init_resource<kestrune::sim_bridge::FrameEvents>();
    app.init_resource<kestrune::sim_bridge::SimEntities>();
    app.init_resource<kestrune::visuals::GlowCache>();
    using kestrune::sim_bridge::SimVisualsGroup;
    using kestrune::sim_bridge::SimVisualsSet;
    // The enumerators carry no order of their own, so each group is explicitly placed after the
    // one before it. Otherwise a view could be moved or aimed before the frame's spawning is done.
    app.configure_sets(app::Update, ecs::set(SimVisualsGroup::first).in_set(SimVisualsSet{}));
    app.configure_sets(app::Update,
                       ecs::set(SimVisualsGroup::second).in_set(SimVisualsSet{}).after(SimVisualsGroup::first));
    app.configure_sets(app::Update,
                       ecs::set(SimVisualsGroup::markers).in_set(SimVisualsSet{}).after(SimVisualsGroup::second));
    kestrune::visuals::vfx::register_vfx(app);
    kestrune::visuals::status_fx::register_status_fx(app);
    kestrune::visuals::ability_fx::register_ability_fx(app);
    // Comes after init_render_assets, and the meshes and materials made below are added to these
    // stores.
    auto stores = *render::find_render_stores(world());
    kestrune::enemies::VisualAssets visual;
    visual.particle_mesh = stores.meshes.add(mesh::uv_sphere(1.0f, 8, 4));
    app.insert_resource(visual);
    if (with_parts) {
      kestrune::visuals::tower_models::TowerParts parts;
      for (const char* name : {"proj_stone", "palisade_wood", "palisade_iron"})
        parts.meshes.emplace(name, stores.meshes.add(mesh::box(glm::vec3(0.5f))));
      parts.wood_mat = stores.materials.add(render::StandardMaterial{});
      parts.iron_mat = stores.materials.add(render::StandardMaterial{});
      parts.ember_mat = stores.materials.add(render::StandardMaterial{});
      app.insert_resource(std::move(parts));
    }
    // Gets the start-up systems and a first, empty frame out of the way, so the first frame a test
    // runs is an ordinary one.
    app.update();
  }

  engine::ecs::World& world() { return app.world(); }
  // Like the two accessors below, this dereferences at once, so the resource has to exist.
  kr_sim::sim::Sim& sim() { return *world().resource_mut<kr_sim::sim::Sim>(); }
  kestrune::visuals::vfx::Vfx& vfx() { return *world().resource_mut<kestrune::visuals::vfx::Vfx>(); }
  kestrune::sim_bridge::SimEntities& entities() { return *world().resource_mut<kestrune::sim_bridge::SimEntities>(); }

  // A living simulation enemy with a stand-in view at (x, y, z).
  kr_sim::sim::SimEnemy& add_enemy(std::uint32_t id, glm::vec3 at = glm::vec3(0.0f), float bar_height = 1.0f) {
    kr_sim::sim::SimEnemy e;
    e.id = id;
    // The simulation's plane is x and z, so the height goes to the view alone.
    e.position = {at.x, at.z};
    e.health = e.max_health = 100.0f;
    sim().enemies.push_back(e);
    kestrune::enemies::Enemy enemy;
    enemy.sim_id = id;
    enemy.bar_height = bar_height;
    // Effects get from a simulation id to its view through this map, so an enemy has to be entered
    // here as well as in the Sim.
    entities().enemies[id] = world().spawn(Transform::from_translation(at), enemy);
    // Points into the vector, so adding or removing enemies can invalidate it; enemy(id) finds the
    // entry again.
    return sim().enemies.back();
  }
  kr_sim::sim::SimEnemy& enemy(std::uint32_t id) {
    for (auto& e : sim().enemies)
      if (e.id == id) return e;
    ADD_FAILURE() << "no enemy " << id;
    return sim().enemies.front();
  }
  void remove_enemy(std::uint32_t id) {
    // Takes out the simulation's entry only. The view and its place in SimEntities remain, which
    // gives a test the case of a view whose enemy is gone.
    std::erase_if(sim().enemies, [&](const auto& e) { return e.id == id; });
  }
  // A simulation tower at (x, z) with a view and, when `turret`, a turret top resting at `rest`.
  void add_tower(std::uint32_t id, float x, float z, bool turret = true, glm::vec3 rest = glm::vec3(0.0f)) {
    kr_sim::sim::SimTower tower;
    tower.id = id;
    tower.position = {x, z};
    sim().towers.push_back(tower);
    const auto view = world().spawn(Transform::from_xyz(x, 0.5f, z));
    entities().towers[id] = view;
    // The turret top is an entity of its own that refers to the tower's view, and its recoil
    // starts at zero from the same rest position.
    if (turret) world().spawn(Transform::from_translation(rest), kestrune::towers::TurretTop{view},
                              kestrune::towers::Recoil{rest, 0.0f});
  }

  // One frame with these events, as the bridge hands them over.
  void frame(std::vector<SimEvent> events = {}) {
    // Replaces the whole list before the update, because the systems read it during that update.
    world().resource_mut<kestrune::sim_bridge::FrameEvents>()->events = std::move(events);
    app.update();
    // Cleared so that no event is left to be handled twice if the app is updated again.
    world().resource_mut<kestrune::sim_bridge::FrameEvents>()->events.clear();
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  void pause() { world().resource_mut<engine::time::VirtualTime>()->pause(); }

  template <class Marker>
  std::vector<engine::ecs::Entity> all() {
    // Collected into a vector, so the caller can run frames while going through it. An entity may
    // be gone by then, so check that the world still contains it.
    std::vector<engine::ecs::Entity> out;
    engine::ecs::QueryState<engine::ecs::Entity, engine::ecs::With<Marker>> q(world());
    for (engine::ecs::Entity e : q.query(world())) out.push_back(e);
    return out;
  }
  // The entity must exist and have a Transform. The reference follows the live component, so copy
  // it to compare positions across frames.
  const Transform& transform(engine::ecs::Entity e) { return *world().get<Transform>(e); }
};

}  // namespace ability_fx_test
