/*
 * Checks how the settings screen's steps change a GameSettings value, and how quality presets are
 * recognised and defaults restored. Each case starts from default-constructed settings, puts them
 * into a starting state, calls step_setting or step_volume with a delta, and compares the outcome.
 * Delta 1 and -1 stand for the › and ‹ arrows, and 0 for a press on the value itself. No preset
 * index is set on the settings directly: matching_quality_preset works it out from the other
 * fields, so a single changed field can turn a preset into a custom mix.
 */
#include "ui/settings/setting_steps.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace kestrune::ui::settings {
namespace {

using save::AntiAliasing;
using save::GameSettings;
using save::QualityLevel;
using save::Sharpening;

TEST(QualityPreset, DefaultsAreHighAndStepping) {
  struct Case {
    std::string name;
    std::function<void(GameSettings&)> before;
    std::int8_t delta;
    std::uint8_t preset_after;
  };
  // The default settings already match preset 2, so this case needs no preparation.
  const auto high = [](GameSettings&) {};
  const auto ultra = [](GameSettings& s) { apply_quality_preset(s, 3); };
  // Changing one field of the defaults is enough to match no preset, which gives the custom state.
  const auto custom = [](GameSettings& s) { s.shadow_quality = QualityLevel::ultra; };
  // Presets run from 0 to 3. From 3, › stays at 3 while the value button wraps to 0. A custom mix
  // has no position of its own: › and the value button both land on 2 rather than 3, and ‹ lands
  // on 1, as it would from 2.
  const std::vector<Case> cases = {
      {"high ›", high, 1, 3},        {"high value", high, 0, 3},      {"high ‹", high, -1, 1},
      {"ultra ›", ultra, 1, 3},      {"ultra value", ultra, 0, 0},    {"custom ›", custom, 1, 2},
      {"custom value", custom, 0, 2}, {"custom ‹", custom, -1, 1},
  };
  for (const Case& c : cases) {
    GameSettings s;
    // The "high" rows only make sense if the defaults are preset 2, so a mismatch ends the test
    // here instead of failing every row.
    ASSERT_EQ(matching_quality_preset(s), 2);
    c.before(s);
    step_setting(SettingKey::QualityPreset, s, c.delta);
    EXPECT_EQ(matching_quality_preset(s), c.preset_after) << c.name;
  }
  // Wrapping from 3 to 0 must write the individual fields too. The projectile light flag is stored
  // as a "disable" flag, so the lowest preset sets it to true while the other flags become false.
  GameSettings low;
  apply_quality_preset(low, 3);
  step_setting(SettingKey::QualityPreset, low, 0);
  EXPECT_TRUE(low.disable_bullet_lights);
  EXPECT_FALSE(low.high_graphics);
  EXPECT_FALSE(low.high_effects);
  EXPECT_FALSE(low.photo_textures);
  EXPECT_EQ(low.anti_aliasing, AntiAliasing::fxaa);
}

TEST(QualityPreset, OnlyTheElevenFieldsDecide) {
  GameSettings s;
  s.shadow_quality = QualityLevel::ultra;
  EXPECT_EQ(matching_quality_preset(s), no_quality_preset);
  const std::vector<SettingKey> outside = {SettingKey::MotionBlur,      SettingKey::FullScreen, SettingKey::VSync,
                                           SettingKey::RenderResolution, SettingKey::FrameRateLimit,
                                           SettingKey::ShowFps,          SettingKey::ColourBlindMode,
                                           SettingKey::MusicVolume,      SettingKey::EffectsVolume};
  // Delta 0 is used because it wraps or inverts, whereas an arrow could leave a setting unchanged
  // at the end of its list. Whatever value results, the settings must still match preset 2.
  for (const SettingKey key : outside) {
    GameSettings t;
    step_setting(key, t, 0);
    EXPECT_EQ(matching_quality_preset(t), 2) << static_cast<int>(key);
  }
}

TEST(StepSetting, ListsStopAtTheEndsAndTheValueButtonCycles) {
  struct Case {
    std::string name;
    std::function<void(GameSettings&)> before;
    SettingKey key;
    std::int8_t delta;
    // A predicate rather than an expected value, since the rows check fields of different types.
    std::function<bool(const GameSettings&)> after;
  };
  // A stored value missing from its list counts as the first entry. Scale 0.6 is treated as 0.0,
  // so › gives 1.0 and ‹ stays at 0.0; limit 75 is treated as 0, so › gives 30. Scales descend
  // after 0.0, which is why › from 0.85 gives 0.7 and 0.5 is the last entry. Matching allows a
  // small tolerance, so 0.855 is found as 0.85.
  const std::vector<Case> cases = {
      {"AA off ‹ stays off", [](GameSettings& s) { s.anti_aliasing = AntiAliasing::off; }, SettingKey::AntiAliasing,
       -1, [](const GameSettings& s) { return s.anti_aliasing == AntiAliasing::off; }},
      {"AA taa value gives off", [](GameSettings& s) { s.anti_aliasing = AntiAliasing::taa; },
       SettingKey::AntiAliasing, 0, [](const GameSettings& s) { return s.anti_aliasing == AntiAliasing::off; }},
      {"sharpening high value gives off", [](GameSettings& s) { s.sharpening = Sharpening::high; },
       SettingKey::Sharpening, 0, [](const GameSettings& s) { return s.sharpening == Sharpening::off; }},
      {"shadows high › ultra", [](GameSettings&) {}, SettingKey::Shadows, 1,
       [](const GameSettings& s) { return s.shadow_quality == QualityLevel::ultra; }},
      {"AO medium ‹ low", [](GameSettings&) {}, SettingKey::AmbientOcclusion, -1,
       [](const GameSettings& s) { return s.ambient_occlusion == QualityLevel::low; }},
      {"flag ›", [](GameSettings&) {}, SettingKey::MotionBlur, 1, [](const GameSettings& s) { return s.motion_blur; }},
      {"flag value inverts", [](GameSettings&) {}, SettingKey::Bloom, 0, [](const GameSettings& s) { return !s.bloom; }},
      {"projectile lights ‹ switches them off", [](GameSettings&) {}, SettingKey::ProjectileLights, -1,
       [](const GameSettings& s) { return s.disable_bullet_lights; }},
      {"projectile lights › on", [](GameSettings& s) { s.disable_bullet_lights = true; },
       SettingKey::ProjectileLights, 1, [](const GameSettings& s) { return !s.disable_bullet_lights; }},
      {"scale 0.6 ›", [](GameSettings& s) { s.render_scale = 0.6f; }, SettingKey::RenderResolution, 1,
       [](const GameSettings& s) { return s.render_scale == 1.0f; }},
      {"scale 0.6 ‹", [](GameSettings& s) { s.render_scale = 0.6f; }, SettingKey::RenderResolution, -1,
       [](const GameSettings& s) { return s.render_scale == 0.0f; }},
      {"scale 0.6 value", [](GameSettings& s) { s.render_scale = 0.6f; }, SettingKey::RenderResolution, 0,
       [](const GameSettings& s) { return s.render_scale == 1.0f; }},
      {"scale 0.5 value", [](GameSettings& s) { s.render_scale = 0.5f; }, SettingKey::RenderResolution, 0,
       [](const GameSettings& s) { return s.render_scale == 0.0f; }},
      {"scale 0.5 ›", [](GameSettings& s) { s.render_scale = 0.5f; }, SettingKey::RenderResolution, 1,
       [](const GameSettings& s) { return s.render_scale == 0.5f; }},
      {"scale 0.855 counts as 0.85", [](GameSettings& s) { s.render_scale = 0.855f; },
       SettingKey::RenderResolution, 1, [](const GameSettings& s) { return s.render_scale == 0.7f; }},
      {"limit 240 value", [](GameSettings& s) { s.frame_limit = 240; }, SettingKey::FrameRateLimit, 0,
       [](const GameSettings& s) { return s.frame_limit == 0; }},
      {"limit 75 ›", [](GameSettings& s) { s.frame_limit = 75; }, SettingKey::FrameRateLimit, 1,
       [](const GameSettings& s) { return s.frame_limit == 30; }},
      {"out-of-range enum steps from the first", [](GameSettings& s) { s.sharpening = static_cast<Sharpening>(9); },
       SettingKey::Sharpening, 1, [](const GameSettings& s) { return s.sharpening == Sharpening::low; }},
  };
  for (const Case& c : cases) {
    GameSettings s;
    c.before(s);
    step_setting(c.key, s, c.delta);
    EXPECT_TRUE(c.after(s)) << c.name;
  }
}

TEST(StepVolume, TenthsWithTiesGoingDown) {
  struct Case {
    float volume;
    std::int8_t delta;
    float result;
  };
  // The volume is first rounded to a tenth, with a tie going down: 0.75 becomes 0.7, so › gives
  // 0.8 and ‹ gives 0.6. The arrows stop at 0.0 and 1.0, while the value button wraps from 1.0 to
  // 0.0.
  const std::vector<Case> cases = {
      {0.75f, 1, 0.8f}, {0.75f, -1, 0.6f}, {0.75f, 0, 0.8f}, {1.0f, 0, 0.0f},
      {0.0f, -1, 0.0f}, {0.33f, 1, 0.4f},  {1.0f, 1, 1.0f},  {0.8f, 1, 0.9f},
  };
  // The comparison is exact, so a result with accumulated float error would fail. The delta is
  // cast to int because an int8_t would be streamed as a character.
  for (const Case& c : cases) EXPECT_EQ(step_volume(c.delta, c.volume), c.result) << c.volume << " " << int(c.delta);
  // The defaults are 0.75 for music and 0.8 for effects, so one step up and one step down give 0.8
  // and 0.7.
  GameSettings s;
  step_setting(SettingKey::MusicVolume, s, 1);
  step_setting(SettingKey::EffectsVolume, s, -1);
  EXPECT_EQ(s.music_volume, 0.8f);
  EXPECT_EQ(s.sfx_volume, 0.7f);
}

TEST(RestoreDefaults, OneTabOnly) {
  // The fields checked after a reset are moved off their defaults first, so that a restored field
  // can be told from an untouched one.
  GameSettings changed;
  apply_quality_preset(changed, 0);
  changed.motion_blur = true;
  changed.fullscreen = true;
  changed.render_scale = 0.5f;
  changed.frame_limit = 60;
  changed.show_fps = true;
  changed.music_volume = 0.1f;
  changed.sfx_volume = 0.2f;
  changed.loadout = {"meteor"};

  // Each tab is reset on its own copy, so one reset cannot hide what another changed. Tab 1
  // restores the display fields and leaves preset 0 and the volumes alone.
  GameSettings display = changed;
  restore_defaults(1, display);
  EXPECT_FALSE(display.fullscreen);
  EXPECT_EQ(display.render_scale, 0.0f);
  EXPECT_EQ(display.frame_limit, 0u);
  EXPECT_FALSE(display.show_fps);
  EXPECT_EQ(matching_quality_preset(display), 0);
  EXPECT_EQ(display.music_volume, 0.1f);

  GameSettings graphics = changed;
  // Tab 0 also resets motion blur, although that field plays no part in matching a preset.
  restore_defaults(0, graphics);
  EXPECT_EQ(matching_quality_preset(graphics), 2);
  EXPECT_FALSE(graphics.motion_blur);
  EXPECT_TRUE(graphics.fullscreen);
  EXPECT_EQ(graphics.sfx_volume, 0.2f);

  GameSettings sound = changed;
  restore_defaults(2, sound);
  EXPECT_EQ(sound.music_volume, 0.75f);
  EXPECT_EQ(sound.sfx_volume, 0.8f);
  EXPECT_TRUE(sound.fullscreen);
  // The loadout belongs to none of the three tabs, so it must survive every reset.
  for (const GameSettings* s : {&display, &graphics, &sound}) EXPECT_EQ(s->loadout, changed.loadout);
}

}  // namespace
}  // namespace kestrune::ui::settings
