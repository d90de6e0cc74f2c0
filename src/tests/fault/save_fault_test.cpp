// A writer killed at any point must never cost more than the write it was doing: after every
// kill the game loads either the state being written or the one before it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <random>
#include <string>

#include "engine/log.hpp"
#include "save/save_storage.hpp"

namespace kestrune::save {
namespace {
namespace fs = std::filesystem;

int rounds() {
  const char* v = std::getenv("OV_FAULT_ROUNDS");
  return v ? std::max(1, std::atoi(v)) : 150;
}

TEST(SaveFaults, AKilledWriterLosesAtMostTheWriteInProgress) {
  const fs::path root = fs::temp_directory_path() / ("ov_save_fault_" + std::to_string(::getpid()));
  fs::remove_all(root);
  const auto dirs = save_dirs(app_name, [&](const char* name) -> std::optional<std::string> {
    if (std::string_view(name) == "HOME") return root.string();
    return std::nullopt;
  });
  ASSERT_TRUE(dirs);
  const fs::path path = save_path(*dirs);
  engine::log::get("kestrune::save")->set_level(spdlog::level::err);

  SaveData state;
  state.unlocked_levels = 1;
  state.achievements = {std::string(4000, 'a')};  // a file big enough to be caught mid-write
  ASSERT_FALSE(write_save_file(path, state));

  std::mt19937 rng(20261221);
  std::uniform_int_distribution<int> delay_us(0, 4000);
  int interrupted = 0;
  for (int round = 0; round < rounds(); ++round) {
    const std::uint64_t before = state.unlocked_levels;
    SaveData next = state;
    next.unlocked_levels = before + 1;
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      write_save_file(path, next);
      ::_exit(0);
    }
    ::usleep(static_cast<useconds_t>(delay_us(rng)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFSIGNALED(status)) ++interrupted;

    const SaveData loaded = load_save(dirs);
    ASSERT_TRUE(loaded.unlocked_levels == before || loaded.unlocked_levels == before + 1)
        << "round " << round << ": found " << loaded.unlocked_levels << ", wrote " << before + 1;
    ASSERT_EQ(loaded.achievements, state.achievements) << "round " << round;
    state = loaded;
  }
  EXPECT_GT(interrupted, 0) << "no writer was ever caught by the kill";
  engine::log::get("kestrune::save")->set_level(spdlog::level::info);
  fs::remove_all(root);
}

}  // namespace
}  // namespace kestrune::save
