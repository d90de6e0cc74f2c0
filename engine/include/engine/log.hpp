#pragma once
// Logging with the emitting module as the logger name ("kestrune::save").
#include <spdlog/spdlog.h>

#include <memory>
#include <string_view>

namespace engine::log {

// The logger for a module, created on first use at the default level. Thread-safe.
std::shared_ptr<spdlog::logger> get(std::string_view module);

// Sets the level of every existing and future logger.
void set_default_level(spdlog::level::level_enum level);

}  // namespace engine::log
