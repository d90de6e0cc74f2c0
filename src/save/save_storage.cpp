/*
 * Finds the save folder, loads the save at start-up and replaces it on disk. Loading goes from the
 * file's bytes through a UTF-8 check and parse_save, which reads the text and then lifts older
 * layouts to the current one; if that fails, the file is set aside and the backup is tried.
 * Writing takes a folder lock, flushes a temporary file, turns a current file that parses into the
 * backup, and renames the new one into place. The loader's fallback to the backup also covers a
 * stop between those two renames.
 */
#include "save/save_storage.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <sstream>
#include <system_error>

#include "engine/log.hpp"
#include "files/regular_file.hpp"
#include "kr_sim/json/reader.hpp"
#include "save/save_format.hpp"

namespace kestrune::save {
namespace fs = std::filesystem;
namespace {

auto logger() { return engine::log::get("kestrune::save"); }

// The file as UTF-8 text. Text that is not UTF-8 counts as a failed read.
files::FileRead read_utf8_file(const fs::path& path) {
  files::FileRead read = files::read_regular_file(path);
  // Reported as failed and not as missing, so open_save sets the file aside before going on to the
  // backup.
  if (read.ok() && !kr_sim::json::is_valid_utf8(read.bytes)) {
    read.status = files::FileRead::Status::failed;
    read.error = "stream did not contain valid UTF-8";
    read.bytes.clear();
  }
  return read;
}

std::optional<fs::path> absolute_env_dir(const EnvLookup& env, const char* name) {
  auto value = env(name);
  // An empty variable counts as unset, so save_dirs can fall back to the home folder.
  if (!value || value->empty()) return std::nullopt;
  fs::path p(*value);
  if (!p.is_absolute()) return std::nullopt;  // relative XDG paths are to be ignored
  return p;
}

// Keeps a bad save where no write replaces it: copied to ".corrupt" (earlier copies shift to
// ".corrupt.1" ...), or moved there when it cannot be copied (a rename needs no read access).
// The reason when neither works, or when the thing at the path is no regular file: it then stays
// where it is, untouched.
std::optional<std::string> set_aside(const fs::path& save) {
  std::error_code ec;
  // Follows links, so a link loop ends in an error here and nothing is moved.
  const fs::file_status status = fs::status(save, ec);
  if (ec) return ec.message();
  if (status.type() != fs::file_type::regular) {
    return status.type() == fs::file_type::directory ? "it is a folder" : "it is not a regular file";
  }
  const fs::path newest = sibling_path(save, ".corrupt");
  const files::FileRead current = files::read_regular_file(save);
  if (current.ok()) {
    const files::FileRead kept = files::read_regular_file(newest);
    // Without this test, each start with the same bad file would shift the copies again and push
    // out older, different ones.
    if (kept.ok() && kept.bytes == current.bytes) return std::nullopt;  // found again at a later start
  }
  // Goes from the oldest to the newest, so each name is free before the next copy moves in:
  // .corrupt.2 to .corrupt.3, .corrupt.1 to .corrupt.2, then .corrupt to .corrupt.1. What was in
  // .corrupt.3 is replaced.
  for (int i = kept_corrupt_copies; i >= 1; --i) {
    const fs::path from = i == 1 ? newest : sibling_path(save, ".corrupt." + std::to_string(i - 1));
    const fs::path to = sibling_path(save, ".corrupt." + std::to_string(i));
    // Looks at the link itself, so a dangling link is shifted too. A failed shift does not stop
    // the work; `ec` is set anew by the calls that follow.
    if (fs::exists(fs::symlink_status(from, ec))) fs::rename(from, to, ec);
  }
  std::string copy_error = current.error;
  // A file that could not be read is not copied; it goes straight to the rename, with the read
  // error kept for the log.
  if (current.ok()) {
    fs::copy_file(save, newest, fs::copy_options::overwrite_existing, ec);
    if (!ec) return std::nullopt;
    copy_error = ec.message();
  }
  fs::rename(save, newest, ec);
  if (ec) return ec.message();
  logger()->warn("Could not copy save file {} aside ({}); moved it to {}", save.string(), copy_error,
                 newest.string());
  return std::nullopt;
}

// Compares before adding, as the sum would wrap: the largest value minus 1, plus 2, gives the
// largest value and not 0.
std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max()
                                                           : a + b;
}

// For version 0 the old switches decide the newer options: high_graphics off sets a whole low
// preset over what was read, while nature_shadows_enabled off alone only turns shadow_quality off.
// Other versions keep their options.
void migrate_graphics(GameSettings& s) {
  if (s.graphics_version == 0) {
    if (!s.high_graphics) {
      s.nature_shadows_enabled = false;
      s.contact_shadows = false;
      s.bloom = true;
      s.high_effects = false;
      s.photo_textures = false;
      s.sharpening = Sharpening::off;
      s.anti_aliasing = AntiAliasing::fxaa;
      s.shadow_quality = QualityLevel::off;
      s.ambient_occlusion = QualityLevel::off;
    } else if (!s.nature_shadows_enabled) {
      s.shadow_quality = QualityLevel::off;
    }
  }
  // Once saved, this number keeps later loads from applying the old switches again over the
  // player's choices.
  s.graphics_version = 1;
}

// Level indices of the first campaign layout in the current one.
constexpr std::uint64_t old_level_to_new[] = {0, 1, 3, 5, 7, 10};

// Renames star keys and converts the unlock count from the first layout. A record at the current
// layout or above is left alone, so running it twice changes nothing more.
void migrate_campaign(SaveData& d) {
  if (d.campaign >= current_campaign) return;
  std::map<std::string, std::uint8_t> moved;
  for (const auto& [key, value] : d.stars) {
    const auto level = split_stars_key(key);
    // Drops keys without a level number or past the six old levels; this also keeps the table
    // index in range.
    if (!level || *level > 5) continue;
    // Only the number changes: "2:hard" becomes "3:hard". The colon is there, since
    // split_stars_key found it.
    const std::string new_key =
        std::to_string(old_level_to_new[*level]) + std::string(key.substr(key.find(':')));
    // Different spellings can meet here: "2:hard" and "+2:hard" both become "3:hard".
    auto [it, inserted] = moved.emplace(new_key, value);
    if (!inserted) it->second = std::max(it->second, value);  // two old keys: keep the better rating
  }
  d.stars = std::move(moved);
  // This is a count, not an index, hence the -1 and +1: 3 unlocked levels end at old index 2,
  // which is now 3, so 4 are unlocked. The clamp keeps 0 and large counts inside the table.
  const std::uint64_t k = std::clamp<std::uint64_t>(d.unlocked_levels, 1, 6);
  d.unlocked_levels = old_level_to_new[k - 1] + 1;
  d.campaign = current_campaign;
}

// Makes sure that a level with a star key and the one after it are open: "3:hard" needs a count of
// at least 5, for indices 0 to 4. The count is raised, not lowered.
void open_starred_levels(SaveData& d) {
  std::optional<std::uint64_t> highest;
  for (const auto& entry : d.stars) {
    if (auto level = split_stars_key(entry.first)) highest = std::max(highest.value_or(0), *level);
  }
  if (highest) d.unlocked_levels = std::max(d.unlocked_levels, saturating_add(*highest, 2));
}

std::string os_error() { return std::strerror(errno); }

// Creates, fills and flushes the temporary file. The error text on failure.
std::optional<std::string> write_flushed(const fs::path& path, const std::string& text) {
  // O_TRUNC clears what an interrupted write may have left. The caller holds the folder lock, as
  // every writer uses the same temporary name.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return os_error();
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      // A signal interrupted the call before anything was written, so the same bytes are tried
      // again.
      if (errno == EINTR) continue;
      // Taken before close(), which may change errno.
      const std::string err = os_error();
      ::close(fd);
      return err;
    }
    // write() may take only part of the text; the loop goes on from there.
    done += static_cast<std::size_t>(n);
  }
  // Has to come before the caller's rename, or a power loss could leave the final name on a file
  // whose contents never reached the disk.
  if (::fsync(fd) != 0) {
    const std::string err = os_error();
    ::close(fd);
    return err;
  }
  // Some file systems report a write error only on close, so it counts as a failed write.
  if (::close(fd) != 0) return os_error();
  return std::nullopt;
}

