#pragma once
// The whole game assembled headless in a level, and a list of systems run by hand, for the
// benchmarks that time one part of a frame.
#include <cstdlib>
#include <memory>
#include <vector>

#include "app/assemble.hpp"
#include "engine/input/input.hpp"
#include "engine/prelude.hpp"
#include "engine/window/window_plugin.hpp"
#include "shipped_game.hpp"
#include "state/game_state.hpp"

namespace bench {

using namespace engine::prelude;

// Level `level` of the shipped configuration in Gameplay, in a 1280 x 720 window; a width above 0
// replaces the level's map by an open one of that size with a straight road.
inline std::unique_ptr<App> level_on_a_map(std::size_t width, std::size_t depth, std::size_t level = 0) {
  auto config = std::make_shared<kr_sim::config::GameConfig>(load_shipped_config());
  if (width > 0) {
    auto& map = config->levels[level].map;
    map.grid_width = width;
    map.grid_depth = depth;
    map.waypoints = {{0, depth / 2}, {width - 1, depth / 2}};
    map.extra_paths.clear();
  }
  kestrune::save::SaveData save;
  save.unlocked_levels = config->levels.size();
  auto app = std::make_unique<App>();
  kestrune::app::AssembleOptions options;
  options.surface = kestrune::app::Surface::Headless;
  options.save_target = kestrune::save::SaveTarget{std::nullopt, false};
  kestrune::app::assemble_app(*app, kestrune::app::StartupData{config, save, OV_SOURCE_DIR}, options);
  app->insert_resource(TimeUpdateStrategy::manual_duration(seconds(1.0 / 60)));
  app->world().insert_resource(engine::input::InputState{});
  engine::window::PrimaryWindow window;
  window.physical_size = {1280, 720};
  app->world().insert_resource(window);
  app->update();
  app->world().resource_mut<kestrune::state::LevelState>()->level = level;
  app->world().insert_resource(kr_sim::sim::Sim::create(
      std::make_shared<const kr_sim::config::GameConfig>(*config), level, 1));
  app->world().resource_mut<NextState<kestrune::state::GameState>>()->set(kestrune::state::GameState::Gameplay);
  app->update();
  return app;
}

struct Systems {
  std::vector<std::unique_ptr<engine::ecs::System>> list;
  template <class F>
  void add(World& world, F f) {
    list.push_back(engine::ecs::make_system(f));
    list.back()->initialize(world);
  }
  void run(World& world) {
    for (auto& s : list) {
      s->run(world);
      s->apply_deferred(world);
    }
  }
};

}  // namespace bench
