#include "save/save_storage.hpp"

#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>

#include "engine/log.hpp"
#include "save/save_format.hpp"

namespace kestrune::save {
namespace {
namespace fs = std::filesystem;

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

SaveData parsed(std::string_view text) {
  auto r = parse_save(text);
  EXPECT_EQ(r.index(), 0u) << (r.index() == 1 ? std::get<1>(r) : "");
  return r.index() == 0 ? std::get<0>(r) : SaveData{};
}

// A save folder of its own and the warnings of "kestrune::save" while it lives.
class SaveFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("ov_save_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    dirs_ = save_dirs(app_name, [this](const char* name) -> std::optional<std::string> {
      if (std::string_view(name) == "HOME") return (root_ / "home").string();
      return std::nullopt;
    });
    ASSERT_TRUE(dirs_);
    path_ = save_path(*dirs_);
    sink_ = std::make_shared<spdlog::sinks::ostream_sink_mt>(log_);
    engine::log::get("kestrune::save")->sinks().push_back(sink_);
  }
  void TearDown() override {
    auto& sinks = engine::log::get("kestrune::save")->sinks();
    sinks.erase(std::remove(sinks.begin(), sinks.end(), sink_), sinks.end());
    fs::remove_all(root_);
  }
  std::string log() const { return log_.str(); }

  fs::path root_;
  std::optional<SaveDirs> dirs_;
  fs::path path_;
  std::ostringstream log_;
  std::shared_ptr<spdlog::sinks::ostream_sink_mt> sink_;
};

SaveData with_levels(std::uint64_t n) {
  SaveData d;
  d.unlocked_levels = n;
  return d;
}