// The save folder, locked while one write runs: two copies of the game take turns instead of
// renaming each other's half-written temporary file into place.
class FolderLock {
 public:
  // Does not wait for the lock: if another process holds it, error() is set and write_save_file
  // gives up this write. The lock lasts as long as the object.
  explicit FolderLock(const fs::path& dir) : fd_(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (fd_ < 0) {
      error_ = os_error();
      return;
    }
    // Folders that cannot be locked at all (some network file systems) are written unlocked.
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
      error_ = "another copy of the game is writing it";
    }
  }
  ~FolderLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
  }
  // A copy would close the same descriptor a second time.
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  const std::optional<std::string>& error() const { return error_; }
  // Makes the renames themselves durable.
  void sync() const {
    if (fd_ >= 0) ::fsync(fd_);
  }

 private:
  int fd_;
  // Empty means the write may go on, which includes a folder that could not be locked.
  std::optional<std::string> error_;
};

}  // namespace

// Takes the lookup as a parameter, so folders can be worked out without the real environment. On
// Linux, without the XDG variables, the config folder for "Kestrune" is .config/Kestrune/config
// below HOME.
std::optional<SaveDirs> save_dirs(std::string_view app, const EnvLookup& env) {
#ifdef _WIN32
  const auto roaming = absolute_env_dir(env, "APPDATA");
  const auto local = absolute_env_dir(env, "LOCALAPPDATA");
#else
  const auto home = absolute_env_dir(env, "HOME");
  auto roaming = absolute_env_dir(env, "XDG_CONFIG_HOME");
  auto local = absolute_env_dir(env, "XDG_DATA_HOME");
  if (!roaming && home) roaming = *home / ".config";
  if (!local && home) local = *home / ".local" / "share";
#endif
  if (!roaming || !local) return std::nullopt;
  const fs::path name{std::string(app)};
  SaveDirs dirs;
  dirs.application = name;
  dirs.cache = *local / name / "cache";
  dirs.config = *roaming / name / "config";
  dirs.local_config = *local / name / "config";
  dirs.data = *roaming / name / "data";
  dirs.local_data = *local / name / "data";
  dirs.preferences = dirs.config;
  return dirs;
}

