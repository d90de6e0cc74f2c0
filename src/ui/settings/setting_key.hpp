/*
 * Numbers each setting, and the number doubles as the index of its entry in the label table, so
 * the two orders must stay the same.
 */
#pragma once
// The setting a settings row changes, in screen order.
#include <cstdint>

namespace kestrune::ui::settings {

enum class SettingKey : std::uint8_t {
  QualityPreset = 0,
  AntiAliasing = 1,
  Sharpening = 2,
  AmbientOcclusion = 3,
  Bloom = 4,
  MotionBlur = 5,
  ProjectileLights = 6,
  Shadows = 7,
  SceneryShadows = 8,
  ContactShadows = 9,
  TextureDetail = 10,
  SceneryDensity = 11,
  EffectsQuality = 12,
  FullScreen = 13,
  RenderResolution = 14,
  VSync = 15,
  FrameRateLimit = 16,
  ShowFps = 17,
  ColourBlindMode = 18,
  MusicVolume = 19,
  EffectsVolume = 20,
};

// One past the last value; it sizes the label table.
inline constexpr std::uint8_t setting_key_count = 21;

}  // namespace kestrune::ui::settings
