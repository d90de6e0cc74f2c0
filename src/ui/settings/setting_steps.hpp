#pragma once
// How one press changes one setting: choice lists, the four quality presets, volume steps and the
// per-tab reset. Plain functions over the settings record.
#include <cstdint>

#include "save/save_data.hpp"
#include "ui/settings/setting_key.hpp"

namespace kestrune::ui::settings {

inline constexpr std::uint8_t no_quality_preset = 255;  // shown as "Custom"

// -1 and +1 step towards the list's ends and stop there; 0 cycles to the next choice.
void step_setting(SettingKey key, save::GameSettings& settings, std::int8_t delta);

// 0 Low, 1 Medium, 2 High, 3 Ultra when all eleven preset fields match one, else 255.
std::uint8_t matching_quality_preset(const save::GameSettings& settings);

// Writes the preset's eleven fields; `preset` above 3 is taken as Ultra.
void apply_quality_preset(save::GameSettings& settings, std::uint8_t preset);

// The volume one step from `volume` in tenths; the nearest tenth is the start (a tie goes down).
float step_volume(std::int8_t delta, float volume);

// Resets the fields of one tab (0 graphics, 1 display, any other sound) to their defaults.
void restore_defaults(std::uint8_t tab, save::GameSettings& settings);

}  // namespace kestrune::ui::settings
