/*
 * Runs the built game as a separate process on broken configurations and checks that it fails
 * early, with the right message first and no settings folder left behind. For each case the test
 * lays out a temporary folder, run_game_process starts the program with that folder as its asset
 * root, and the exit code and printed text come back in an Outcome.
 */
#include "app/startup.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace kestrune::app {
namespace {

namespace fs = std::filesystem;

struct Outcome {
  // Stays -1 when the pipe cannot be opened or the command does not exit normally. Real exit
  // statuses run from 0 to 255, so the two cannot be confused.
  int exit_code = -1;
  std::string output;
};

// Runs the game with nothing of the caller's environment but the asset root and per-user folders
// below `dir`, and a video driver that does not exist, so that any window it tried to open would
// fail loudly.
Outcome run_game_process(const fs::path& dir) {
  // Pointing the per-user folders below `dir` is what lets the test look there for files the game
  // should not have written.
  std::string command = "env -i OV_ASSET_ROOT='" + dir.string() + "' XDG_DATA_HOME='" + dir.string() +
                        "/data' XDG_CONFIG_HOME='" + dir.string() +
                        "/config' SDL_VIDEODRIVER=no_such_driver " + "ALSOFT_DRIVERS=null ";
  // A sanitized build keeps its sanitizer settings.
  for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"})
    if (const char* value = std::getenv(name)) command += std::string(name) + "='" + value + "' ";
  // popen reads standard output only, so standard error is merged into it and the message is found
  // on whichever stream it was printed.
  command += std::string("'") + OV_GAME_EXECUTABLE + "' 2>&1";
  Outcome out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return out;
  std::array<char, 4096> buffer{};
  // Reads to the end before pclose waits for the process, which could otherwise block on a full
  // pipe.
  while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe))
    out.output.append(buffer.data(), n);
  const int status = ::pclose(pipe);
  out.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return out;
}

TEST(Startup, ABadConfigurationStopsBeforeAnyWindowWithItsMessage) {
  struct Case {
    const char* name;
    std::optional<std::string> config;  // none: no config.json at all
    std::string detail;
  };
  const std::vector<Case> cases = {
      {"missing", std::nullopt, "No such file"},
      {"not_json", "{\"player\": ", "line 1"},
      {"wrong_records", "{\"player\": {}}", "sell_refund_ratio"},
      {"no_levels",
       R"({"player": {"sell_refund_ratio": 0.7}, "difficulties": {)"
       R"("easy": {"name": "", "description": "", "enemy_hp_mult": 1, "enemy_speed_mult": 1, "gold_reward_mult": 1, "starting_gold": 1, "lives": 1},)"
       R"("normal": {"name": "", "description": "", "enemy_hp_mult": 1, "enemy_speed_mult": 1, "gold_reward_mult": 1, "starting_gold": 1, "lives": 1},)"
       R"("hard": {"name": "", "description": "", "enemy_hp_mult": 1, "enemy_speed_mult": 1, "gold_reward_mult": 1, "starting_gold": 1, "lives": 1}},)"
       R"("towers": [], "enemies": [], "levels": []})",
       "no levels"},
  };
  for (const Case& c : cases) {
    // The process id and the case name keep test runs at the same time out of each other's
    // folders.
    const fs::path dir =
        fs::temp_directory_path() / ("ov_startup_" + std::to_string(::getpid()) + "_" + c.name);
    fs::remove_all(dir);
    // Made in every case, so that config.json is the only thing wrong with the root.
    fs::create_directories(dir / "assets");
    if (c.config) std::ofstream(dir / "config.json") << *c.config;
    const Outcome out = run_game_process(dir);
    EXPECT_NE(out.exit_code, 0) << c.name;
    // rfind from position 0 can match only at the very start, so nothing may be printed before
    // this message.
    EXPECT_EQ(out.output.rfind("Failed to load config.json: ", 0), 0u) << c.name << ": " << out.output;
    EXPECT_NE(out.output.find(c.detail), std::string::npos) << c.name << ": " << out.output;
    EXPECT_EQ(out.output.find("window"), std::string::npos) << c.name << ": " << out.output;
    EXPECT_FALSE(fs::exists(dir / "config" / "Kestrune")) << "nothing written for " << c.name;
    fs::remove_all(dir);
  }
}

}  // namespace
}  // namespace kestrune::app
