/*
 * Brings loaded or edited settings into range and keeps the star and unlock records. Stars are
 * filed under a text key of level and difficulty, which reading and writing both get from
 * star_key.
 */
#include "save/save_data.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace kestrune::save {
namespace {

float clamp_volume(float v, float fallback) {
  if (!std::isfinite(v)) return fallback;
  return std::clamp(v, 0.0f, 1.0f);
}

}  // namespace

void clamp_settings(GameSettings& settings) {
  const GameSettings defaults;
  settings.music_volume = clamp_volume(settings.music_volume, defaults.music_volume);
  settings.sfx_volume = clamp_volume(settings.sfx_volume, defaults.sfx_volume);
  // An infinite scale becomes 0, the automatic choice, and not the maximum.
  if (!std::isfinite(settings.render_scale) || settings.render_scale < 0.0f) {
    settings.render_scale = 0.0f;
  }
  settings.render_scale = std::min(settings.render_scale, max_render_scale);
}

std::optional<std::string> star_key(std::size_t level, std::uint8_t difficulty) {
  if (difficulty >= std::size(difficulty_names)) return std::nullopt;
  return std::to_string(level) + ":" + std::string(difficulty_names[difficulty]);
}

std::uint8_t SaveData::level_stars(std::size_t level, std::uint8_t difficulty) const {
  const auto key = star_key(level, difficulty);
  if (!key) return 0;
  // Looks up with find, so asking about an unplayed level adds no entry.
  const auto it = stars.find(*key);
  return it == stars.end() ? 0 : it->second;
}

void SaveData::set_stars(std::size_t level, std::uint8_t difficulty, std::uint8_t new_stars,
                         std::size_t level_count) {
  if (const auto key = star_key(level, difficulty)) {
    auto& stored = stars[*key];
    // A new key starts at 0 and a worse result never lowers a stored one.
    stored = std::max(stored, new_stars);
  }
  // level + 2 saturates rather than wrapping for an absurd index.
  const std::size_t next = level > level_count ? level_count : std::min(level_count, level + 2);
  unlocked_levels = std::max<std::uint64_t>(unlocked_levels, next);
}

}  // namespace kestrune::save
