#pragma once
// save.json on disk: where it lives, loading with backup and migration, and the atomic write.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "save/save_data.hpp"

namespace kestrune::save {

inline constexpr std::string_view app_name = "Kestrune";

// The per-user folders of an application. Only `config` holds anything.
struct SaveDirs {
  std::filesystem::path application;
  std::filesystem::path cache;
  std::filesystem::path config;
  std::filesystem::path local_config;
  std::filesystem::path data;
  std::filesystem::path local_data;
  std::filesystem::path preferences;
};

// Reads an environment variable; none when unset.
using EnvLookup = std::function<std::optional<std::string>(const char*)>;

// The folders below the user's roaming and local application-data folders (on Linux the XDG
// config and data homes), or none when either cannot be found.
std::optional<SaveDirs> save_dirs(std::string_view app, const EnvLookup& env);
std::optional<SaveDirs> save_dirs(std::string_view app);

// "save.json" + ".bak" -> "save.json.bak", in the same folder.
std::filesystem::path sibling_path(const std::filesystem::path& path, std::string_view suffix);

// The level number before the first colon of a stars key: digits after an optional "+".
std::optional<std::uint64_t> split_stars_key(std::string_view key);

// Reads a document and applies the migrations of older layouts; the reader's error otherwise.
std::variant<SaveData, std::string> parse_save(std::string_view text);

// What start-up found: the record, and whether the game may write the save file.
struct SaveLoad {
  SaveData data;
  // False when the file on disk could not be read nor moved aside: writing would replace it.
  bool writable = true;
};

// The save at start-up: the file, else its backup, else the defaults. Never fails. A damaged or
// unreadable file is copied aside as ".corrupt" (earlier copies kept as ".corrupt.1" ...), or moved
// there when it cannot be copied; a folder, FIFO or link loop at the path is left where it is.
SaveLoad open_save(const std::optional<SaveDirs>& dirs);
SaveData load_save();
SaveData load_save(const std::optional<SaveDirs>& dirs);

// How many earlier ".corrupt" copies are kept besides the newest.
inline constexpr int kept_corrupt_copies = 3;

// The save file in a set of folders.
std::filesystem::path save_path(const SaveDirs& dirs);

// Writes the document through ".tmp" (flushed to disk), keeps the previous good file as ".bak",
// then renames into place. The error text on failure; the file on disk is then left intact. A
// current file that cannot be read is never replaced; the folder is locked while writing, so two
// running copies take turns.
std::optional<std::string> write_save_file(const std::filesystem::path& path, const SaveData& data);

}  // namespace kestrune::save
