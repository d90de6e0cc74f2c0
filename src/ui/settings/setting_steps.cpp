/*
 * Changes a settings record in place, one press at a time. step_setting first tries the key as a
 * plain flag, then picks a stepper by kind; the stepper finds the current value's position in an
 * ordered list, moves it with step_position and writes back the choice found there. Presets span
 * many fields: applying one writes them together, and the active one is not stored but recognised
 * by comparing the record with each preset in turn. No state is kept between calls.
 */
#include "ui/settings/setting_steps.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace kestrune::ui::settings {

namespace {

using save::AntiAliasing;
using save::GameSettings;
using save::QualityLevel;
using save::Sharpening;

// The shared stepping rule over a list of `count` choices.
std::size_t step_position(std::size_t position, std::size_t count, std::int8_t delta) {
  // Zero comes from a single button that has to reach every choice, so it wraps: of 5 choices, 3
  // goes to 4 and 4 goes to 0.
  if (delta == 0) return position + 1 < count ? position + 1 : 0;
  // Signed arithmetic lets position 0 with delta -1 become -1, which the clamp brings back to 0;
  // unsigned, it would wrap to a huge number.
  const long next = static_cast<long>(position) + delta;
  return static_cast<std::size_t>(std::clamp(next, 0L, static_cast<long>(count) - 1));
}

template <typename Enum>
void step_enum(Enum& field, std::size_t count, std::int8_t delta) {
  std::size_t position = static_cast<std::size_t>(field);
  if (position >= count) position = 0;  // a value outside the list starts from the first choice
  field = static_cast<Enum>(step_position(position, count, delta));
}

// Off is position 0 and on is 1, so +1 switches on, -1 switches off and 0 toggles.
void step_flag(bool& flag, std::int8_t delta) { flag = step_position(flag ? 1 : 0, 2, delta) == 1; }

// This is the stepping order: 0 is Auto, and from 1.0 a step of +1 lowers the resolution to 0.85.
constexpr std::array<float, 5> render_scales = {0.0f, 1.0f, 0.85f, 0.7f, 0.5f};
constexpr std::array<std::uint32_t, 6> frame_limits = {0, 30, 60, 120, 144, 240};

void step_render_scale(float& scale, std::int8_t delta) {
  std::size_t position = 0;
  // A near match is enough, since a float may differ slightly from its list entry. An unlisted
  // scale, say 0.6, starts from Auto, so +1 gives 1.0.
  for (std::size_t i = 0; i < render_scales.size(); ++i)
    if (std::abs(scale - render_scales[i]) < 0.01f) {
      position = i;
      break;
    }
  scale = render_scales[step_position(position, render_scales.size(), delta)];
}

void step_frame_limit(std::uint32_t& limit, std::int8_t delta) {
  const auto found = std::find(frame_limits.begin(), frame_limits.end(), limit);
  // An unlisted limit such as 75 counts as position 0, so +1 gives 30 and -1 gives 0, unlimited.
  const std::size_t position = found == frame_limits.end() ? 0 : static_cast<std::size_t>(found - frame_limits.begin());
  limit = frame_limits[step_position(position, frame_limits.size(), delta)];
}

void step_preset(GameSettings& settings, std::int8_t delta) {
  const std::uint8_t current = matching_quality_preset(settings);
  // Custom has no position to step from, so -1 lands on Medium, and +1 or 0 on High.
  if (current == no_quality_preset) {
    apply_quality_preset(settings, delta < 0 ? 1 : 2);
    return;
  }
  apply_quality_preset(settings, static_cast<std::uint8_t>(step_position(current, 4, delta)));
}

// Points into the caller's record, or is null for keys that are not plain flags. ProjectileLights
// is left out because its field is inverted, so step_setting handles it separately.
bool* flag_of(SettingKey key, GameSettings& s) {
  switch (key) {
    case SettingKey::Bloom: return &s.bloom;
    case SettingKey::MotionBlur: return &s.motion_blur;
    case SettingKey::SceneryShadows: return &s.nature_shadows_enabled;
    case SettingKey::ContactShadows: return &s.contact_shadows;
    case SettingKey::TextureDetail: return &s.photo_textures;
    case SettingKey::SceneryDensity: return &s.high_graphics;
    case SettingKey::EffectsQuality: return &s.high_effects;
    case SettingKey::FullScreen: return &s.fullscreen;
    case SettingKey::VSync: return &s.vsync;
    case SettingKey::ShowFps: return &s.show_fps;
    case SettingKey::ColourBlindMode: return &s.color_blind;
    default: return nullptr;
  }
}

}  // namespace

