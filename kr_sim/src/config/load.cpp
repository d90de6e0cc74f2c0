#include "kr_sim/config/load.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "reading.hpp"

namespace kr_sim::config {
namespace {

ConfigError file_error(std::string message) {
  return ConfigError{ConfigError::Kind::file, std::move(message), 0, 0};
}

// The operating system's description of errno, as it reports a file error.
ConfigError os_error(int code) {
  return file_error(std::string(std::strerror(code)) + " (os error " + std::to_string(code) + ")");
}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

std::string ConfigError::to_string() const {
  if (kind == Kind::file) return message;
  return message + " at line " + std::to_string(line) + " column " + std::to_string(column);
}

LoadResult parse_game_config(std::string_view text) {
  if (!json::is_valid_utf8(text)) return file_error("stream did not contain valid UTF-8");
  Reader reader(text);
  GameConfig config;
  read_value(reader, config);
  reader.finish();
  if (reader.failed()) {
    const json::Error& e = reader.error();
    return ConfigError{ConfigError::Kind::read, e.message, e.position.line, e.position.column};
  }
  return config;
}

LoadResult load_game_config(const std::filesystem::path& path) {
  errno = 0;
  const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) return os_error(errno != 0 ? errno : ENOENT);
  std::string text;
  // Sized once where the size is known: growing by doubling would hold up to three times the file.
  std::error_code size_error;
  const auto size = std::filesystem::file_size(path, size_error);
  if (!size_error && size < text.max_size()) text.reserve(static_cast<std::size_t>(size));
  char buffer[1 << 16];
  for (;;) {
    const std::size_t n = std::fread(buffer, 1, sizeof buffer, file.get());
    text.append(buffer, n);
    if (n < sizeof buffer) break;
  }
  if (std::ferror(file.get())) return os_error(errno != 0 ? errno : EIO);
  return parse_game_config(text);
}

}  // namespace kr_sim::config
