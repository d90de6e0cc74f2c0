#pragma once
// The settings overlay: three tabs of setting rows, each a label and a value between two arrows,
// a help line that follows the pointer, and "Restore Defaults" and "Done". Built once; its roots
// are shown by show_screen_roots.
#include <initializer_list>
#include <string_view>

#include "engine/prelude.hpp"
#include "engine/ui/text.hpp"
#include "ui/settings/setting_key.hpp"
#include "ui/settings/setting_labels.hpp"
#include "ui/theme/builders.hpp"
#include "ui/theme/ui_assets.hpp"

namespace kestrune::ui::settings {

// The body of one tab.
struct SettingsTabBody {
  SettingsTab tab = 0;
};
struct SettingsTabButton {
  SettingsTab tab = 0;
};
// The text of a row's value.
struct SettingValueText {
  SettingKey key = SettingKey::QualityPreset;
};
// The help line at the foot of the panel.
struct SettingsHintText {};

inline constexpr std::string_view default_setting_hint = "Point at a setting to see what it does.";

// An arrow button and its glyph; the caller spawns the glyph under the button.
struct CycleArrow {
  theme::ButtonBundle button;
  theme::TextBundle glyph;
};
// "‹" for a negative delta, "›" otherwise.
CycleArrow cycle_arrow(SettingKey key, const theme::UiAssets& assets, std::int8_t delta);

void setting_row(engine::ecs::ChildBuilder& parent, const theme::UiAssets& assets, SettingKey key);

// A titled column with one row per key; `font` is the display font of its title.
void settings_section(engine::ecs::ChildBuilder& parent, const theme::UiAssets& assets,
                      const theme::FontHandle& font, std::string_view title,
                      std::initializer_list<SettingKey> keys);

// Spawns the whole overlay, hidden.
void spawn_settings_screen(engine::ecs::Commands& commands, const theme::UiAssets& assets);

}  // namespace kestrune::ui::settings
