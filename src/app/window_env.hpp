#pragma once
// The window the game opens, described by environment variables.
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "app/env.hpp"
#include "engine/window/window.hpp"

namespace kestrune::app {

struct WindowResolution {
  bool has_override = false;
  float scale_override = 1.0f;
  std::uint32_t physical_width = 1280;
  std::uint32_t physical_height = 720;
  float scale_factor = 1.0f;
  bool operator==(const WindowResolution&) const = default;
};

// Digits with an optional leading "+" that fit 32 bits; none otherwise.
std::optional<std::uint32_t> parse_unsigned_decimal(std::string_view text);
// Digits with an optional leading "+" or "-" that fit 32 bits; none otherwise.
std::optional<std::int32_t> parse_signed_decimal(std::string_view text);

// KR_WINDOW as "<width>x<height>", with KR_WINDOW_SCALE as the scale override when it is valid.
// Anything else gives 1280 by 720 without an override. A zero size, or a scale that is not a
// positive finite number, falls back to the default with a warning.
WindowResolution window_resolution_from_env(const Env& env = process_env);

// KR_WINDOW_POS as "<x>,<y>"; none when absent or malformed.
std::optional<std::pair<std::int32_t, std::int32_t>> window_position_from_env(const Env& env = process_env);

// Run condition: KR_TRAILER is not set.
bool trailer_mode_off();

// The game's window: size and scale from KR_WINDOW, no vsync with KR_BENCH, a given position
// also without decorations and without taking focus.
engine::window::WindowSettings window_settings_from_env(const Env& env = process_env);

}  // namespace kestrune::app
