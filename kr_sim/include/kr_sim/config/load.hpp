#pragma once
// Reading config.json into a GameConfig.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <variant>

#include "kr_sim/config/game_config.hpp"
#include "kr_sim/json/reader.hpp"

namespace kr_sim::config {

struct ConfigError {
  enum class Kind : std::uint8_t {
    file,  // missing, unreadable or not UTF-8; `message` is the whole text
    read,  // a reading error at `line`, `column`
  };
  Kind kind = Kind::read;
  std::string message;
  std::size_t line = 0;
  std::size_t column = 0;

  // The text to show: a file error as is, a reading error with " at line L column C".
  std::string to_string() const;
};

// The configuration, or the first problem met in file order.
class LoadResult {
 public:
  LoadResult(GameConfig config) : value_(std::move(config)) {}
  LoadResult(ConfigError error) : value_(std::move(error)) {}

  bool ok() const { return value_.index() == 0; }
  explicit operator bool() const { return ok(); }
  // Only when ok().
  const GameConfig& value() const& { return std::get<0>(value_); }
  GameConfig&& value() && { return std::get<0>(std::move(value_)); }
  // Only when !ok().
  const ConfigError& error() const { return std::get<1>(value_); }

 private:
  std::variant<GameConfig, ConfigError> value_;
};

// Reads the whole file as UTF-8 JSON into a GameConfig. Never throws, prints nothing. The file
// is read through a window of bounded size, so only the records and the window are held.
LoadResult load_game_config(const std::filesystem::path& path);
// The same rules on text in memory, read through a window of `window` bytes as a file is (small
// windows cut every token somewhere); bytes that are not valid UTF-8 give the file error.
LoadResult parse_game_config(std::string_view text, std::size_t window = json::Reader::default_window);

}  // namespace kr_sim::config
