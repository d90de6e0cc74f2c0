/*
 * Checks that asking twice for a module's logger gives the same object, and that a new default
 * level also reaches loggers that already exist.
 */
#include "engine/log.hpp"

#include <gtest/gtest.h>

TEST(Log, OneLoggerPerModuleAtTheDefaultLevel) {
  engine::log::set_default_level(spdlog::level::warn);
  auto a = engine::log::get("test::module_a");
  EXPECT_EQ(a, engine::log::get("test::module_a"));
  EXPECT_EQ(a->name(), "test::module_a");
  EXPECT_EQ(a->level(), spdlog::level::warn);
  engine::log::set_default_level(spdlog::level::info);
  EXPECT_EQ(a->level(), spdlog::level::info);
  EXPECT_EQ(engine::log::get("test::module_b")->level(), spdlog::level::info);
}
