#pragma once
// Small config.json texts for the configuration tests.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "kr_sim/config/load.hpp"

namespace config_fixture {

inline constexpr std::string_view difficulty = R"(["Normal","d",1,1,1,100,20])";

inline constexpr std::string_view tower =
    R"({"id":"arbalest","name":"Arbalest","description":"d","cost":100,"range":3,"fire_rate":1,)"
    R"("damage":10,"splash_radius":0,"slow_factor":0,"color_hex":"c08040","projectile_speed":20})";

inline constexpr std::string_view enemy =
    R"({"id":"grunt","name":"Grunt","health":50,"speed":2,"gold_reward":5,"damage_to_base":1,)"
    R"("color_hex":"aa0000","model":"models/grunt.glb","model_scale":1,"move_anim":0,"death_anim":1})";

inline constexpr std::string_view map = R"({"grid_width":8,"grid_depth":6,"cell_size":2,"theme":"verdant",)"
                                        R"("waypoints":[[0,1],[7,1]]})";

// A valid root whose list `key` holds `items`, which stand on a line of their own (line 2), so
// that the column of an error inside them counts from their first character.
inline std::string root_with(std::string_view key, std::string_view items) {
  std::string d(difficulty);
  std::string root = R"({"player":{"sell_refund_ratio":0.5},"difficulties":{"easy":)" + d +
                     ",\"normal\":" + d + ",\"hard\":" + d + "}";
  bool placed = false;
  for (std::string_view list : {"towers", "enemies", "levels"}) {
    root += ",\"" + std::string(list) + "\":";
    if (list == key) {
      root += "[\n" + std::string(items) + "\n]";
      placed = true;
    } else {
      root += "[]";
    }
  }
  if (!placed) root += ",\"" + std::string(key) + "\":[\n" + std::string(items) + "\n]";
  return root + "}";
}

// `record` (an object) with one more member whose value starts a line of its own.
inline std::string with_member(std::string_view record, std::string_view key, std::string_view value) {
  std::string out(record.substr(0, record.rfind('}')));
  return out + ",\"" + std::string(key) + "\":\n" + std::string(value) + "}";
}

inline std::string text_of(const kr_sim::config::LoadResult& result) {
  return result ? "ok" : result.error().to_string();
}

// Windows of a few bytes cut every token of a short text somewhere; the file is read so.
inline constexpr std::size_t small_windows[] = {1, 5};
inline constexpr std::size_t small_text = std::size_t{1} << 16;

// "ok", or the text of the error that reading `text` gives, whatever window it is read through.
inline std::string outcome(std::string_view text) {
  const std::string whole = text_of(kr_sim::config::parse_game_config(text));
  if (text.size() <= small_text) {
    for (const std::size_t window : small_windows) {
      EXPECT_EQ(text_of(kr_sim::config::parse_game_config(text, window)), whole) << "window " << window;
    }
  }
  return whole;
}

inline kr_sim::config::GameConfig parse(std::string_view text) {
  kr_sim::config::LoadResult result = kr_sim::config::parse_game_config(text);
  if (!result) return {};
  if (text.size() <= small_text) {
    for (const std::size_t window : small_windows) {
      const kr_sim::config::LoadResult cut = kr_sim::config::parse_game_config(text, window);
      EXPECT_TRUE(cut && cut.value() == result.value()) << "window " << window;
    }
  }
  return std::move(result).value();
}

}  // namespace config_fixture
