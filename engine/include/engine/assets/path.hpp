#pragma once
// Asset paths: "models/x.glb#Scene0" is the file "models/x.glb" below the asset folder and the
// sub-asset labelled "Scene0" in it.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine::assets {

struct AssetPath {
  std::string path;   // relative, '/'-separated, normalised
  std::string label;  // empty for the file's own asset

  std::string to_string() const { return label.empty() ? path : path + "#" + label; }
  std::string extension() const;  // lower case, without the dot
  friend bool operator==(const AssetPath&, const AssetPath&) = default;
};

// Splits and normalises a path. None for a path that would leave the asset folder (absolute,
// a drive or root name, a ".." component) or names no file; `reason` says why.
std::optional<AssetPath> parse_asset_path(std::string_view text, std::string* reason = nullptr);

// The file of a path below a folder, or none when it leaves the folder, also through links.
std::optional<std::filesystem::path> resolve_below(const std::filesystem::path& folder, const AssetPath& path,
                                                   std::string* reason = nullptr);

}  // namespace engine::assets
