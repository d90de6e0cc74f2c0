#pragma once
// Finding the folder that holds config.json and the assets folder.
#include <filesystem>
#include <optional>
#include <string>

#include "app/env.hpp"

namespace kestrune::app {

// What the search looks at; the process's own by default, anything in tests.
struct AssetRootProbe {
  Env env = process_env;
  // The working folder; none when it cannot be read.
  std::optional<std::filesystem::path> current_dir;
  // The running executable; none when it cannot be found.
  std::optional<std::filesystem::path> executable;
  // The source tree the game was built from; used when nothing else qualifies, so a build in a
  // folder of its own runs without the variable.
  std::optional<std::filesystem::path> built_in_root;

  static AssetRootProbe of_process();
};

// True when `dir` holds a regular file config.json and a folder assets.
bool asset_root_has_files(const std::filesystem::path& dir);

// The "Resources" folder of an application bundle: the executable sits in a folder "MacOS" whose
// parent has "Resources".
std::optional<std::filesystem::path> bundle_resources_dir(const AssetRootProbe& probe);
std::optional<std::filesystem::path> bundle_resources_dir();

// First match: the bundle's resources, the engine's asset-root variable (unchecked), a working
// folder that qualifies, the executable's folder or one above it that qualifies, the built-in root
// when it qualifies, else the working folder (empty when unreadable).
std::filesystem::path resolve_asset_root(const AssetRootProbe& probe);
std::filesystem::path resolve_asset_root();

// The asset root joined with `relative`, as text (lossy for paths that are not UTF-8).
std::string asset_path(const std::filesystem::path& root, const std::filesystem::path& relative);

}  // namespace kestrune::app
