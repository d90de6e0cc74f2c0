/*
 * Opens the path, checks the open descriptor with fstat, then reads to the end and reports the
 * outcome in a FileRead. Checking the descriptor and not the path means the file tested is the
 * file read, even if the path is replaced meanwhile.
 */
#include "files/regular_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kestrune::files {

FileRead read_regular_file(const std::filesystem::path& path) {
  FileRead out;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    // Saved at once, since later library calls may overwrite errno.
    const int err = errno;
    out.status = err == ENOENT ? FileRead::Status::missing : FileRead::Status::failed;
    if (err != ENOENT) out.error = std::strerror(err);
    return out;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    out.status = FileRead::Status::failed;
    out.error = std::strerror(errno);
    ::close(fd);
    return out;
  }
  if (!S_ISREG(st.st_mode)) {
    out.status = FileRead::Status::not_regular;
    out.error = S_ISDIR(st.st_mode) ? std::strerror(EISDIR) : "not a regular file";
    ::close(fd);
    return out;
  }
  // The size is only a hint for the allocation; the loop goes on until read returns 0, so a file
  // that grows or reports size 0 is still read through.
  if (st.st_size > 0) out.bytes.reserve(static_cast<std::size_t>(st.st_size));
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      out.status = FileRead::Status::failed;
      out.error = std::strerror(errno);
      // Drops what earlier reads gathered, so a failure never returns part of a file.
      out.bytes.clear();
      ::close(fd);
      return out;
    }
    out.bytes.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  out.status = FileRead::Status::ok;
  return out;
}

}  // namespace kestrune::files
