/*
 * Turns a setting and the current settings record into the strings a row displays. Label, help and
 * tab come from a constant table indexed by the key's number, while the value text is worked out
 * from the record on each call, with nothing cached. Choices held as enums go through short name
 * lists, flags through pairs of fixed words, and numbers through small formatters. The preset has
 * no field of its own here: matching_quality_preset tells which preset the other fields add up to.
 */
#include "ui/settings/setting_labels.hpp"

#include <array>
#include <cmath>

#include "ui/settings/setting_steps.hpp"

namespace kestrune::ui::settings {

namespace {

using save::GameSettings;

// Entries stand in SettingKey order, since setting_info indexes by the key's number. Leaving one
// out would still compile, but it would shift those after it and leave the last key with an empty
// label.
constexpr std::array<SettingInfo, setting_key_count> infos = {{
    {"Quality preset", "Sets every graphics option at once. Changing any option on its own makes it Custom.",
     0},
    {"Anti-aliasing",
     "Smooths jagged edges. FXAA is the fastest, SMAA the sharpest, TAA the smoothest but can smear fast "
     "motion.",
     0},
    {"Sharpening", "Crisper detail after anti-aliasing; useful with TAA or a lower render resolution.", 0},
    {"Ambient occlusion", "Soft shading in corners and where objects meet. Higher costs more GPU time.", 0},
    {"Bloom", "The glow around bright lights, fire and magic.", 0},
    {"Motion blur", "Blurs fast movement, like a film camera.", 0},
    {"Projectile lights", "Bolts and spells light up the ground as they fly.", 0},
    {"Shadows", "Sun shadows: higher settings are sharper and reach further. Off is the fastest.", 0},
    {"Scenery shadows", "Rocks, trees and other scenery cast shadows too.", 0},
    {"Contact shadows", "Fine shadows where units and towers touch the ground.", 0},
    {"Texture detail", "Photographic ground, road and rock surfaces. Low uses the plain painted look.", 0},
    {"Scenery density",
     "How much grass, stones and small scenery covers the map. Applies from the next battle.", 0},
    {"Effects quality", "Particle density of explosions, spells and trails.", 0},
    {"Full screen", "Full screen or a window (also F11, or Alt+Enter).", 1},
    {"Render resolution",
     "The share of the screen's pixels the battlefield is drawn at; the interface stays sharp. Auto lowers "
     "it on "
     "Retina screens.",
     1},
    {"VSync", "Syncs frames to the display: no tearing. Off can lower input delay.", 1},
    {"Frame rate limit", "Caps the frame rate to save power and keep the computer cooler.", 1},
    {"Show FPS", "Frames per second in the corner of the screen.", 1},
    {"Colour-blind mode", "Blue and orange instead of green and red wherever the colour carries meaning.", 1},
    {"Music volume", "Volume of the music.", 2},
    {"Effects volume", "Volume of the battle and interface sounds.", 2},
}};

constexpr std::array<const char*, 5> anti_aliasing_names = {"Off", "FXAA", "SMAA", "SMAA Ultra", "TAA"};
constexpr std::array<const char*, 3> sharpening_names = {"Off", "Low", "High"};
constexpr std::array<const char*, 5> quality_names = {"Off", "Low", "Medium", "High", "Ultra"};
constexpr std::array<const char*, 4> preset_names = {"Low", "Medium", "High", "Ultra"};

// An enum value past its names (from a damaged save) reads as the first name rather than reading
// out of the table.
template <typename Enum, std::size_t N>
std::string name_of(Enum value, const std::array<const char*, N>& names) {
  // A negative value would become a huge index here, so the one comparison covers both ends.
  const auto i = static_cast<std::size_t>(value);
  return names[i < N ? i : 0];
}

std::string on_off(bool on) { return on ? "On" : "Off"; }
std::string high_low(bool high) { return high ? "High" : "Low"; }

// Rounds to the nearest whole percent: 0.854 becomes 85.4 and reads 85%.
std::string percent(float share) { return std::to_string(std::lround(share * 100.0f)) + "%"; }

std::string volume(float v) { return v > 0.0f ? percent(v) : "Off"; }

}  // namespace

// Returns a reference into the constant table, valid for the whole run; a key past the end gets
// the first entry, the quality preset.
const SettingInfo& setting_info(SettingKey key) {
  const auto i = static_cast<std::size_t>(key);
  return infos[i < infos.size() ? i : 0];
}

std::string setting_value_label(SettingKey key, const GameSettings& s) {
  switch (key) {
    case SettingKey::QualityPreset: {
      const std::uint8_t preset = matching_quality_preset(s);
      // No match is 255, beyond the four names, hence Custom.
      return preset < preset_names.size() ? preset_names[preset] : "Custom";
    }
    case SettingKey::AntiAliasing: return name_of(s.anti_aliasing, anti_aliasing_names);
    case SettingKey::Sharpening: return name_of(s.sharpening, sharpening_names);
    case SettingKey::AmbientOcclusion: return name_of(s.ambient_occlusion, quality_names);
    case SettingKey::Bloom: return on_off(s.bloom);
    case SettingKey::MotionBlur: return on_off(s.motion_blur);
    // The field stores the opposite of what the row shows.
    case SettingKey::ProjectileLights: return on_off(!s.disable_bullet_lights);
    case SettingKey::Shadows: return name_of(s.shadow_quality, quality_names);
    case SettingKey::SceneryShadows: return on_off(s.nature_shadows_enabled);
    case SettingKey::ContactShadows: return on_off(s.contact_shadows);
    case SettingKey::TextureDetail: return high_low(s.photo_textures);
    case SettingKey::SceneryDensity: return high_low(s.high_graphics);
    case SettingKey::EffectsQuality: return high_low(s.high_effects);
    case SettingKey::FullScreen: return on_off(s.fullscreen);
    // Zero or less reads Auto, in line with the 0 that heads the stepping list.
    case SettingKey::RenderResolution: return s.render_scale > 0.0f ? percent(s.render_scale) : "Auto";
    case SettingKey::VSync: return on_off(s.vsync);
    case SettingKey::FrameRateLimit:
      return s.frame_limit > 0 ? std::to_string(s.frame_limit) + " FPS" : "Unlimited";
    case SettingKey::ShowFps: return on_off(s.show_fps);
    case SettingKey::ColourBlindMode: return on_off(s.color_blind);
    case SettingKey::MusicVolume: return volume(s.music_volume);
    case SettingKey::EffectsVolume: return volume(s.sfx_volume);
  }
  // The cases cover every named key, so only a number outside the enum gets this empty text.
  return {};
}

}  // namespace kestrune::ui::settings
