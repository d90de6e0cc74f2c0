/*
 * Turns environment text into window settings. Each number goes through a strict parser that must
 * consume the whole text and gives none otherwise; the size and position functions then fall back
 * to a default or to none, and window_settings_from_env combines their results. Variables are read
 * through the Env passed in, except in trailer_mode_off, which asks the process itself.
 */
#include "app/window_env.hpp"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "engine/log.hpp"

namespace kestrune::app {
namespace {

auto logger() { return engine::log::get("kestrune::main"); }

// Digits only, at least one, no overflow.
template <class T>
std::optional<T> parse_digits(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  for (char c : digits)
    if (c < '0' || c > '9') return std::nullopt;
  T value{};
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (ec != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

// A 32-bit float as the standard library writes one ("2", "1.5", "inf", "1e3"); none otherwise.
std::optional<float> parse_float(std::string_view text) {
  // from_chars takes no leading plus, so it is removed first. Words such as inf and nan do parse,
  // and the caller has to reject them.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  float value = 0.0f;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<std::uint32_t> parse_unsigned_decimal(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  return parse_digits<std::uint32_t>(text);
}

std::optional<std::int32_t> parse_signed_decimal(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // The magnitude is read unsigned and the sign applied in 64 bits, so that -2147483648 is
  // accepted while 2147483648 is refused. A lone sign leaves no digits and gives none.
  const auto magnitude = parse_digits<std::uint32_t>(text);
  if (!magnitude) return std::nullopt;
  const std::int64_t value = negative ? -static_cast<std::int64_t>(*magnitude) : *magnitude;
  if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
    return std::nullopt;
  return static_cast<std::int32_t>(value);
}

WindowResolution window_resolution_from_env(const Env& env) {
  const WindowResolution fallback;
  const auto value = env("KR_WINDOW");
  if (!value) return fallback;
  const auto x = value->find('x');
  // For 1920x1080 the split is at index 4, giving 1920 and 1080. With 1920x1080x2 the second part
  // is 1080x2, which is not all digits, so the default is returned without a warning.
  const auto width =
      x == std::string::npos ? std::nullopt : parse_unsigned_decimal(std::string_view(*value).substr(0, x));
  const auto height =
      x == std::string::npos ? std::nullopt : parse_unsigned_decimal(std::string_view(*value).substr(x + 1));
  if (!width || !height) return fallback;
  if (*width == 0 || *height == 0) {
    logger()->warn("KR_WINDOW={} has a zero size; using {}x{}", *value, fallback.physical_width,
                   fallback.physical_height);
    return fallback;
  }
  WindowResolution out;
  // A valid size alone sets the override: without KR_WINDOW_SCALE the scale is fixed at 1. The
  // scale variable is not read unless the size was accepted.
  out.has_override = true;
  out.physical_width = *width;
  out.physical_height = *height;
  if (const auto scale_text = env("KR_WINDOW_SCALE")) {
    const auto scale = parse_float(*scale_text);
    // 1.5 is taken; 0, -1 and inf parse but are refused with a warning; text that does not parse
    // leaves the scale at 1 silently.
    if (scale && std::isfinite(*scale) && *scale > 0.0f) {
      out.scale_override = *scale;
    } else if (scale) {
      logger()->warn("KR_WINDOW_SCALE={} is not a positive finite scale; using 1", *scale_text);
    }
  }
  return out;
}

std::optional<std::pair<std::int32_t, std::int32_t>> window_position_from_env(const Env& env) {
  const auto value = env("KR_WINDOW_POS");
  if (!value) return std::nullopt;
  const auto comma = value->find(',');
  if (comma == std::string::npos) return std::nullopt;
  // The text -100,50 gives -100 and 50. Spaces are not skipped, so a blank after the comma makes
  // the whole position none.
  const auto x = parse_signed_decimal(std::string_view(*value).substr(0, comma));
  const auto y = parse_signed_decimal(std::string_view(*value).substr(comma + 1));
  if (!x || !y) return std::nullopt;
  return std::pair{*x, *y};
}

// Presence decides, not the value: KR_TRAILER=0 also counts as set.
bool trailer_mode_off() { return !env_is_set(process_env, "KR_TRAILER"); }

engine::window::WindowSettings window_settings_from_env(const Env& env) {
  engine::window::WindowSettings settings;
  settings.title = "Ostra Vane";
  const WindowResolution resolution = window_resolution_from_env(env);
  settings.physical_size = {resolution.physical_width, resolution.physical_height};
  if (resolution.has_override) settings.scale_factor_override = resolution.scale_override;
  settings.present_mode = env_is_set(env, "KR_BENCH") ? engine::window::PresentMode::AutoNoVsync
                                                      : engine::window::PresentMode::AutoVsync;
  const auto position = window_position_from_env(env);
  if (position) settings.position = glm::ivec2(position->first, position->second);
  settings.decorations = !position.has_value();
  settings.focused = !position.has_value();
  settings.resizable = true;
  settings.visible = true;
  return settings;
}

}  // namespace kestrune::app
