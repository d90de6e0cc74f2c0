#pragma once
// The whole game assembled headless on the shipped configuration, with helpers to run one
// dispatcher call, change state and stand a tower on the map.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>
#include <string>
#include <vector>

#include "app/assemble.hpp"
#include "engine/input/input.hpp"
#include "engine/prelude.hpp"
#include "engine/ui/text.hpp"
#include "engine/window/window_plugin.hpp"
#include "kr_sim/config/load.hpp"
#include "towers/tower.hpp"
#include "ui/actions/dispatch.hpp"
#include "ui/loading/loading_screen.hpp"

namespace kestrune::testing {

inline std::shared_ptr<const kr_sim::config::GameConfig> shipped_config() {
  static const auto config = [] {
    auto loaded = kr_sim::config::load_game_config(OV_SOURCE_DIR "/config.json");
    EXPECT_TRUE(loaded.ok());
    return std::make_shared<const kr_sim::config::GameConfig>(std::move(loaded).value());
  }();
  return config;
}

// A save in which the first `count` levels are open.
inline save::SaveData levels_open(std::uint64_t count) {
  save::SaveData save;
  save.unlocked_levels = count;
  return save;
}

// The level's world is ready and the loading screen, which covers it and takes the pointer, has gone.
inline bool world_settled(engine::ecs::World& world) {
  const auto* ready = world.resource<ui::loading::WorldReady>();
  if (!ready || !ready->ready) return false;
  engine::prelude::QueryState<const engine::ui::Node&, engine::prelude::With<ui::loading::LoadingRoot>> roots(world);
  for (const auto& node : roots.query(world))
    if (node.display != engine::ui::Display::None) return false;
  return true;
}

// Runs `frame` until the world is settled. The world is built on other threads, so this waits on
// the wall clock, at most four minutes (a busy machine).
template <class Frame>
void settle_world(engine::ecs::World& world, Frame frame) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(4);
  while (!world_settled(world) && std::chrono::steady_clock::now() < deadline) {
    frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_TRUE(world_settled(world)) << "the world was not ready in time";
}

class GameFixture : public ::testing::Test {
 protected:
  // A window given here stands before start-up, so what start-up sizes from it (the scene view) exists.
  explicit GameFixture(save::SaveData save = {}, app::Surface surface = app::Surface::Headless,
                       std::optional<engine::window::PrimaryWindow> window = std::nullopt) {
    app::AssembleOptions options;
    options.surface = surface;
    options.save_target = save::SaveTarget{std::nullopt, false};
    app::assemble_app(game, app::StartupData{shipped_config(), std::move(save), OV_SOURCE_DIR}, options);
    game.insert_resource(engine::prelude::TimeUpdateStrategy::manual_duration(engine::prelude::seconds(1.0 / 60)));
    if (window) game.insert_resource(*window);
    input = &world().insert_resource(engine::input::InputState{});
    game.update();
  }
  engine::ecs::World& world() { return game.world(); }
  template <class T>
  T& res() {
    return *world().resource_mut<T>();
  }
  kr_sim::sim::Sim& sim() { return res<kr_sim::sim::Sim>(); }
  state::GameState game_state() { return world().resource<engine::prelude::State<state::GameState>>()->get(); }

  void frame() {
    game.update();
    input->begin_frame();
  }
  void settle_world() {
    testing::settle_world(world(), [this] { frame(); });
  }
  void enter(state::GameState s) {
    res<engine::prelude::NextState<state::GameState>>().set(s);
    frame();
  }
  void apply(const ui::UiAction& action) {
    engine::ecs::run_system_once(world(), [action](ui::ActionContext c, ui::UiResources u) { ui::apply_ui_action(action, c, u); });
  }
  // The first buildable cell of the running level.
  kr_sim::grid::Cell free_cell(std::size_t skip = 0) {
    const auto& grid = sim().grid;
    for (std::size_t x = 0; x < grid.width; ++x)
      for (std::size_t z = 0; z < grid.depth; ++z)
        if (grid.can_build({x, z}) && skip-- == 0) return {x, z};
    ADD_FAILURE() << "no free cell";
    return {};
  }
  // Places a tower in the simulation and records a stand-in view for it; returns the view.
  engine::ecs::Entity stand_tower(std::size_t type, kr_sim::grid::Cell cell, std::uint32_t* id_out = nullptr) {
    sim().gold = 100000;
    const auto placed = sim().apply(kr_sim::sim::command::PlaceTower{type, cell});
    EXPECT_TRUE(placed.id());
    towers::Tower tower;
    tower.sim_id = *placed.id();
    tower.id = sim().config->towers[type].id;
    const engine::ecs::Entity view = world().spawn(engine::prelude::Transform{}, tower);
    res<sim_bridge::SimEntities>().towers[*placed.id()] = view;
    if (id_out) *id_out = *placed.id();
    return view;
  }

  // The one entity with the marker (a null entity when there is none).
  template <class Marker>
  engine::ecs::Entity only() {
    engine::prelude::QueryState<engine::ecs::Entity, engine::prelude::With<Marker>> q(world());
    engine::ecs::Entity found{};
    for (engine::ecs::Entity e : q.query(world())) found = e;
    return found;
  }
  // Every text of the subtree, depth first.
  std::vector<std::string> texts_under(engine::ecs::Entity e) {
    std::vector<std::string> out;
    collect_texts(e, out);
    return out;
  }
  bool shows_text(engine::ecs::Entity e, const std::string& text) {
    const auto texts = texts_under(e);
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  }

  engine::app::App game;
  engine::input::InputState* input = nullptr;

 private:
  void collect_texts(engine::ecs::Entity e, std::vector<std::string>& out) {
    if (const auto* text = world().get<engine::ui::Text>(e)) out.push_back(text->value);
    if (const auto* children = world().get<engine::prelude::Children>(e))
      for (engine::ecs::Entity child : children->entities) collect_texts(child, out);
  }
};

}  // namespace kestrune::testing
