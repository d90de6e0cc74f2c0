#pragma once
// Environment variables as the game reads them.
#include <functional>
#include <optional>
#include <string>

namespace kestrune::app {

// Reads a variable; none when it is absent or its value is not valid UTF-8 (which counts as
// not set).
using Env = std::function<std::optional<std::string>(const char* name)>;

// The process environment.
std::optional<std::string> process_env(const char* name);

inline bool env_is_set(const Env& env, const char* name) { return env(name).has_value(); }

}  // namespace kestrune::app
