#pragma once
// The whole game assembled offscreen at a window size, with a way to draw a frame of what the
// window would show and keep it as a PNG (in $OV_RENDER_TEST_PNG when set).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/assemble.hpp"
#include "engine/assets/server.hpp"
#include "engine/hierarchy/hierarchy.hpp"
#include "engine/input/input.hpp"
#include "engine/prelude.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/render/renderer.hpp"
#include "engine/window/window_plugin.hpp"
#include "offscreen_target.hpp"
#include "ui_game_fixture.hpp"

namespace kestrune::testing {

class GamePicture {
 public:
  // Pictures of the screens and the HUD are of what lies under the loading screen: unless
  // `loading_screen` is set, the card and the world curtain are taken away after the first frame.
  explicit GamePicture(glm::uvec2 size, save::SaveData save = {}, bool loading_screen = false)
      : size_(size), loading_screen_(loading_screen) {
    app::AssembleOptions options;
    options.surface = app::Surface::Offscreen;
    options.save_target = save::SaveTarget{std::nullopt, false};
    app::assemble_app(game, app::StartupData{shipped_config(), std::move(save), OV_SOURCE_DIR}, options);
    game.insert_resource(engine::prelude::TimeUpdateStrategy::manual_duration(engine::prelude::seconds(1.0 / 60)));
    engine::window::PrimaryWindow window;
    window.physical_size = size;
    window.scale_factor = 1.0f;
    game.insert_resource(window);
    input = &world().insert_resource(engine::input::InputState{});
  }

  bool has_gpu() {
    const auto* backend = world().resource<engine::render::RenderBackend>();
    return backend && backend->renderer;
  }
  engine::ecs::World& world() { return game.world(); }

  void frame() {
    game.update();
    input->begin_frame();
  }

  // Frames until the first world stands and the loading screen has gone, with the window
  // minimised meanwhile so that nothing is drawn.
  void settle_world() {
    auto& window = *world().resource_mut<engine::window::PrimaryWindow>();
    const glm::uvec2 size = window.physical_size;
    window.physical_size = {0, 0};
    testing::settle_world(world(), [this] { frame(); });
    world().resource_mut<engine::window::PrimaryWindow>()->physical_size = size;
  }

  // Runs `frames` frames with every asset loaded, then reads what the window shows.
  std::vector<std::uint8_t> draw(int frames = 3) {
    if (!target_) {
      frame();
      if (!loading_screen_) remove_loading_screen();
    }
    aim_cameras(world(), target_, size_);
    for (int i = 0; i < frames; ++i) {
      world().resource<engine::assets::AssetServer>()->wait_idle();
      frame();
    }
    return read_target(world(), target_);
  }

  // Writes the pixels as NAME.png where the test run keeps its pictures.
  void keep(const std::string& name, const std::vector<std::uint8_t>& pixels) const {
    if (const char* dir = std::getenv("OV_RENDER_TEST_PNG"))
      engine::render::write_png((std::filesystem::path(dir) / (name + ".png")).string(), size_.x, size_.y, pixels);
  }

  glm::ivec3 at(const std::vector<std::uint8_t>& pixels, std::uint32_t x, std::uint32_t y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * size_.x + x) * 4;
    return {pixels[i], pixels[i + 1], pixels[i + 2]};
  }

  engine::app::App game;
  engine::input::InputState* input = nullptr;

 private:
  void remove_loading_screen() {
    std::vector<engine::ecs::Entity> covers;
    engine::prelude::QueryState<engine::ecs::Entity, engine::prelude::With<ui::loading::LoadingRoot>> roots(world());
    for (engine::ecs::Entity e : roots.query(world())) covers.push_back(e);
    engine::prelude::QueryState<engine::ecs::Entity, engine::prelude::With<ui::loading::WorldCurtain>> curtains(world());
    for (engine::ecs::Entity e : curtains.query(world())) covers.push_back(e);
    for (engine::ecs::Entity e : covers) engine::hierarchy::despawn_recursive(world(), e);
  }

  glm::uvec2 size_;
  bool loading_screen_ = false;
  engine::render::Handle<engine::render::Image> target_;
};

}  // namespace kestrune::testing
