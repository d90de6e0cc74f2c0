/*
 * Parses asset paths and maps them to files below the asset folder. parse_asset_path() works on
 * the text alone, while resolve_below() asks the file system and so also catches links that lead
 * out.
 */
#include "engine/assets/path.hpp"

#include <algorithm>
#include <cctype>
#include <vector>

namespace engine::assets {

// Gives the lower-case text after the last dot of the file name: "a/Ship.PNG" gives "png", while
// "dir.v2/ship" gives nothing because its dot comes before the slash.
std::string AssetPath::extension() const {
  const auto slash = path.find_last_of('/');
  const auto dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string ext = path.substr(dot + 1);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext;
}

// Splits off the label at the first '#' and rebuilds the path with single forward slashes:
// "models//./ship.gltf#Mesh0" gives path "models/ship.gltf" and label "Mesh0". Any ".." part is
// refused, even one that would stay inside the folder.
std::optional<AssetPath> parse_asset_path(std::string_view text, std::string* reason) {
  auto refuse = [&](const char* why) -> std::optional<AssetPath> {
    if (reason) *reason = why;
    return std::nullopt;
  };
  AssetPath out;
  const auto hash = text.find('#');
  std::string_view file = text.substr(0, hash);
  if (hash != std::string_view::npos) out.label = std::string(text.substr(hash + 1));
  if (file.empty()) return refuse("empty path");
  if (file.front() == '/' || file.front() == '\\') return refuse("absolute path");
  if (file.size() >= 2 && file[1] == ':') return refuse("absolute path");
  if (file.find('\0') != std::string_view::npos) return refuse("path holds a NUL byte");

  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (start <= file.size()) {
    auto end = file.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = file.size();
    const auto part = file.substr(start, end - start);
    if (part == "..") return refuse("path leaves the asset folder");
    if (!part.empty() && part != ".") parts.push_back(part);
    start = end + 1;
  }
  if (parts.empty()) return refuse("path names no file");
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) out.path += '/';
    out.path += parts[i];
  }
  return out;
}

std::optional<std::filesystem::path> resolve_below(const std::filesystem::path& folder, const AssetPath& path,
                                                   std::string* reason) {
  std::error_code ec;
  const auto base = std::filesystem::weakly_canonical(folder, ec);
  if (ec) {
    if (reason) *reason = "asset folder not found";
    return std::nullopt;
  }
  // Links are followed for the part of the path that exists. A missing file is not an error here;
  // it shows up when the file is opened.
  const auto full = std::filesystem::weakly_canonical(base / path.path, ec);
  if (ec) {
    if (reason) *reason = ec.message();
    return std::nullopt;
  }
  // A link inside the folder may still point out of it.
  const auto [b, f] = std::mismatch(base.begin(), base.end(), full.begin(), full.end());
  // The comparison goes by whole path components, so "/data/assets2/x" does not count as below
  // "/data/assets".
  if (b != base.end()) {
    if (reason) *reason = "path leaves the asset folder";
    return std::nullopt;
  }
  return full;
}

}  // namespace engine::assets
