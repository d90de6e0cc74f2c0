#include "save/save_data.hpp"

#include <algorithm>
#include <cmath>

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
  if (!std::isfinite(settings.render_scale) || settings.render_scale < 0.0f) {
    settings.render_scale = 0.0f;
  }
  settings.render_scale = std::min(settings.render_scale, max_render_scale);
}

}  // namespace kestrune::save
