/*
 * Picks the data folder by trying an ordered list of candidates and returning the first that
 * qualifies. The process's folders are read into a probe, and the search then works from that
 * probe and the file system, so a hand-filled probe drives the same code as a real run. The
 * overloads without a probe take a fresh one on each call.
 */
#include "app/asset_root.hpp"

#include <system_error>

#include "engine/assets/asset_root.hpp"

namespace kestrune::app {

namespace fs = std::filesystem;

AssetRootProbe AssetRootProbe::of_process() {
  AssetRootProbe probe;
  std::error_code ec;
  // One error code serves both calls, because a call that succeeds clears it.
  fs::path cwd = fs::current_path(ec);
  if (!ec) probe.current_dir = std::move(cwd);
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) probe.executable = std::move(exe);
#ifdef OV_DEFAULT_ASSET_ROOT
  probe.built_in_root = fs::path(OV_DEFAULT_ASSET_ROOT);
#endif
  return probe;
}

bool asset_root_has_files(const fs::path& dir) {
  std::error_code ec;
  // With an error code passed in, an unreadable path gives false instead of an exception.
  return fs::is_regular_file(dir / "config.json", ec) && fs::is_directory(dir / "assets", ec);
}

std::optional<fs::path> bundle_resources_dir(const AssetRootProbe& probe) {
  if (!probe.executable) return std::nullopt;
  const fs::path folder = probe.executable->parent_path();
  if (folder.filename() != "MacOS") return std::nullopt;
  const fs::path resources = folder.parent_path() / "Resources";
  std::error_code ec;
  if (!fs::is_directory(resources, ec)) return std::nullopt;
  return resources;
}

std::optional<fs::path> bundle_resources_dir() { return bundle_resources_dir(AssetRootProbe::of_process()); }

fs::path resolve_asset_root(const AssetRootProbe& probe) {
  if (auto bundle = bundle_resources_dir(probe)) return *bundle;
  if (auto root = probe.env(engine::assets::asset_root_variable)) return fs::path(*root);
  const fs::path cwd = probe.current_dir.value_or(fs::path{});
  if (asset_root_has_files(cwd)) return cwd;
  if (probe.executable) {
    fs::path dir = probe.executable->parent_path();
    // From /opt/game/bin this tries /opt/game/bin, /opt/game, /opt and then /, which has no
    // relative part and ends the loop; an empty path ends it too.
    for (;;) {
      if (asset_root_has_files(dir)) return dir;
      if (!dir.has_relative_path()) break;  // the root itself was checked
      dir = dir.parent_path();
    }
  }
  if (probe.built_in_root && asset_root_has_files(*probe.built_in_root)) return *probe.built_in_root;
  return cwd;
}

fs::path resolve_asset_root() { return resolve_asset_root(AssetRootProbe::of_process()); }

std::string asset_path(const fs::path& root, const fs::path& relative) { return (root / relative).string(); }

}  // namespace kestrune::app
