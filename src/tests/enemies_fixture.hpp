/*
 * Runs the enemy presentation without a window, with a clock that moves 1/60 s a frame, so tests
 * can count time in frames. A test edits the simulation's enemies directly and hands over the
 * events of a frame; the systems then update the views, which are found through the id map.
 * Changes to an enemy show only after the next frame. Events last for one frame, and asset loading
 * is waited for before each of those frames, so results don't depend on how fast files load.
 */
#pragma once
// A headless app with the enemy presentation registered as the game registers it, the real
// configuration and models, and a simulation whose enemies and events the test writes itself.
#include "enemies/components.hpp"
#include "enemies/health_bars.hpp"
#include "enemies/register.hpp"
#include "enemies_render_fixture.hpp"
#include "save/save_data.hpp"
#include "sim_bridge/frame_events.hpp"
#include "state/resources.hpp"
#include "visuals/mod/glow_cache.hpp"
#include "visuals/vfx/mod/register.hpp"

#include "engine/ui/ui_plugin.hpp"

#include <vector>

namespace enemies_test {

using kr_sim::sim::SimEvent;

struct Fixture {
  engine::app::App app;
  std::shared_ptr<const kr_sim::config::GameConfig> config = enemies_render::game_config();
  bool rendering = false;

  // `render`: with the offscreen renderer (check `rendering` before drawing).
  explicit Fixture(bool render = false) {
    using namespace engine;
    app.add_plugins(app::HeadlessPlugins{}, assets::AssetPlugin(std::filesystem::path(OV_SOURCE_DIR) / "assets"));
    if (render) {
      app.add_plugins(render::RenderPlugin(render::RenderPlugin::Surface::Offscreen));
      // Without a usable GPU the plugin leaves the renderer null and `rendering` stays false.
      rendering = app.world().resource<render::RenderBackend>()->renderer != nullptr;
    }
    app.add_plugins(scene::ScenePlugin{}, animation::AnimationPlugin{}, ui::UiPlugin{});
    // Fixes the step whatever the real time, so `frames(30)` is half a second.
    app.insert_resource(time::TimeUpdateStrategy::manual_duration(time::seconds(1.0 / 60)));
    app.insert_resource(kr_sim::sim::Sim::create(config, 0, 1));
    app.insert_resource(kestrune::state::LoadedConfig{config});
    app.insert_resource(kestrune::state::LevelState{});
    app.insert_resource(kestrune::save::GameSettings{});
    app.init_resource<kestrune::sim_bridge::FrameEvents>();
    app.init_resource<kestrune::sim_bridge::SimEntities>();
    app.init_resource<kestrune::visuals::GlowCache>();
    using kestrune::sim_bridge::SimVisualsGroup;
    using kestrune::sim_bridge::SimVisualsSet;
    // Both groups belong to the visuals set and run in this order during Update. The order is set
    // here, before the systems are registered.
    app.configure_sets(app::Update, ecs::set(SimVisualsGroup::first).in_set(SimVisualsSet{}));
    app.configure_sets(app::Update,
                       ecs::set(SimVisualsGroup::second).in_set(SimVisualsSet{}).after(SimVisualsGroup::first));
    kestrune::visuals::vfx::register_vfx(app);
    kestrune::enemies::register_enemies(app);
    // One update runs before the test starts, so startup work is done when the constructor
    // returns.
    app.update();
  }

  engine::ecs::World& world() { return app.world(); }
  kr_sim::sim::Sim& sim() { return *world().resource_mut<kr_sim::sim::Sim>(); }

  // The id must exist in the configuration, as the optional is read unchecked.
  std::size_t type_index(const std::string& id) const { return *config->enemy_index(id); }

  // A living simulation enemy of the type, at (x, z) walking +Z.
  kr_sim::sim::SimEnemy& add_enemy(std::uint32_t id, const std::string& type, float x = 0.0f, float z = 0.0f) {
    kr_sim::sim::SimEnemy e;
    e.id = id;
    e.enemy_type = type_index(type);
    const auto& record = config->enemies[e.enemy_type];
    // A record that doesn't say whether it flies counts as walking.
    e.is_flying = record.is_flying.value_or(false);
    e.position = {x, z};
    e.direction = {0.0f, 1.0f};
    e.health = e.max_health = record.health;
    e.speed = record.speed;
    // The list may move its elements when it grows, so a reference from here or from `enemy` ends
    // with the next enemy added or removed.
    sim().enemies.push_back(e);
    return sim().enemies.back();
  }
  // The lookup gives a const pointer, while the simulation itself is mutable here. The id must be
  // alive, since the result is dereferenced at once.
  kr_sim::sim::SimEnemy& enemy(std::uint32_t id) { return *const_cast<kr_sim::sim::SimEnemy*>(sim().enemy(id)); }
  void remove_enemy(std::uint32_t id) {
    std::erase_if(sim().enemies, [&](const auto& e) { return e.id == id; });
  }

  // One frame with these events, as the bridge would hand them over.
  void frame(std::vector<SimEvent> events = {}) {
    world().resource_mut<kestrune::sim_bridge::FrameEvents>()->events = std::move(events);
    // Lets pending loads finish before the update, so a model asked for in one frame is ready by
    // the next.
    world().find_resource<engine::assets::AssetServer>()->wait_idle();
    app.update();
    world().resource_mut<kestrune::sim_bridge::FrameEvents>()->events.clear();
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  void spawn(std::uint32_t id, const std::string& type, float x = 0.0f, float z = 0.0f) {
    add_enemy(id, type, x, z);
    // Adding the enemy is not enough: the spawn event makes the view, so this takes one frame of
    // the clock.
    frame({kr_sim::sim::event::EnemySpawned{.enemy = id, .enemy_type = type_index(type)}});
  }

  // Gives nothing once the id has left the map. Tests that follow a dying body therefore take the
  // entity before the kill.
  std::optional<engine::ecs::Entity> view(std::uint32_t id) {
    const auto& map = world().resource<kestrune::sim_bridge::SimEntities>()->enemies;
    const auto found = map.find(id);
    if (found == map.end()) return std::nullopt;
    return found->second;
  }
  const engine::transform::Transform& transform(engine::ecs::Entity e) {
    return *world().get<engine::transform::Transform>(e);
  }
  // The bar and fill entities of a view.
  std::vector<engine::ecs::Entity> bars(engine::ecs::Entity view) {
    // Bars are gathered before fills, so with one of each, index 0 is the bar and index 1 the
    // fill. Tests rely on this order.
    std::vector<engine::ecs::Entity> out;
    engine::ecs::QueryState<engine::ecs::Entity, const kestrune::enemies::FloatingHealthBar&> b(world());
    for (auto [e, bar] : b.query(world()))
      if (bar.view == view) out.push_back(e);
    engine::ecs::QueryState<engine::ecs::Entity, const kestrune::enemies::FloatingHealthBarFill&> f(world());
    for (auto [e, fill] : f.query(world()))
      if (fill.view == view) out.push_back(e);
    return out;
  }
  engine::transform::Visibility visibility(engine::ecs::Entity e) {
    return *world().get<engine::transform::Visibility>(e);
  }
};

}  // namespace enemies_test
