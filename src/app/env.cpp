/*
 * Copies a variable out of the process environment, dropping text that is not valid UTF-8.
 */
#include "app/env.hpp"

#include <cstdlib>

#include "kr_sim/json/reader.hpp"

namespace kestrune::app {

std::optional<std::string> process_env(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !kr_sim::json::is_valid_utf8(value)) return std::nullopt;
  return std::string(value);
}

}  // namespace kestrune::app
