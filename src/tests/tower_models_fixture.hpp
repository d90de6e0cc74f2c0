#pragma once
// A headless app with the game's part library and the tower model systems, for tests that
// build tower views and look at what their models are made of.
#include "enemies/visual_assets.hpp"
#include "state/resources.hpp"
#include "towers/tower.hpp"
#include "visuals/mod/glow_cache.hpp"
#include "visuals/tower_models/build_tower_parts.hpp"
#include "visuals/tower_models/tower_model.hpp"
#include "visuals/tower_models/visual_level.hpp"
#include "visuals/vfx/mod/vfx.hpp"

#include "engine/assets/plugin.hpp"
#include "engine/log.hpp"
#include "engine/prelude.hpp"
#include "engine/render/components.hpp"
#include "engine/render/render_plugin.hpp"
#include "kr_sim/config/load.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tower_models_test {

using namespace engine::prelude;
using namespace kestrune;

// The game's configuration, loaded once.
inline std::shared_ptr<const kr_sim::config::GameConfig> game_config() {
  static const auto config = [] {
    auto loaded = kr_sim::config::load_game_config(std::filesystem::path(OV_SOURCE_DIR) / "config.json");
    EXPECT_TRUE(loaded.ok());
    return std::make_shared<const kr_sim::config::GameConfig>(loaded ? std::move(loaded).value()
                                                                      : kr_sim::config::GameConfig{});
  }();
  return config;
}

class ModelApp {
 public:
  // `render`: with the offscreen renderer, so a camera in the world draws every frame.
  explicit ModelApp(bool render = false, double frame_seconds = 1.0 / 60.0) {
    engine::log::get("kestrune::visuals::textures")->set_level(spdlog::level::err);
    app.add_plugins(HeadlessPlugins{});
    app.add_plugins(engine::assets::AssetPlugin{std::filesystem::path(OV_SOURCE_DIR) / "assets"});
    if (render) {
      app.add_plugins(engine::render::RenderPlugin(engine::render::RenderPlugin::Surface::Offscreen));
    } else {
      engine::render::init_render_assets(app);
    }
    app.insert_resource(TimeUpdateStrategy::manual_duration(seconds(frame_seconds)));
    app.insert_resource(state::LoadedConfig{game_config()});
    app.init_resource<visuals::GlowCache>();
    app.init_resource<visuals::vfx::Vfx>();
    app.add_systems(Startup, system(visuals::tower_models::build_tower_parts, "build_tower_parts"));
    app.add_systems(Startup, system(enemies::setup_visual_assets, "setup_visual_assets"));
    app.add_systems(Update, system(visuals::tower_models::rebuild_tower_models, "rebuild_tower_models"));
    app.update();
  }

  // A tower view at `at` as spawn_tower_view leaves it, for kind `kind`.
  Entity view(const std::string& kind, std::uint32_t level, std::optional<std::size_t> branch = std::nullopt,
              glm::vec3 at = {0.0f, 0.5f, 0.0f}) {
    towers::Tower tower;
    tower.id = kind;
    tower.level = level;
    tower.branch = branch;
    return app.world().spawn(Transform::from_translation(at), Visibility::inherited,
                             visuals::tower_models::TowerVisualLevel{0}, std::move(tower));
  }
  void set_level(Entity view, std::uint32_t level) { app.world().get_mut<towers::Tower>(view)->level = level; }

  // Every entity below `root`, depth first.
  std::vector<Entity> below(Entity root) {
    std::vector<Entity> out;
    std::function<void(Entity)> walk = [&](Entity e) {
      if (const Children* children = app.world().get<Children>(e)) {
        for (Entity c : children->entities) {
          out.push_back(c);
          walk(c);
        }
      }
    };
    walk(root);
    return out;
  }
  // The turret tops of `view`.
  std::vector<Entity> turrets(Entity view) {
    std::vector<Entity> out;
    QueryState<Entity, const towers::TurretTop&> q(app.world());
    q.query(app.world()).for_each([&](Entity e, const towers::TurretTop& top) {
      if (top.tower == view) out.push_back(e);
    });
    return out;
  }
  // How many entities below `root` wear the part `name`.
  std::size_t count_parts(Entity root, std::string_view name) {
    const auto mesh = visuals::tower_models::part_mesh(parts(), name);
    std::size_t n = 0;
    for (Entity e : below(root)) {
      if (const auto* m = app.world().get<engine::render::Mesh3d>(e); m && m->mesh == mesh) ++n;
    }
    return n;
  }
  const visuals::tower_models::TowerParts& parts() { return *app.world().resource<visuals::tower_models::TowerParts>(); }
  template <class T>
  const T* get(Entity e) {
    return app.world().get<T>(e);
  }

  App app;
};

}  // namespace tower_models_test
