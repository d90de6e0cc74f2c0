#pragma once
// Reading a whole file that may be anything on disk: a missing file, a folder, a FIFO or a failing
// disk is an answer, never an exception or a hang.
#include <filesystem>
#include <string>

namespace kestrune::files {

struct FileRead {
  enum class Status {
    ok,           // `bytes` holds the whole file
    missing,      // nothing at the path
    not_regular,  // a folder, FIFO, socket or device: never opened for reading, never waited on
    failed,       // the open or a read failed
  };
  Status status = Status::missing;
  std::string bytes;
  std::string error;  // the operating system's text for not_regular and failed

  bool ok() const { return status == Status::ok; }
};

// Reads the regular file at `path` (symbolic links followed). Opens without blocking, so a FIFO
// without a writer returns at once.
FileRead read_regular_file(const std::filesystem::path& path);

}  // namespace kestrune::files
