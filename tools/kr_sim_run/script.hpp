#pragma once
// Command scripts: one command per line, "TICK COMMAND ARGS...", applied after TICK ticks.
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "kr_sim/config/game_config.hpp"
#include "kr_sim/sim/commands.hpp"

namespace kr_sim_run {

// A whole unsigned decimal of type Int, or none (a sign, a space or an overflow is refused).
template <typename Int>
std::optional<Int> parse_uint(std::string_view s) {
  Int v{};
  const auto res = std::from_chars(s.data(), s.data() + s.size(), v);
  if (res.ec != std::errc{} || res.ptr != s.data() + s.size()) return std::nullopt;
  return v;
}

struct ScriptCommand {
  std::uint64_t tick = 0;
  kr_sim::sim::PlayerCommand command;
};

struct ScriptError {
  std::size_t line = 0;
  std::string message;
};

// Commands in file order; the first malformed line is an error naming its number.
std::variant<std::vector<ScriptCommand>, ScriptError> parse_script(std::string_view text,
                                                                   const kr_sim::config::GameConfig& config);

}  // namespace kr_sim_run