TEST(SaveDirs, FollowTheXdgHomesAndRefuseRelativeOnes) {
  struct Case {
    std::optional<std::string> home, config, data;
    std::optional<std::string> save;
  };
  const Case cases[] = {
      {"/h", std::nullopt, std::nullopt, "/h/.config/Kestrune/config/save.json"},
      {"/h", "/cfg", "/dat", "/cfg/Kestrune/config/save.json"},
      {"/h", "relative", std::nullopt, "/h/.config/Kestrune/config/save.json"},
      {std::nullopt, "/cfg", std::nullopt, std::nullopt},  // no local folder
      {std::nullopt, std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto dirs = save_dirs(app_name, [&](const char* name) -> std::optional<std::string> {
      const std::string_view n(name);
      if (n == "HOME") return c.home;
      if (n == "XDG_CONFIG_HOME") return c.config;
      if (n == "XDG_DATA_HOME") return c.data;
      return std::nullopt;
    });
    ASSERT_EQ(dirs.has_value(), c.save.has_value()) << c.home.value_or("-");
    if (dirs) {
      EXPECT_EQ(save_path(*dirs).string(), *c.save);
    }
  }
  EXPECT_EQ(sibling_path("/a/save.json", ".bak").string(), "/a/save.json.bak");
}

TEST(SaveKeys, LevelNumberBeforeTheFirstColon) {
  struct Case {
    const char* key;
    std::optional<std::uint64_t> level;
  };
  const Case cases[] = {
      {"3:hard", 3},
      {"+2:easy", 2},
      {"12:x:y", 12},
      {"3", std::nullopt},
      {":hard", std::nullopt},
      {"+:hard", std::nullopt},
      {"-1:easy", std::nullopt},
      {"1 :easy", std::nullopt},
      {"++1:easy", std::nullopt},
      {"18446744073709551615:easy", UINT64_MAX},
      {"18446744073709551616:easy", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(split_stars_key(c.key), c.level) << c.key;
}

TEST(SaveMigration, FirstLayoutStarsMoveToTheirNewLevels) {
  const SaveData d = parsed(
      R"({"campaign": 1, "unlocked_levels": 3, "stars": {"2:hard": 3, "6:easy": 2, "+2:easy": 1, "x": 1}})");
  EXPECT_EQ(d.campaign, 2u);
  EXPECT_EQ(d.stars, (std::map<std::string, std::uint8_t>{{"3:hard", 3}, {"3:easy", 1}}));
  EXPECT_EQ(d.unlocked_levels, 5u);  // 4 from the layout, raised to 3 + 2 by the stars
}

TEST(SaveMigration, UnlockedCountsOfTheFirstLayout) {
  const std::uint64_t expected[] = {1, 1, 2, 4, 6, 8, 11, 11};
  for (std::uint64_t old = 0; old < 8; ++old) {
    const SaveData d = parsed(R"({"campaign": 0, "unlocked_levels": )" + std::to_string(old) + "}");
    EXPECT_EQ(d.unlocked_levels, expected[old]) << old;
  }
}

TEST(SaveMigration, DocumentsWithoutCampaignAreLayoutZero) {
  EXPECT_EQ(parsed(R"({"stars": {"1:easy": 2}})").stars.count("1:easy"), 1u);  // 1 -> 1
  EXPECT_EQ(parsed(R"({"stars": {"2:easy": 2}})").stars.count("3:easy"), 1u);
  const SaveData current = parsed(R"({"campaign": 2, "stars": {"9:hard": 0, "0:easy": 1}})");
  EXPECT_EQ(current.stars.count("9:hard"), 1u);
  EXPECT_GE(current.unlocked_levels, 11u);
}

TEST(SaveMigration, TwoOldKeysOnOneNewKeyKeepTheBetterRating) {
  const SaveData d = parsed(R"({"campaign": 1, "stars": {"+1:hard": 3, "1:hard": 1}})");
  EXPECT_EQ(d.stars.at("1:hard"), 3);
}

TEST(SaveMigration, AbsurdLevelNumbersSaturate) {
  const SaveData d = parsed(R"({"stars": {"18446744073709551615:hard": 1}, "campaign": 2})");
  EXPECT_EQ(d.unlocked_levels, UINT64_MAX);
}

TEST(SaveMigration, GraphicsSettingsOfOlderVersions) {
  const SaveData low = parsed(R"({"settings": {"high_graphics": false, "bloom": false}})");
  EXPECT_FALSE(low.settings.nature_shadows_enabled);
  EXPECT_TRUE(low.settings.bloom);
  EXPECT_FALSE(low.settings.high_effects);
  EXPECT_FALSE(low.settings.photo_textures);
  EXPECT_EQ(low.settings.anti_aliasing, AntiAliasing::fxaa);
  EXPECT_EQ(low.settings.shadow_quality, QualityLevel::off);
  EXPECT_EQ(low.settings.ambient_occlusion, QualityLevel::off);
  EXPECT_EQ(low.settings.graphics_version, 1u);

  const SaveData unshadowed = parsed(R"({"settings": {"nature_shadows_enabled": false}})");
  GameSettings expected;
  expected.nature_shadows_enabled = false;
  expected.shadow_quality = QualityLevel::off;
  EXPECT_EQ(unshadowed.settings, expected);

  const SaveData future = parsed(R"({"settings": {"graphics_version": 5, "high_graphics": false}})");
  GameSettings kept;
  kept.high_graphics = false;
  EXPECT_EQ(future.settings, kept);
}

TEST_F(SaveFolder, NoFilesGiveTheDefaultsQuietly) {
  EXPECT_EQ(load_save(dirs_), SaveData{});
  EXPECT_EQ(log(), "");
  EXPECT_FALSE(fs::exists(path_));
  EXPECT_EQ(load_save(std::nullopt), SaveData{});
}

TEST_F(SaveFolder, AMissingSaveIsRestoredFromTheBackup) {
  write_file(sibling_path(path_, ".bak"), write_save_document(with_levels(4)));
  EXPECT_EQ(load_save(dirs_).unlocked_levels, 4u);
  EXPECT_NE(log().find("Restored progress from " + sibling_path(path_, ".bak").string()), std::string::npos);
}

TEST_F(SaveFolder, ADamagedSaveIsCopiedAsideAndTheBackupUsed) {
  write_file(path_, "{\"stars\": ");
  write_file(sibling_path(path_, ".bak"), write_save_document(with_levels(6)));
  EXPECT_EQ(load_save(dirs_).unlocked_levels, 6u);
  EXPECT_NE(log().find("Save file " + path_.string() + " is damaged ("), std::string::npos) << log();
  EXPECT_EQ(read_file(sibling_path(path_, ".corrupt")), "{\"stars\": ");
  EXPECT_TRUE(fs::exists(path_));  // the damaged file stays

  const std::string backup = read_file(sibling_path(path_, ".bak"));
  ASSERT_FALSE(write_save_file(path_, with_levels(7)));
  EXPECT_EQ(read_file(sibling_path(path_, ".bak")), backup);  // damaged file not rotated in
  EXPECT_EQ(load_save(dirs_).unlocked_levels, 7u);
}

TEST_F(SaveFolder, EarlierCorruptCopiesAreKept) {
  for (const char* text : {"one", "two", "two", "three"}) {
    write_file(path_, text);
    load_save(dirs_);
  }
  EXPECT_EQ(read_file(sibling_path(path_, ".corrupt")), "three");
  EXPECT_EQ(read_file(sibling_path(path_, ".corrupt.1")), "two");
  EXPECT_EQ(read_file(sibling_path(path_, ".corrupt.2")), "one");
  EXPECT_FALSE(fs::exists(sibling_path(path_, ".corrupt.3")));
}

TEST_F(SaveFolder, AnUnreadableSaveIsCopiedAsideBeforeTheBackupIsTried) {
  write_file(path_, "{\"x\": \"\xff\xfe\"}");
  write_file(sibling_path(path_, ".bak"), write_save_document(with_levels(2)));
  EXPECT_EQ(load_save(dirs_).unlocked_levels, 2u);
  EXPECT_NE(log().find("Could not read save file " + path_.string() + ": stream did not contain valid UTF-8"),
            std::string::npos)
      << log();
  EXPECT_EQ(read_file(sibling_path(path_, ".corrupt")), "{\"x\": \"\xff\xfe\"}");
}

TEST_F(SaveFolder, WritesRotateTheLastGoodFileToTheBackup) {
  ASSERT_FALSE(write_save_file(path_, with_levels(2)));
  EXPECT_FALSE(fs::exists(sibling_path(path_, ".bak")));
  ASSERT_FALSE(write_save_file(path_, with_levels(3)));
  EXPECT_EQ(read_file(path_), write_save_document(with_levels(3)));
  EXPECT_EQ(read_file(sibling_path(path_, ".bak")), write_save_document(with_levels(2)));
  EXPECT_FALSE(fs::exists(sibling_path(path_, ".tmp")));
}

TEST_F(SaveFolder, AFailedWriteLeavesTheFileAsItWas) {
  ASSERT_FALSE(write_save_file(path_, with_levels(2)));
  fs::create_directories(sibling_path(path_, ".tmp"));  // the temporary file cannot be created
  const auto err = write_save_file(path_, with_levels(3));
  EXPECT_TRUE(err);
  EXPECT_EQ(load_save(dirs_).unlocked_levels, 2u);
}

TEST_F(SaveFolder, AWriteWaitsItsTurnWhileAnotherCopyOfTheGameWrites) {
  ASSERT_FALSE(write_save_file(path_, with_levels(2)));
  // The other copy, mid-write: it holds the folder and has half of its file in ".tmp".
  const int other = ::open(path_.parent_path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(other, 0);
  ASSERT_EQ(::flock(other, LOCK_EX), 0);
  write_file(sibling_path(path_, ".tmp"), "{\"unlocked_levels\": 9");
  const auto error = write_save_file(path_, with_levels(3));
  ASSERT_TRUE(error);
  EXPECT_EQ(*error, "another copy of the game is writing it");
  EXPECT_EQ(read_file(sibling_path(path_, ".tmp")), "{\"unlocked_levels\": 9");  // not truncated
  EXPECT_EQ(read_file(path_), write_save_document(with_levels(2)));
  ::close(other);
  EXPECT_FALSE(write_save_file(path_, with_levels(3)));  // its turn once the other is done
  EXPECT_EQ(read_file(path_), write_save_document(with_levels(3)));
}

// --- the save folder in every state a player's disk may hold -------------------------------------

// One start-up and one write, run in a child process: a crash or a hang is a failure of the row,
// not of the whole suite. Run as root, the child drops to an ordinary user first, because root
// reads a mode 000 file and writes into a read-only folder and those rows would test nothing.
struct StateFolder {
  fs::path root;
  SaveDirs dirs;
  fs::path save, backup, corrupt, tmp;
};

StateFolder state_folder(const fs::path& root) {
  StateFolder f{root, *save_dirs(app_name, [&](const char* name) -> std::optional<std::string> {
                  if (std::string_view(name) == "HOME") return (root / "home").string();
                  return std::nullopt;
                }),
                {}, {}, {}, {}};
  f.save = save_path(f.dirs);
  f.backup = sibling_path(f.save, ".bak");
  f.corrupt = sibling_path(f.save, ".corrupt");
  f.tmp = sibling_path(f.save, ".tmp");
  return f;
}

struct StateRow {
  const char* name;
  std::function<void(const StateFolder&)> make;
  // Every warning of the start-up and the write, in order (text each line must contain).
  std::function<std::vector<std::string>(const StateFolder&)> warnings;
  std::uint64_t levels;  // the progress start-up finds
  bool writes;           // the change reaches the disk
  // Bytes that were on disk and must still be somewhere in the folder afterwards.
  std::optional<std::string> kept_bytes;
  // What must still stand at save.json afterwards (a folder, FIFO or link the game left alone).
  std::optional<fs::file_type> left_in_place;
  bool needs_unprivileged = false;
};

const std::string good_save = write_save_document(with_levels(5));
const std::string good_backup = write_save_document(with_levels(6));

std::vector<std::string> log_lines(const std::string& log) {
  std::vector<std::string> lines;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool bytes_somewhere(const fs::path& root, const std::string& bytes) {
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (it->is_regular_file(ec) && read_file(it->path()) == bytes) return true;
  }
  return false;
}

void allow_everything(const fs::path& root) {
  std::error_code ec;
  fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ec);
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (!it->is_symlink(ec)) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
}

// The row's failures, as text; empty when it holds.
std::string run_state_row(const StateRow& row, const fs::path& root) {
  std::string failures;
  auto check = [&](bool ok, const std::string& what) {
    if (!ok) failures += what + "\n";
  };
  const StateFolder f = state_folder(root);
  fs::create_directories(f.save.parent_path());
  row.make(f);

  std::ostringstream log;
  auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(log);
  sink->set_pattern("%v");
  auto logger = engine::log::get("kestrune::save");
  logger->sinks().push_back(sink);

  const SaveLoad start = open_save(f.dirs);
  check(start.data.unlocked_levels == row.levels,
        "start-up found " + std::to_string(start.data.unlocked_levels) + " levels");
  SaveData changed = start.data;
  changed.tutorial_done = true;
  if (start.writable) {
    if (auto error = write_save_file(f.save, changed)) logger->warn("Could not write save file {}: {}", f.save.string(), *error);
  }
  const std::vector<std::string> lines = log_lines(log.str());
  const std::vector<std::string> expected = row.warnings(f);
  check(lines.size() == expected.size(), "warnings:\n" + log.str());
  for (std::size_t i = 0; i < std::min(lines.size(), expected.size()); ++i) {
    check(lines[i].find(expected[i]) != std::string::npos, "warning " + std::to_string(i) + " is not \"" +
                                                               expected[i] + "\" but \"" + lines[i] + "\"");
  }

  log.str("");
  const SaveData again = open_save(f.dirs).data;
  logger->sinks().pop_back();
  check(again.unlocked_levels == row.levels, "the next start found " + std::to_string(again.unlocked_levels));
  check(again.tutorial_done == row.writes, row.writes ? "the change was not kept" : "something was written");

  if (row.left_in_place) {
    std::error_code ec;
    check(fs::symlink_status(f.save, ec).type() == *row.left_in_place, "save.json was not left in place");
  }
  allow_everything(root);
  if (row.kept_bytes) check(bytes_somewhere(root, *row.kept_bytes), "the bad bytes are gone");
  if (row.left_in_place == fs::file_type::directory) {
    check(read_file(f.save / "inside") == "player's", "the folder's content is gone");
  }
  return failures;
}

struct ChildResult {
  bool skipped = false;
  std::string failures;
};

ChildResult run_state_row_in_child(const StateRow& row, const fs::path& root) {
  int out[2];
  if (::pipe(out) != 0) return {false, "no pipe"};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(out[0]);
    std::string report;
    try {
      if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
        report = row.needs_unprivileged ? "S" : "F" + run_state_row(row, root);
      } else {
        report = "F" + run_state_row(row, root);
      }
    } catch (const std::exception& e) {
      report = std::string("Fthrew ") + e.what();
    }
    if (::write(out[1], report.data(), report.size()) < 0) ::_exit(2);
    ::_exit(0);
  }
  ::close(out[1]);
  std::string report;
  pollfd poll_fd{out[0], POLLIN, 0};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  bool hung = false;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || ::poll(&poll_fd, 1, static_cast<int>(left.count())) <= 0) {
      hung = true;
      break;
    }
    char buffer[4096];
    const ssize_t n = ::read(out[0], buffer, sizeof buffer);
    if (n <= 0) break;
    report.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(out[0]);
  if (hung) ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (hung) return {false, "hung"};
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {false, "the child died: status " + std::to_string(status)};
  if (report == "S") return {true, {}};
  return {false, report.substr(1)};
}

