#include "app/startup.hpp"

#include <fmt/format.h>

#include <cstdio>
#include <system_error>

#include "app/asset_root.hpp"
#include "app/assemble.hpp"
#include "app/window_env.hpp"
#include "engine/prelude.hpp"
#include "kr_sim/config/load.hpp"
#include "save/save_storage.hpp"
#include "save/save_systems.hpp"

namespace kestrune::app {

namespace fs = std::filesystem;

int run_game() {
  // One answer for the working folder, the configuration and the asset loader: made absolute
  // before the working folder moves, so a relative root is not resolved twice.
  std::error_code ec;
  fs::path root = resolve_asset_root();
  if (fs::path absolute = fs::absolute(root, ec); !ec) root = std::move(absolute);
  if (!bundle_resources_dir()) fs::current_path(root, ec);  // a failure leaves the folder as it was

  auto loaded = kr_sim::config::load_game_config(asset_path(root, "config.json"));
  if (!loaded) {
    fmt::print(stderr, "Failed to load config.json: {}\n", loaded.error().to_string());
    return 1;
  }
  // The first battle needs a level; without one there is nothing to start.
  if (loaded.value().levels.empty()) {
    fmt::print(stderr, "Failed to load config.json: it has no levels\n");
    return 1;
  }
  save::SaveLoad save = save::open_save(save::save_dirs(save::app_name));
  StartupData data{std::make_shared<const kr_sim::config::GameConfig>(std::move(loaded).value()),
                   std::move(save.data), root};

  AssembleOptions options;
  options.surface = Surface::Window;
  options.window = window_settings_from_env();
  options.modes = state::LaunchModes::from_env();
  options.save_target = save::save_target_from_environment();
  if (!save.writable) options.save_target.path.reset();  // a file that could not be kept aside stays

  engine::app::App app;
  assemble_app(app, std::move(data), options);
  const engine::app::AppExit exit = app.run();
  save::flush_pending_save(app.world());
  return exit.code;
}

}  // namespace kestrune::app
