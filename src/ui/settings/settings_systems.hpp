#pragma once
// The settings overlay's systems: the shown tab, the help line under the pointer and the value
// labels. Each writes a node, outline or text only when its value differs.
#include "engine/prelude.hpp"
#include "engine/ui/interaction.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/style.hpp"
#include "engine/ui/text.hpp"
#include "save/save_data.hpp"
#include "ui/screens/ui_screen.hpp"
#include "ui/settings/settings_screen.hpp"

namespace kestrune::ui::settings {

// When UiScreen changed: the chosen tab's body shows, the others are hidden, and its button is
// outlined in gold.
void update_settings_tabs(engine::prelude::Res<screens::UiScreen> screen,
                          engine::prelude::Query<const SettingsTabBody&, engine::ui::Node&> bodies,
                          engine::prelude::Query<const SettingsTabButton&, engine::ui::Outline&> buttons);

// Every frame: the help of the setting under the pointer, or the default line.
void show_setting_help(
    engine::prelude::Query<const SettingKey&, const engine::ui::Interaction&> keys,
    engine::prelude::Query<engine::ui::Text&, engine::prelude::With<SettingsHintText>> hints);

// When GameSettings changed: every value label from the current settings.
void update_setting_values(engine::prelude::Res<save::GameSettings> settings,
                           engine::prelude::Query<const SettingValueText&, engine::ui::Text&> values);

}  // namespace kestrune::ui::settings
