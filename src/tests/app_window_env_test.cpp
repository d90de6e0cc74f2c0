/*
 * Feeds made-up environment variables to the window functions and pins down which texts they
 * accept and what they fall back to. The functions take a lookup function instead of reading the
 * process environment, and env_of builds one over a map, so no case can disturb another. Size and
 * scale are judged separately: a bad size discards the whole resolution, while a bad scale only
 * falls back to 1. The last test checks how the parsed values end up in the window settings.
 */
#include "app/window_env.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace kestrune::app {
namespace {

// The returned function owns the map, so it outlives the argument. A name that is absent gives
// nullopt, which differs from a variable set to empty text.
Env env_of(std::map<std::string, std::string> vars) {
  return [vars = std::move(vars)](const char* name) -> std::optional<std::string> {
    auto it = vars.find(name);
    if (it == vars.end()) return std::nullopt;
    return it->second;
  };
}

TEST(WindowEnv, ResolutionFromTheVariables) {
  struct Case {
    std::map<std::string, std::string> vars;
    WindowResolution want;
  };
  // Default-constructed, so a rejected size must give exactly the same value as no variables at
  // all.
  const WindowResolution none;
  // The scale comes last in the call but second in the braces, ahead of the width and height.
  auto sized = [](std::uint32_t w, std::uint32_t h, float s) {
    return WindowResolution{true, s, w, h, 1.0f};
  };
  // Each number may have one leading plus and must fit 32 unsigned bits: 4294967295 is taken,
  // while 4294967296 is refused and does not wrap to 0. The whole text must match, so a leading
  // space, a capital X or a third part such as "x2" refuses it.
  const std::vector<Case> cases = {
      {{}, none},
      {{{"KR_WINDOW", "800x600"}}, sized(800, 600, 1.0f)},
      {{{"KR_WINDOW", "800x600"}, {"KR_WINDOW_SCALE", "2"}}, sized(800, 600, 2.0f)},
      {{{"KR_WINDOW", "800x600"}, {"KR_WINDOW_SCALE", "1.5"}}, sized(800, 600, 1.5f)},
      {{{"KR_WINDOW", "800x600"}, {"KR_WINDOW_SCALE", "big"}}, sized(800, 600, 1.0f)},
      {{{"KR_WINDOW", "+800x+600"}}, sized(800, 600, 1.0f)},
      {{{"KR_WINDOW", "4294967295x1"}}, sized(4294967295u, 1, 1.0f)},
      {{{"KR_WINDOW", "800X600"}}, none},
      {{{"KR_WINDOW", "x600"}}, none},
      {{{"KR_WINDOW", "800x"}}, none},
      {{{"KR_WINDOW", " 800x600"}}, none},
      {{{"KR_WINDOW", "-800x600"}}, none},
      {{{"KR_WINDOW", "800x600x2"}}, none},
      {{{"KR_WINDOW", "4294967296x600"}}, none},
      {{{"KR_WINDOW", "++800x600"}}, none},
      {{{"KR_WINDOW_SCALE", "2"}}, none},  // the scale alone does nothing
      // Sizes and scales no window can have fall back to the defaults.
      {{{"KR_WINDOW", "0x600"}}, none},
      {{{"KR_WINDOW", "800x0"}}, none},
      {{{"KR_WINDOW", "800x600"}, {"KR_WINDOW_SCALE", "inf"}}, sized(800, 600, 1.0f)},
      {{{"KR_WINDOW", "800x600"}, {"KR_WINDOW_SCALE", "nan"}}, sized(800, 600, 1.0f)},
      {{{"KR_WINDOW", "800x600"}, {"KR_WINDOW_SCALE", "0"}}, sized(800, 600, 1.0f)},
      {{{"KR_WINDOW", "800x600"}, {"KR_WINDOW_SCALE", "-2"}}, sized(800, 600, 1.0f)},
  };
  for (const Case& c : cases) {
    const WindowResolution got = window_resolution_from_env(env_of(c.vars));
    // Spells out the variables of the row, since a failed comparison alone would not tell which
    // case it was.
    std::string label;
    for (const auto& [k, v] : c.vars) label += k + "=" + v + " ";
    EXPECT_EQ(got, c.want) << label;
  }
}

TEST(WindowEnv, PositionFromTheVariable) {
  using Pos = std::optional<std::pair<std::int32_t, std::int32_t>>;
  // Both numbers must fit a signed 32-bit integer, so 2147483648 is one too many while -2147483648
  // still passes. "10, 20" fails on the space, "-,10" on a sign without digits and "1,2,3" on the
  // text left after the second number.
  const std::vector<std::pair<std::string, Pos>> cases = {
      {"-100,0", Pos{{-100, 0}}},
      {"+5,-7", Pos{{5, -7}}},
      {"-2147483648,2147483647", Pos{{-2147483648, 2147483647}}},
      {"2147483648,0", std::nullopt},
      {"10, 20", std::nullopt},
      {"10,", std::nullopt},
      {",10", std::nullopt},
      {"-,10", std::nullopt},
      {"10;20", std::nullopt},
      {"1,2,3", std::nullopt},
  };
  for (const auto& [value, want] : cases)
    EXPECT_EQ(window_position_from_env(env_of({{"KR_WINDOW_POS", value}})), want) << value;
  EXPECT_EQ(window_position_from_env(env_of({})), std::nullopt);
}

TEST(WindowEnv, WindowSettingsTakeTheVariables) {
  using engine::window::PresentMode;
  const auto plain = window_settings_from_env(env_of({}));
  EXPECT_EQ(plain.title, "Ostra Vane");
  EXPECT_EQ(plain.physical_size, glm::uvec2(1280, 720));
  EXPECT_EQ(plain.scale_factor_override, std::nullopt);
  EXPECT_EQ(plain.present_mode, PresentMode::AutoVsync);
  EXPECT_EQ(plain.position, std::nullopt);
  EXPECT_TRUE(plain.decorations);
  EXPECT_TRUE(plain.focused);
  EXPECT_TRUE(plain.resizable);
  EXPECT_TRUE(plain.visible);

  // KR_BENCH is empty but present, so its lookup returns an empty string and not nullopt.
  const auto placed = window_settings_from_env(env_of(
      {{"KR_WINDOW", "640x480"}, {"KR_WINDOW_SCALE", "2"}, {"KR_WINDOW_POS", "-100,0"}, {"KR_BENCH", ""}}));
  // The size is in physical pixels: a scale of 2 leaves it at 640x480 and goes only into the
  // override.
  EXPECT_EQ(placed.physical_size, glm::uvec2(640, 480));
  EXPECT_EQ(placed.scale_factor_override, 2.0f);
  EXPECT_EQ(placed.present_mode, PresentMode::AutoNoVsync);
  EXPECT_EQ(placed.position, glm::ivec2(-100, 0));
  EXPECT_FALSE(placed.decorations);
  EXPECT_FALSE(placed.focused);

  // The space makes the position invalid, and the window must then keep its border and focus like
  // one that was never placed.
  const auto bad_position = window_settings_from_env(env_of({{"KR_WINDOW_POS", "1, 2"}}));
  EXPECT_EQ(bad_position.position, std::nullopt);
  EXPECT_TRUE(bad_position.decorations);
  EXPECT_TRUE(bad_position.focused);
}

}  // namespace
}  // namespace kestrune::app
