#include "kr_sim/config/load.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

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

// Where the text comes from: read() fills the span and returns the count, 0 at the end;
// failure() is the file error that ended it early, if one did.
class TextSource {
 public:
  virtual ~TextSource() = default;
  virtual std::size_t read(std::span<char> out) = 0;
  virtual std::optional<ConfigError> failure() const { return std::nullopt; }
};

class MemorySource final : public TextSource {
 public:
  explicit MemorySource(std::string_view text) : rest_(text) {}
  std::size_t read(std::span<char> out) override {
    const std::size_t n = rest_.copy(out.data(), out.size());
    rest_.remove_prefix(n);
    return n;
  }

 private:
  std::string_view rest_;
};

class FileSource final : public TextSource {
 public:
  explicit FileSource(std::FILE* file) : file_(file) {}
  std::size_t read(std::span<char> out) override {
    if (error_ != 0) return 0;
    errno = 0;
    const std::size_t n = std::fread(out.data(), 1, out.size(), file_);
    if (n < out.size() && std::ferror(file_)) error_ = errno != 0 ? errno : EIO;
    return n;
  }
  std::optional<ConfigError> failure() const override {
    if (error_ == 0) return std::nullopt;
    return os_error(error_);
  }

 private:
  std::FILE* file_;
  int error_ = 0;
};

// Reads the text through a window. The outcome is the one of reading it whole first: a file
// error, then invalid UTF-8 anywhere in it, then the first reading error.
LoadResult read_config(TextSource& source, std::size_t window) {
  json::Utf8Check utf8;
  const auto pull = [&](std::span<char> out) {
    const std::size_t n = source.read(out);
    utf8.feed(std::string_view(out.data(), n));
    return n;
  };
  Reader reader(pull, window);
  GameConfig config;
  read_value(reader, config);
  reader.finish();
  if (reader.failed()) {
    // The rest of the text is still checked, since bad UTF-8 or a failing file outranks the error.
    config = GameConfig{};
    std::array<char, 1 << 14> rest;
    while (pull(rest) > 0) {
    }
  }
  if (auto failure = source.failure()) return std::move(*failure);
  if (!utf8.ok()) return file_error("stream did not contain valid UTF-8");
  if (reader.failed()) {
    const json::Error& e = reader.error();
    return ConfigError{ConfigError::Kind::read, e.message, e.position.line, e.position.column};
  }
  return config;
}

}  // namespace

std::string ConfigError::to_string() const {
  if (kind == Kind::file) return message;
  return message + " at line " + std::to_string(line) + " column " + std::to_string(column);
}

LoadResult parse_game_config(std::string_view text, std::size_t window) {
  MemorySource source(text);
  return read_config(source, window);
}

LoadResult load_game_config(const std::filesystem::path& path) {
  errno = 0;
  const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) return os_error(errno != 0 ? errno : ENOENT);
  FileSource source(file.get());
  return read_config(source, json::Reader::default_window);
}

}  // namespace kr_sim::config
