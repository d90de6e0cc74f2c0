#pragma once
// Command scripts: one command per line, "TICK COMMAND ARGS...", applied after TICK ticks.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "kr_sim/config/game_config.hpp"
#include "kr_sim/sim/commands.hpp"

namespace kr_sim_run {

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