TEST(SaveFolderStates, StartUpAndOneWriteNeverStopTheGameOrLoseProgress) {
  auto put = [](const fs::path& p, const std::string& text) { write_file(p, text); };
  auto with_backup = [&](std::string save) {
    return [=](const StateFolder& f) {
      put(f.save, save);
      put(f.backup, good_backup);
    };
  };
  const std::string bad_field = R"({"unlocked_levels": -1})";
  const std::string truncated = good_save.substr(0, good_save.size() / 2);
  const std::string bom = "\xEF\xBB\xBF" + good_save;
  auto damaged = [](const StateFolder& f) { return std::vector<std::string>{"Save file " + f.save.string() + " is damaged (", "Restored progress from " + f.backup.string()}; };
  auto unread = [](const char* why) {
    return [=](const StateFolder& f) { return "Could not read save file " + f.save.string() + ": " + why; };
  };
  const std::string not_kept = "This run's progress will not be kept: save file ";
  const std::string restored = "Restored progress from ";
  using T = fs::file_type;

  const std::vector<StateRow> rows = {
      {"good", [&](const StateFolder& f) { put(f.save, good_save); },
       [](const StateFolder&) { return std::vector<std::string>{}; }, 5, true, std::nullopt, std::nullopt},
      {"bad_field", with_backup(bad_field), damaged, 6, true, bad_field, std::nullopt},
      {"bad_field_no_backup", [&](const StateFolder& f) { put(f.save, bad_field); },
       [](const StateFolder& f) { return std::vector<std::string>{"Save file " + f.save.string() + " is damaged ("}; },
       1, true, bad_field, std::nullopt},
      {"truncated", with_backup(truncated), damaged, 6, true, truncated, std::nullopt},
      {"byte_order_mark", with_backup(bom), damaged, 6, true, bom, std::nullopt},
      {"folder_as_save",
       [&](const StateFolder& f) {
         put(f.save / "inside", "player's");
         put(f.backup, good_backup);
       },
       [&](const StateFolder& f) {
         return std::vector<std::string>{unread("Is a directory")(f), not_kept + f.save.string() + " cannot be moved aside (it is a folder)",
                                         restored};
       },
       6, false, std::nullopt, T::directory},
      {"folder_as_backup",
       [&](const StateFolder& f) {
         put(f.save, good_save);
         fs::create_directories(f.backup);
       },
       [](const StateFolder& f) { return std::vector<std::string>{"Could not write save file " + f.save.string() + ": "}; },
       5, false, good_save, T::regular},
      {"fifo",
       [&](const StateFolder& f) {
         ::mkfifo(f.save.c_str(), 0644);
         put(f.backup, good_backup);
       },
       [&](const StateFolder& f) {
         return std::vector<std::string>{unread("not a regular file")(f), not_kept, restored};
       },
       6, false, std::nullopt, T::fifo},
      {"unreadable",
       [&](const StateFolder& f) {
         with_backup(good_save + " ")(f);
         fs::permissions(f.save, fs::perms::none);
       },
       [&](const StateFolder& f) {
         return std::vector<std::string>{unread("Permission denied")(f),
                                         "Could not copy save file " + f.save.string() + " aside (Permission denied); moved it to " + f.corrupt.string(),
                                         restored};
       },
       6, true, good_save + " ", std::nullopt, true},
      {"unreadable_in_read_only_folder",
       [&](const StateFolder& f) {
         with_backup(good_save + " ")(f);
         fs::permissions(f.save, fs::perms::none);
         fs::permissions(f.save.parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
       },
       [&](const StateFolder& f) {
         return std::vector<std::string>{unread("Permission denied")(f), not_kept + f.save.string() + " cannot be moved aside (Permission denied)", restored};
       },
       6, false, good_save + " ", T::regular, true},
      {"read_only_file",
       [&](const StateFolder& f) {
         put(f.save, good_save);
         fs::permissions(f.save, fs::perms::owner_read);
       },
       [](const StateFolder&) { return std::vector<std::string>{}; }, 5, true, std::nullopt, std::nullopt},
      {"read_only_folder",
       [&](const StateFolder& f) {
         put(f.save, good_save);
         fs::permissions(f.save.parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
       },
       [](const StateFolder& f) {
         return std::vector<std::string>{"Could not write save file " + f.save.string() + ": Permission denied"};
       },
       5, false, good_save, T::regular, true},
      {"link_loop",
       [&](const StateFolder& f) {
         fs::create_symlink(f.save.filename(), f.save);
         put(f.backup, good_backup);
       },
       [&](const StateFolder& f) {
         return std::vector<std::string>{unread("Too many levels of symbolic links")(f), not_kept, restored};
       },
       6, false, std::nullopt, T::symlink},
      {"file_as_folder",
       [&](const StateFolder& f) {
         fs::remove(f.save.parent_path());
         put(f.save.parent_path(), "player's notes");
       },
       [&](const StateFolder& f) {
         return std::vector<std::string>{unread("Not a directory")(f), not_kept + f.save.string() + " cannot be moved aside (Not a directory)"};
       },
       1, false, "player's notes", std::nullopt},
  };
  for (const StateRow& row : rows) {
    const fs::path root = fs::temp_directory_path() / ("ov_save_state_" + std::to_string(::getpid()) + "_" + row.name);
    fs::remove_all(root);
    const ChildResult result = run_state_row_in_child(row, root);
    allow_everything(root);
    fs::remove_all(root);
    if (result.skipped) {
      std::cout << "[ SKIPPED ROW ] " << row.name
                << ": running as root and unable to drop to an ordinary user, root reads and writes "
                   "regardless of permissions\n";
      continue;
    }
    EXPECT_EQ(result.failures, "") << row.name;
  }
}

}  // namespace
}  // namespace kestrune::save
