/*
 * Parses a colour string by stripping the leading "#" signs, checking the length and reading three
 * pairs of digits, with a fallback in place of an error at each stage.
 */
#include "config/hex_color.hpp"

#include <optional>

namespace kestrune::config {
namespace {

std::optional<unsigned> hex_digit(char c) {
  if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<unsigned>(c - 'A' + 10);
  return std::nullopt;
}

// Two digits, or "+" and one digit (the way an unsigned byte may be written); else none.
std::optional<unsigned> hex_byte(char first, char second) {
  const auto low = hex_digit(second);
  if (!low) return std::nullopt;
  if (first == '+') return *low;
  const auto high = hex_digit(first);
  if (!high) return std::nullopt;
  return *high * 16 + *low;
}

// Needs a pair of two characters, which the length check in parse_hex_color ensures. "80" gives
// 128 / 255, about 0.5, "+8" gives 8 / 255, and "g0" gives 1.
float channel(std::string_view pair) {
  const auto value = hex_byte(pair[0], pair[1]);
  return value ? static_cast<float>(*value) / 255.0f : 1.0f;
}

}  // namespace

engine::render::Color parse_hex_color(std::string_view text) {
  const auto start = text.find_first_not_of('#');
  // Empty text or nothing but "#" leaves an empty view, which the length check turns into white.
  const std::string_view digits = start == std::string_view::npos ? std::string_view{} : text.substr(start);
  if (digits.size() != 6) return engine::render::Color::white();
  return engine::render::Color::srgb(channel(digits.substr(0, 2)), channel(digits.substr(2, 2)),
                                     channel(digits.substr(4, 2)), 1.0f);
}

}  // namespace kestrune::config
