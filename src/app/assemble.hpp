#pragma once
// The game's application, assembled from a loaded configuration and save: the engine's services,
// the game's plugins, the top-level state, the shared resources and the systems.
#include <filesystem>
#include <memory>

#include "engine/app/app.hpp"
#include "engine/window/window.hpp"
#include "kr_sim/config/game_config.hpp"
#include "kr_sim/sim/sim.hpp"
#include "save/save_data.hpp"
#include "save/save_systems.hpp"
#include "state/launch_modes.hpp"
#include "state/resources.hpp"

namespace kestrune::app {

// What start-up hands to the assembly.
struct StartupData {
  std::shared_ptr<const kr_sim::config::GameConfig> config;
  save::SaveData save;
  std::filesystem::path asset_root;
};

enum class Surface : std::uint8_t {
  Window,     // the game: a window with the renderer on it
  Offscreen,  // the renderer without a window (pictures in tests)
  Headless,   // no window and no GPU (game logic in tests)
};

struct AssembleOptions {
  Surface surface = Surface::Window;
  engine::window::WindowSettings window;
  state::LaunchModes modes;
  save::SaveTarget save_target;
};

// The first run of a session: level 0 at the saved difficulty with the saved codex ranks.
struct FirstRun {
  kr_sim::sim::Sim sim;
  state::LevelState level;
  state::HudStats hud;
};
FirstRun first_run(const std::shared_ptr<const kr_sim::config::GameConfig>& config,
                   const save::SaveData& save);

// Builds everything into `app`; the frame loop then starts in MainMenu.
void assemble_app(engine::app::App& app, StartupData data, const AssembleOptions& options);

}  // namespace kestrune::app
