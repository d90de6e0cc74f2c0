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
#include <unistd.h>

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
#include "kr_sim/sim/sim.hpp"
#include "map/map_grid.hpp"
#include "save/save_storage.hpp"
#include "save/save_systems.hpp"
#include "ui/loading/world_ready.hpp"
#include "ui/settings/setting_steps.hpp"
#include "visuals/cinematics/cinematics.hpp"
#include "visuals/environment/pending.hpp"
#include "ui/actions/ui_action.hpp"
#include "ui/theme/builders.hpp"
#include "offscreen_target.hpp"
#include "ui_game_fixture.hpp"

namespace kestrune::testing {

// Per-user folders that all point into one scratch folder.
inline save::SaveDirs scratch_save_dirs(const std::filesystem::path& folder) {
  return save::SaveDirs{folder, folder, folder, folder, folder, folder, folder};
}

// The centre of the shown, unclipped button that carries `action`, from the last layout.
inline std::optional<glm::vec2> shown_button_centre(engine::ecs::World& world, const ui::UiAction& action) {
  const auto* context = world.resource<engine::ui::UiContext>();
  if (!context) return std::nullopt;
  engine::prelude::QueryState<engine::ecs::Entity, const ui::UiAction&> buttons(world);
  for (auto [entity, carried] : buttons.query(world)) {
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

// Where a world point shows in a window of `size`, through the main camera.
inline std::optional<glm::vec2> screen_point(engine::ecs::World& world, glm::vec2 size, glm::vec3 point) {
  engine::prelude::QueryState<const engine::render::Camera3d&, const engine::prelude::GlobalTransform&,
                              engine::prelude::With<input::MainCamera>>
      cameras(world);
  for (auto [camera3d, global] : cameras.query(world)) {
    engine::render::Camera view;
    view.world = global.matrix;
    view.projection = camera3d.projection;
    return engine::render::world_to_viewport(view, size, point);
  }
  return std::nullopt;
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
  std::optional<glm::vec2> button_centre(const ui::UiAction& action) { return shown_button_centre(world(), action); }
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
  std::optional<glm::vec2> on_screen(glm::vec3 point) { return screen_point(world(), glm::vec2(size_), point); }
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

// --- steps every run takes ---

inline bool world_building(Player& p) {
  const auto* loading = p.world().resource<visuals::environment::LevelLoading>();
  return loading && loading->active;
}

// A level start asks for its world, which is built in the background over many frames.
// The loading screen then lifts a few frames after the world stands.
inline bool wait_for_the_new_world(Player& p) {
  p.wait_until([&] { return world_building(p); }, 30);
  if (!p.wait_until([&] { return !world_building(p); }, 6000)) return false;
  if (!p.wait_until([&] { return p.read<ui::loading::WorldReady>().ready; }, 600)) return false;
  p.frames(40);  // the curtain fades
  return true;
}

inline bool intro_busy(Player& p) {
  const auto* cinematics = p.world().resource<visuals::cinematics::Cinematics>();
  return cinematics && cinematics->intro_busy();
}

// A level's intro flight, if it comes, is ended by a press of Space; that press does nothing else.
inline void skip_the_intro(Player& p) {
  if (!p.wait_until([&] { return p.read<visuals::cinematics::Cinematics>().flight.has_value(); }, 30)) return;
  const bool wave_before = p.read<kr_sim::sim::Sim>().wave_active;
  p.press_key(engine::input::KeyCode::Space);
  EXPECT_FALSE(intro_busy(p));
  EXPECT_EQ(p.read<kr_sim::sim::Sim>().wave_active, wave_before) << "the press that ends the intro called a wave";
}

// A save folder of the test's own, holding a save.json with `save`'s progress at the lowest
// quality preset and half the render scale: the software renderer then draws a frame quickly
// enough for a whole battle.
inline std::filesystem::path scratch_folder(const std::string& name, save::SaveData save = {}) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("ov-" + name + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  ui::settings::apply_quality_preset(save.settings, 0);
  save.settings.render_scale = 0.5f;
  EXPECT_FALSE(save::write_save_file(save::save_path(scratch_save_dirs(folder)), save));
  return folder;
}

// From the main menu to the first frame of level `level`'s battle with its world built.
inline void start_level_from_the_menu(Player& p, std::size_t level) {
  ASSERT_TRUE(p.wait_until([&] { return p.shows(ui::UiAction::OpenLevelSelect{}); }, 600));
  ASSERT_TRUE(p.click(ui::UiAction::OpenLevelSelect{}));
  ASSERT_TRUE(p.wait_until([&] { return p.shows(ui::UiAction::PlayLevel{level}); }, 60));
  ASSERT_TRUE(p.click(ui::UiAction::PlayLevel{level}));
  ASSERT_EQ(p.game_state(), state::GameState::Gameplay);
  ASSERT_TRUE(wait_for_the_new_world(p));
  skip_the_intro(p);
}

// Where a run keeps its pictures: below $OV_RENDER_TEST_PNG when set.
inline std::filesystem::path shots_folder(const std::string& run = "playthrough") {
  if (const char* dir = std::getenv("OV_RENDER_TEST_PNG")) return std::filesystem::path(dir) / run;
  return std::filesystem::current_path() / run;
}

}  // namespace kestrune::testing
