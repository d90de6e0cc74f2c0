/*
 * Hands out one named spdlog logger per module, created on first request, with a level shared by
 * existing and later loggers.
 */
#include "engine/log.hpp"

#include <spdlog/sinks/stdout_color_sinks.h>

#include <mutex>
#include <string>

namespace engine::log {
namespace {

std::mutex registry_mutex;
spdlog::level::level_enum default_level = spdlog::level::info;

}  // namespace

std::shared_ptr<spdlog::logger> get(std::string_view module) {
  // Lookup and creation share one lock, because spdlog throws when a name is registered twice.
  std::lock_guard lock(registry_mutex);
  const std::string name(module);
  if (auto existing = spdlog::get(name)) return existing;
  auto logger = spdlog::stderr_color_mt(name);
  logger->set_level(default_level);
  return logger;
}

void set_default_level(spdlog::level::level_enum level) {
  std::lock_guard lock(registry_mutex);
  default_level = level;
  spdlog::set_level(level);
}

}  // namespace engine::log