std::optional<SaveDirs> save_dirs(std::string_view app) {
  return save_dirs(app, [](const char* name) -> std::optional<std::string> {
    const char* v = std::getenv(name);
    if (!v) return std::nullopt;
    // Copied at once, as a later change to the environment may invalidate the pointer.
    return std::string(v);
  });
}

// Staying in the same folder keeps the renames within one directory, where the new name replaces
// the old in one step.
fs::path sibling_path(const fs::path& path, std::string_view suffix) {
  fs::path out = path;
  out.replace_filename(path.filename().string() + std::string(suffix));
  return out;
}

// "12:easy" gives 12 and "+7:hard" gives 7; ":easy", "-1:easy" and a key without a colon give
// none. The part after the colon is not checked.
std::optional<std::uint64_t> split_stars_key(std::string_view key) {
  const auto colon = key.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  std::string_view digits = key.substr(0, colon);
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  std::uint64_t value = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // Digits alone can still be too large for 64 bits; such a key gives none instead of a wrapped
  // number.
  if (ec != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

std::variant<SaveData, std::string> parse_save(std::string_view text) {
  ReadResult read = read_save_document(text);
  if (!read.ok()) return read.error();
  SaveData d = std::move(read.data());
  // Without this the default of 2 would stay and migrate_campaign would skip the oldest files.
  if (!read.had_campaign) d.campaign = 0;
  migrate_graphics(d.settings);
  migrate_campaign(d);
  // Comes after migrate_campaign, because it needs star keys that already use the current level
  // indices.
  open_starred_levels(d);
  return d;
}

fs::path save_path(const SaveDirs& dirs) { return dirs.config / "save.json"; }

SaveLoad open_save(const std::optional<SaveDirs>& dirs) {
  SaveLoad out;
  // Without folders the defaults are returned and `writable` stays true.
  if (!dirs) return out;
  const fs::path path = save_path(*dirs);
  const fs::path backup = sibling_path(path, ".bak");

  const files::FileRead current = read_utf8_file(path);
  bool bad = false;
  if (current.ok()) {
    auto parsed = parse_save(current.bytes);
    if (parsed.index() == 0) {
      out.data = std::get<0>(std::move(parsed));
      return out;
    }
    logger()->warn("Save file {} is damaged ({}); trying the backup", path.string(), std::get<1>(parsed));
    // A missing file does not count as bad, as on a first start: there is nothing to set aside.
    bad = true;
  } else if (current.status != files::FileRead::Status::missing) {
    logger()->warn("Could not read save file {}: {}", path.string(), current.error);
    bad = true;
  }
  // What may be the player's progress is kept before anything writes over it; what cannot be kept
  // aside is never written over.
  if (bad) {
    if (auto reason = set_aside(path)) {
      logger()->warn("This run's progress will not be kept: save file {} cannot be moved aside ({}), so "
                     "nothing is written over it",
                     path.string(), *reason);
      out.writable = false;
    }
  }

  // Also tried when the save is missing, since write_save_file moves it to the backup name just
  // before the new file takes its place.
  const files::FileRead old = read_utf8_file(backup);
  if (!old.ok()) return out;
  auto parsed = parse_save(old.bytes);
  if (parsed.index() != 0) return out;
  logger()->warn("Restored progress from {}", backup.string());
  // Sets the data alone, so `writable` stays false if the bad file could not be set aside.
  out.data = std::get<0>(std::move(parsed));
  return out;
}

SaveData load_save(const std::optional<SaveDirs>& dirs) { return open_save(dirs).data; }

SaveData load_save() { return load_save(save_dirs(app_name)); }

std::optional<std::string> write_save_file(const fs::path& path, const SaveData& data) {
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  if (ec) return ec.message();
  // Needs the folder created above, and is held until the function returns, so it covers the
  // temporary file and both renames.
  const FolderLock lock(path.parent_path());
  if (lock.error()) return lock.error();
  const std::string text = write_save_document(data);
  const fs::path tmp = sibling_path(path, ".tmp");
  if (auto err = write_flushed(tmp, text)) return err;

  // Read again now, because the file may have changed since start-up. A missing file passes; one
  // that cannot be read ends the write.
  const files::FileRead current = files::read_regular_file(path);
  if (current.status == files::FileRead::Status::failed || current.status == files::FileRead::Status::not_regular) {
    return "the current file cannot be read (" + current.error + ") and is not replaced";
  }
  // Only a file that would load becomes the backup, so a damaged one does not push out the last
  // good backup; the rename below replaces it instead.
  if (current.ok() && kr_sim::json::is_valid_utf8(current.bytes) && parse_save(current.bytes).index() == 0) {
    fs::rename(path, sibling_path(path, ".bak"), ec);
    if (ec) return ec.message();
  }
  fs::rename(tmp, path, ec);
  if (ec) return ec.message();
  lock.sync();
  return std::nullopt;
}

}  // namespace kestrune::save