void step_setting(SettingKey key, GameSettings& settings, std::int8_t delta) {
  if (bool* flag = flag_of(key, settings)) {
    step_flag(*flag, delta);
    return;
  }
  switch (key) {
    case SettingKey::QualityPreset: step_preset(settings, delta); break;
    case SettingKey::AntiAliasing: step_enum(settings.anti_aliasing, 5, delta); break;
    case SettingKey::Sharpening: step_enum(settings.sharpening, 3, delta); break;
    case SettingKey::AmbientOcclusion: step_enum(settings.ambient_occlusion, 5, delta); break;
    case SettingKey::Shadows: step_enum(settings.shadow_quality, 5, delta); break;
    case SettingKey::ProjectileLights: {
      // The choices read "lights off" then "lights on", the field says the opposite.
      bool lights_on = !settings.disable_bullet_lights;
      step_flag(lights_on, delta);
      settings.disable_bullet_lights = !lights_on;
      break;
    }
    case SettingKey::RenderResolution: step_render_scale(settings.render_scale, delta); break;
    case SettingKey::FrameRateLimit: step_frame_limit(settings.frame_limit, delta); break;
    case SettingKey::MusicVolume: settings.music_volume = step_volume(delta, settings.music_volume); break;
    case SettingKey::EffectsVolume: settings.sfx_volume = step_volume(delta, settings.sfx_volume); break;
    default: break;
  }
}

void apply_quality_preset(GameSettings& s, std::uint8_t preset) {
  struct Preset {
    AntiAliasing anti_aliasing;
    Sharpening sharpening;
    QualityLevel shadows;
    QualityLevel ambient_occlusion;
    bool contact_shadows;
    bool full;  // scenery shadows, dense scenery, full effects, photo textures, projectile lights
  };
  static constexpr std::array<Preset, 4> presets = {{
      {AntiAliasing::fxaa, Sharpening::off, QualityLevel::low, QualityLevel::off, false, false},
      {AntiAliasing::smaa, Sharpening::off, QualityLevel::medium, QualityLevel::low, false, true},
      {AntiAliasing::smaa, Sharpening::off, QualityLevel::high, QualityLevel::medium, false, true},
      {AntiAliasing::smaa_ultra, Sharpening::low, QualityLevel::ultra, QualityLevel::high, true, true},
  }};
  const Preset& p = presets[std::min<std::size_t>(preset, 3)];
  s.anti_aliasing = p.anti_aliasing;
  s.sharpening = p.sharpening;
  s.shadow_quality = p.shadows;
  s.ambient_occlusion = p.ambient_occlusion;
  s.contact_shadows = p.contact_shadows;
  // The same in all four presets, so with bloom off the record matches none of them. Motion blur
  // is not written here and so has no say in the match.
  s.bloom = true;
  s.nature_shadows_enabled = p.full;
  s.high_graphics = p.full;
  s.high_effects = p.full;
  s.photo_textures = p.full;
  s.disable_bullet_lights = !p.full;
}

std::uint8_t matching_quality_preset(const GameSettings& settings) {
  for (std::uint8_t preset = 0; preset < 4; ++preset) {
    // Fields the preset does not write are equal in copy and original, so display and volume
    // settings cannot prevent a match.
    GameSettings copy = settings;
    apply_quality_preset(copy, preset);
    if (copy == settings) return preset;
  }
  return no_quality_preset;
}

float step_volume(std::int8_t delta, float volume) {
  std::array<float, 11> steps{};
  // Each tenth is computed directly, so rounding errors do not build up over many presses. From
  // 0.34 the nearest is 0.3, and +1 gives 0.4.
  for (std::size_t i = 0; i < steps.size(); ++i) steps[i] = static_cast<float>(i) / 10.0f;
  std::size_t position = 0;
  for (std::size_t i = 1; i < steps.size(); ++i)
    if (std::abs(volume - steps[i]) < std::abs(volume - steps[position])) position = i;
  return steps[step_position(position, steps.size(), delta)];
}

void restore_defaults(std::uint8_t tab, GameSettings& s) {
  // The defaults are whatever a newly built GameSettings holds. The preset needs no reset of its
  // own, as its label follows from the restored fields.
  const GameSettings d;
  if (tab == 0) {
    s.anti_aliasing = d.anti_aliasing;
    s.sharpening = d.sharpening;
    s.shadow_quality = d.shadow_quality;
    s.ambient_occlusion = d.ambient_occlusion;
    s.bloom = d.bloom;
    s.motion_blur = d.motion_blur;
    s.disable_bullet_lights = d.disable_bullet_lights;
    s.high_graphics = d.high_graphics;
    s.nature_shadows_enabled = d.nature_shadows_enabled;
    s.contact_shadows = d.contact_shadows;
    s.high_effects = d.high_effects;
    s.photo_textures = d.photo_textures;
  } else if (tab == 1) {
    s.fullscreen = d.fullscreen;
    s.render_scale = d.render_scale;
    s.vsync = d.vsync;
    s.frame_limit = d.frame_limit;
    s.show_fps = d.show_fps;
    s.color_blind = d.color_blind;
  } else {
    s.music_volume = d.music_volume;
    s.sfx_volume = d.sfx_volume;
  }
}

}  // namespace kestrune::ui::settings
