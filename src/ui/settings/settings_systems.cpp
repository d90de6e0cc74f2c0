/*
 * Keeps the spawned overlay in step with the current state, one way only: UiScreen drives the
 * tabs, Interaction the help line and GameSettings the value texts. The systems find their targets
 * by the components settings_screen.cpp attached, and none changes the resources it reads.
 */
#include "ui/settings/settings_systems.hpp"

#include <string>

#include "ui/theme/palette.hpp"

namespace kestrune::ui::settings {

using namespace engine::prelude;
using engine::ui::Display;
using engine::ui::Interaction;

void update_settings_tabs(Res<screens::UiScreen> screen,
                          Query<const SettingsTabBody&, engine::ui::Node&> bodies,
                          Query<const SettingsTabButton&, engine::ui::Outline&> buttons) {
  if (!screen.is_changed()) return;
  const SettingsTab shown = screen->settings_tab;
  bodies.for_each([&](const SettingsTabBody& body, Mut<engine::ui::Node> node) {
    const Display wanted = body.tab == shown ? Display::Flex : Display::None;
    // A change to UiScreen that leaves the tab alone also gets here, so the comparison avoids a
    // needless write.
    if (node.get().display != wanted) node->display = wanted;
  });
  buttons.for_each([&](const SettingsTabButton& tab, Mut<engine::ui::Outline> outline) {
    // Starting from a copy keeps the outline's other values; only the colour changes.
    engine::ui::Outline next = outline.get();
    next.color = tab.tab == shown ? theme::palette::gold : engine::ui::Color::transparent();
    outline.set_if_neq(next);
  });
}

void show_setting_help(Query<const SettingKey&, const Interaction&> keys,
                       Query<engine::ui::Text&, With<SettingsHintText>> hints) {
  auto hint = hints.single();
  if (!hint) return;
  std::string_view next = default_setting_hint;
  for (auto [key, interaction] : keys) {
    // The first key with an interaction wins. A row and its buttons share one key, so either gives
    // the same help.
    if (interaction == Interaction::None) continue;
    next = setting_info(key).help;
    break;
  }
  auto& text = hint.value;
  if (text.get().value != next) text->value = std::string(next);
}

void update_setting_values(Res<save::GameSettings> settings,
                           Query<const SettingValueText&, engine::ui::Text&> values) {
  if (!settings.is_changed()) return;
  // All labels are redone on any change, since one press on the preset can alter many rows.
  values.for_each([&](const SettingValueText& value, Mut<engine::ui::Text> text) {
    std::string next = setting_value_label(value.key, *settings);
    if (text.get().value != next) text->value = std::move(next);
  });
}

}  // namespace kestrune::ui::settings
