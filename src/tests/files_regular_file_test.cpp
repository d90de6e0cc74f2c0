/*
 * Checks that read_regular_file answers with a status, and bytes or an error text, for whatever it
 * finds at a path. Each case creates its own entry in a scratch directory, which is removed at the
 * end.
 */
#include "files/regular_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>

namespace kestrune::files {
namespace {
namespace fs = std::filesystem;

TEST(ReadRegularFile, EveryKindOfThingAtThePathIsAnAnswer) {
  // The process id keeps test runs going on at the same time apart; the removal below clears
  // leftovers under a reused id.
  const fs::path dir = fs::temp_directory_path() / ("ov_regular_file_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  using Status = FileRead::Status;
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    Status status;
    std::string bytes_or_error;
  };
  // The explicit length 3 keeps the NUL inside the string. The fifo has no writer, so a plain
  // blocking open for reading would hang. The loop is a link to its own name.
  const Case cases[] = {
      {"file", [](const fs::path& p) { std::ofstream(p, std::ios::binary) << std::string("a\0b", 3); }, Status::ok,
       std::string("a\0b", 3)},
      {"empty", [](const fs::path& p) { std::ofstream{p}; }, Status::ok, ""},
      {"missing", [](const fs::path&) {}, Status::missing, ""},
      {"directory", [](const fs::path& p) { fs::create_directories(p / "inside"); }, Status::not_regular,
       "Is a directory"},
      {"fifo", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, Status::not_regular,
       "not a regular file"},
      {"loop", [](const fs::path& p) { fs::create_symlink(p.filename(), p); }, Status::failed,
       "Too many levels of symbolic links"},
      {"below_a_file",
       [](const fs::path& p) { std::ofstream(p) << "x"; },  // read as p / "x" below
       Status::failed, "Not a directory"},
  };
  for (const Case& c : cases) {
    const fs::path p = dir / c.name;
    c.make(p);
    const FileRead r = read_regular_file(std::string_view(c.name) == "below_a_file" ? p / "x" : p);
    EXPECT_EQ(r.status, c.status) << c.name;
    // The last column holds the bytes for ok and the error text for any other status.
    EXPECT_EQ(r.status == Status::ok ? r.bytes : r.error, c.bytes_or_error) << c.name;
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace kestrune::files
