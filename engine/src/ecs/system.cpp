#include "engine/ecs/system.hpp"

#include <fmt/format.h>

namespace engine::ecs::detail {

std::string describe_missing(std::string_view system, std::string_view what) {
  return fmt::format("system {} did not run: resource {} does not exist", system, what);
}

// Without a function name at hand the signature is the best label we have.
std::string default_system_name(std::string_view signature) {
  constexpr std::string_view prefix = "engine::ecs::";
  std::string out(signature);
  for (std::size_t at = out.find(prefix); at != std::string::npos; at = out.find(prefix, at))
    out.erase(at, prefix.size());
  return out;
}

}  // namespace engine::ecs::detail
