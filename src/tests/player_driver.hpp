#pragma once
// The whole game assembled offscreen on a save folder of its own, played the way a person plays
// it: the pointer moved onto the buttons the laid-out interface shows, mouse presses and keys.
// Nothing here calls the game's own functions; the world is only read, to find where to click.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/assemble.hpp"
#include "engine/assets/server.hpp"
#include "engine/input/input.hpp"
#include "engine/prelude.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/render/renderer.hpp"
#include "engine/ui/ui_plugin.hpp"
#include "engine/window/window_plugin.hpp"
#include "input/main_camera.hpp"
#include "input/picking.hpp"
#include "map/map_grid.hpp"
#include "save/save_storage.hpp"
#include "save/save_systems.hpp"
#include "ui/actions/ui_action.hpp"
#include "ui/theme/builders.hpp"
#include "offscreen_target.hpp"
#include "ui_game_fixture.hpp"

namespace kestrune::testing {

// Per-user folders that all point into one scratch folder.
inline save::SaveDirs scratch_save_dirs(const std::filesystem::path& folder) {
  return save::SaveDirs{folder, folder, folder, folder, folder, folder, folder};
}

class Player {
 public:
  // Starts the game on the save found in `folder`, as a launch does.
  Player(const std::filesystem::path& folder, glm::uvec2 size) : size_(size) {
    const auto dirs = scratch_save_dirs(folder);
    save::SaveLoad loaded = save::open_save(dirs);
    app::AssembleOptions options;
    options.surface = app::Surface::Offscreen;
    options.save_target = save::SaveTarget{save::save_path(dirs), false};
    app::assemble_app(game, app::StartupData{shipped_config(), std::move(loaded.data), OV_SOURCE_DIR}, options);
    set_frame_step(1.0 / 60);
    engine::window::PrimaryWindow window;
    window.physical_size = size;
    window.scale_factor = 1.0f;
    game.insert_resource(window);
    input = &world().insert_resource(engine::input::InputState{});
  }

  engine::ecs::World& world() { return game.world(); }
  template <class T>
  const T& read() {
    const T* value = world().resource<T>();
    EXPECT_TRUE(value);
    return *value;
  }
  state::GameState game_state() { return read<engine::prelude::State<state::GameState>>().get(); }
  bool has_gpu() {
    const auto* backend = world().resource<engine::render::RenderBackend>();
    return backend && backend->renderer;
  }

  // Real and virtual time advance by this much each frame, whatever the frame costs.
  void set_frame_step(double seconds) {
    game.insert_resource(engine::prelude::TimeUpdateStrategy::manual_duration(engine::prelude::seconds(seconds)));
  }

  void frame() {
    aim_cameras(world(), target_, size_);
    game.update();
    input->begin_frame();
    ++frames_;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  // Runs frames until `done` holds; false when `limit` frames pass first.
  bool wait_until(const std::function<bool()>& done, int limit) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      frame();
    }
    return done();
  }
  int frames_run() const { return frames_; }

  // --- the pointer and the keys ---
  void move_to(glm::vec2 point) {
    if (input->cursor_position) input->mouse_motion = point - *input->cursor_position;
    input->cursor_position = point;
    frame();
  }
  void click_at(glm::vec2 point, engine::input::MouseButton button = engine::input::MouseButton::Left) {
    move_to(point);
    input->mouse_buttons.press(button);
    frame();
    input->mouse_buttons.release(button);
    frame();
  }
  void press_key(engine::input::KeyCode key) {
    input->keys.press(key);
    frame();
    input->keys.release(key);
    frame();
  }

  // The centre of the shown button that carries `action`, from the last layout.
  std::optional<glm::vec2> button_centre(const ui::UiAction& action) {
    const auto* context = world().resource<engine::ui::UiContext>();
    if (!context) return std::nullopt;
    engine::prelude::QueryState<engine::ecs::Entity, const ui::UiAction&> buttons(world());
    for (auto [entity, carried] : buttons.query(world())) {
      if (!(carried == action)) continue;
      const auto id = context->node(entity);
      if (id == engine::ui::UiTree::none) continue;
      const auto& computed = context->tree().computed(id);
      if (!computed.visible || computed.max.x <= computed.min.x || computed.max.y <= computed.min.y) continue;
      const glm::vec2 lo = glm::max(computed.min, glm::vec2(computed.clip.x, computed.clip.y));
      const glm::vec2 hi = glm::min(computed.max, glm::vec2(computed.clip.z, computed.clip.w));
      if (hi.x <= lo.x || hi.y <= lo.y) continue;
      return (lo + hi) * 0.5f;
    }
    return std::nullopt;
  }
  bool shows(const ui::UiAction& action) { return button_centre(action).has_value(); }
  // Shown and not greyed out.
  bool enabled(const ui::UiAction& action) {
    engine::prelude::QueryState<const ui::UiAction&, engine::prelude::Without<ui::theme::Disabled>> buttons(world());
    bool any = false;
    for (const ui::UiAction& carried : buttons.query(world())) any = any || carried == action;
    return any && shows(action);
  }
  // Clicks the button of `action`; fails the test when no such button is shown.
  bool click(const ui::UiAction& action) {
    const auto centre = button_centre(action);
    EXPECT_TRUE(centre) << "no button shown for action " << action.value.index();
    if (!centre) return false;
    click_at(*centre);
    return true;
  }

  // Where a world point shows in the window, through the main camera.
  std::optional<glm::vec2> on_screen(glm::vec3 point) {
    engine::prelude::QueryState<const engine::render::Camera3d&, const engine::prelude::GlobalTransform&,
                                engine::prelude::With<input::MainCamera>>
        cameras(world());
    for (auto [camera3d, global] : cameras.query(world())) {
      engine::render::Camera view;
      view.world = global.matrix;
      view.projection = camera3d.projection;
      return engine::render::world_to_viewport(view, glm::vec2(size_), point);
    }
    return std::nullopt;
  }
  std::optional<glm::vec2> cell_on_screen(input::GridCell cell) {
    const auto* map = world().resource<map::MapGrid>();
    if (!map) return std::nullopt;
    return on_screen(input::cell_centre(*map, cell));
  }

  // --- pictures ---
  // Draws what the window shows now and keeps it as NAME.png in the shots folder.
  void shot(const std::string& name) {
    if (!has_gpu() || shots_.empty()) return;
    world().resource<engine::assets::AssetServer>()->wait_idle();
    frame();
    const auto pixels = read_target(world(), target_);
    engine::render::write_png((shots_ / (name + ".png")).string(), size_.x, size_.y, pixels);
  }
  void keep_shots_in(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    shots_ = folder;
  }

  engine::app::App game;
  engine::input::InputState* input = nullptr;

 private:
  glm::uvec2 size_;
  int frames_ = 0;
  std::filesystem::path shots_;
  engine::render::Handle<engine::render::Image> target_;
};

}  // namespace kestrune::testing
