/*
 * Pure functions that turn an aura key, an enemy id or a maximum health into a number for the
 * enemy's view.
 */
#include "enemies/components.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace kestrune::enemies {

std::uint8_t aura_kind(std::string_view key) {
  // The position in this list is the returned kind, so reordering renumbers the auras.
  static constexpr std::array<std::string_view, 11> keys = {"rage", "brood", "ember", "ghost", "shaman", "dust",
                                                             "frost", "void", "boss", "boss_fire", "runes"};
  for (std::size_t i = 0; i < keys.size(); ++i)
    if (keys[i] == key) return static_cast<std::uint8_t>(i);
  return 255;
}

float enemy_lane(std::uint32_t id) {
  const std::uint32_t h = (id * 0x9E3779B9u) ^ ((id >> 7) * 0x85EBCA6Bu);
  return static_cast<float>(h % 10000u) / 5000.0f - 1.0f;
}

float bar_width(float max_health) {
  // 600 health gives 1.25; 60 or less gives 0.9.
  return std::clamp(std::log10(std::max(max_health / 60.0f, 1.0f)) * 0.35f + 0.9f, 0.8f, 1.8f);
}

}  // namespace kestrune::enemies
