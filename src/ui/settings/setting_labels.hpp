#pragma once
// What the settings screen shows of each setting: its label, its help line, its tab and the text
// of its current value.
#include <cstdint>
#include <string>
#include <string_view>

#include "save/save_data.hpp"
#include "ui/settings/setting_key.hpp"

namespace kestrune::ui::settings {

// 0 Graphics, 1 Display, 2 Sound; the value of UiScreen.settings_tab.
using SettingsTab = std::uint8_t;

struct SettingInfo {
  std::string_view label;
  std::string_view help;
  SettingsTab tab = 0;
};

const SettingInfo& setting_info(SettingKey key);

// The value as the row shows it, from the current settings; values outside the choice lists
// are labelled by the general rule (75 FPS, 60%).
std::string setting_value_label(SettingKey key, const save::GameSettings& settings);

}  // namespace kestrune::ui::settings
