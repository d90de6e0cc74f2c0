/*
 * Turns button presses and key presses into UiAction values and passes each one to
 * apply_ui_action. Buttons may yield several actions in one call and each is preceded by a click
 * sound, while keys yield at most one action and no sound. Escape is decided first, by game state;
 * the other keys count only during Gameplay. Two of the Escape cases change the context directly
 * and return no action.
 */
#include "ui/actions/handlers.hpp"

#include <array>
#include <vector>

namespace kestrune::ui {

using namespace engine::prelude;
using engine::input::KeyCode;
using screens::MenuPage;
using state::GameState;

void handle_button_clicks(Query<const engine::ui::Interaction&, const UiAction&, Changed<engine::ui::Interaction>,
                                Without<theme::Disabled>>
                              pressed,
                          ActionContext context, UiResources ui) {
  // The actions are copied out before the first is applied, so nothing an action does can disturb
  // the walk over the query.
  std::vector<UiAction> actions;
  for (auto [interaction, action] : pressed)
    if (interaction == engine::ui::Interaction::Pressed) actions.push_back(action);
  for (const UiAction& action : actions) {
    context.sfx.write({audio::Sfx::ui_click});
    apply_ui_action(action, context, ui);
  }
}

namespace {

// Undoes one layer for each press. With an ability armed, a build chosen and no entity selected,
// the first press disarms, the second drops the build and the third pauses.
std::optional<UiAction> escape_action(ActionContext& c, const UiResources& ui) {
  const screens::UiScreen& screen = ui.screen.get();
  switch (ui.state->get()) {
    case GameState::MainMenu:
      if (screen.settings_open) return UiAction::CloseSettings{};
      // These pages give Escape nothing to do. The settings test stands above, so settings opened
      // over the main page still close.
      if (screen.codex_open || screen.menu == MenuPage::Main || screen.menu == MenuPage::Gauntlet)
        return std::nullopt;
      return UiAction::BackToMenu{};
    case GameState::Gameplay:
      if (c.targeting.get().armed) {
        c.targeting->armed = false;
        return std::nullopt;
      }
      if (c.selected_build.get().tower) {
        c.selected_build->tower.reset();
        return std::nullopt;
      }
      if (c.selected_entity.get().entity) return UiAction::Deselect{};
      return UiAction::Pause{};
    case GameState::Paused:
      if (screen.settings_open) return UiAction::CloseSettings{};
      return UiAction::Resume{};
    case GameState::GameOver:
    case GameState::Victory:
      break;
  }
  return std::nullopt;
}

// The n-th tower (from 0) of the running configuration that the level has unlocked.
std::optional<std::string> unlocked_tower(const kr_sim::sim::Sim& sim, std::size_t n) {
  // Locked towers are skipped without being counted. With unlock levels 0, 2, 0 at level index 0,
  // n = 1 gives the third tower.
  for (const auto& tower : sim.config->towers) {
    if (tower.unlock_level > sim.level_index) continue;
    if (n == 0) return tower.id;
    --n;
  }
  return std::nullopt;
}

}  // namespace

std::optional<UiAction> hotkey_action(const engine::input::ButtonInput<KeyCode>& keys, ActionContext& c,
                                      const UiResources& ui) {
  // Returns even when Escape yields no action, so no other key of the same frame is looked at.
  if (keys.just_pressed(KeyCode::Escape)) return escape_action(c, ui);
  if (ui.state->get() != GameState::Gameplay) return std::nullopt;
  std::optional<UiAction> action;
  if (keys.just_pressed(KeyCode::Space)) action = UiAction::StartWave{};
  const auto& allowed = c.sim.get().allowed_abilities;
  constexpr std::array ability_keys = {KeyCode::Q, KeyCode::E, KeyCode::R};
  // The key picks a slot in the allowed list and the action carries the value stored there. With
  // {2, 5} allowed, E gives ability 5 and R gives nothing.
  for (std::size_t i = 0; i < ability_keys.size(); ++i)
    if (keys.just_pressed(ability_keys[i]) && i < allowed.size()) action = UiAction::UseAbility{allowed[i]};
  constexpr std::array digits = {KeyCode::Digit1, KeyCode::Digit2, KeyCode::Digit3, KeyCode::Digit4, KeyCode::Digit5,
                                 KeyCode::Digit6, KeyCode::Digit7, KeyCode::Digit8, KeyCode::Digit9};
  // A later match replaces an earlier one, so a digit wins over an ability key or Space and the
  // highest digit wins among digits. A digit without an unlocked tower leaves the earlier action
  // in place.
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (!keys.just_pressed(digits[i])) continue;
    if (auto tower = unlocked_tower(c.sim.get(), i)) action = UiAction::SelectBuild{std::move(*tower)};
  }
  return action;
}

void handle_hotkeys(std::optional<Res<engine::input::InputState>> input,
                    std::optional<Res<field_guide::FieldGuide>> guide, ActionContext context, UiResources ui,
                    std::optional<Res<visuals::cinematics::Cinematics>> cinematics) {
  // A missing guide or cinematics resource does not block the keys; missing input does.
  if (!input || (guide && (*guide)->open) || (cinematics && (*cinematics)->input_taken)) return;
  if (auto action = hotkey_action((*input)->keys, context, ui)) apply_ui_action(*action, context, ui);
}

}  // namespace kestrune::ui
