/*
 * Turns codex button presses and Escape into changes of the screen and the save, then carries
 * those changes on within the same frame. The handler first gathers the actions and then applies
 * them in order, writing the save back at most once. The later systems return early unless a
 * resource they watch was marked changed, so the chain must keep the handler ahead of them.
 * Visibility is derived from the screen and the game state, never stored separately.
 */
#include "ui/codex/codex_systems.hpp"

#include <variant>
#include <vector>

#include "ui/codex/stars.hpp"
#include "ui/mod/game_ui_plugin.hpp"

namespace kestrune::ui::codex {

using namespace engine::prelude;

namespace {

// True when the save changed.
bool apply_codex_action(const CodexAction& action, const kr_sim::config::GameConfig& config,
                        ResMut<screens::UiScreen>& screen, save::SaveData& save) {
  if (std::holds_alternative<codex_action::Open>(action)) {
    screen->codex_open = true;
  } else if (std::holds_alternative<codex_action::Close>(action)) {
    screen->codex_open = false;
  } else if (const auto* buy = std::get_if<codex_action::BuyRank>(&action)) {
    return buy_rank(config, save, buy->branch);
  } else if (std::holds_alternative<codex_action::RefundAll>(action)) {
    // An empty list reads as rank zero in each branch, and spent stars are computed from this
    // list, so clearing it is the whole refund.
    save.codex.clear();
    return true;
  }
  return false;
}

}  // namespace

void handle_codex_actions(
    Query<const engine::ui::Interaction&, const UiAction&, Changed<engine::ui::Interaction>, Without<theme::Disabled>>
        buttons,
    Res<engine::input::InputState> input, Res<state::LoadedConfig> config, ResMut<screens::UiScreen> screen,
    ResMut<save::SaveData> save) {
  std::vector<CodexAction> actions;
  // The Changed filter makes a held button count once, when it becomes pressed, and disabled
  // buttons never reach this loop.
  for (auto [interaction, action] : buttons)
    if (interaction == engine::ui::Interaction::Pressed)
      if (const auto* codex = std::get_if<UiAction::Codex>(&action.value)) actions.push_back(codex->action);
  if (screen.get().codex_open && input->keys.just_pressed(engine::input::KeyCode::Escape))
    actions.push_back(codex_action::Close{});
  if (actions.empty()) return;
  // Purchases work on a copy, so a refused purchase leaves the save unmarked.
  save::SaveData next = save.get();
  bool save_changed = false;
  for (const CodexAction& action : actions)
    save_changed = apply_codex_action(action, *config->config, screen, next) || save_changed;
  if (save_changed) *save = std::move(next);
}

void sync_codex_ranks(Res<save::SaveData> save, ResMut<state::LevelState> level) {
  if (!save.is_changed()) return;
  // Other save changes pass the check above too; comparing first avoids writing the level state
  // when the ranks are equal.
  if (level.get().codex != save->codex) level->codex = save->codex;
}

void show_codex_backdrop(Res<screens::UiScreen> screen, Res<State<state::GameState>> state,
                         Query<engine::ui::Node&, With<CodexBackdrop>> backdrops) {
  if (!screen.is_changed() && !state.is_changed()) return;
  if (backdrops.count() != 1) return;
  // Open settings only hide the backdrop: codex_open stays set, so it can return when they close.
  const bool shown = screen->codex_open && state->get() == state::GameState::MainMenu &&
                     screen->menu == screens::MenuPage::LevelSelect && !screen->settings_open;
  const auto display = shown ? engine::ui::Display::Flex : engine::ui::Display::None;
  backdrops.for_each([display](Mut<engine::ui::Node> node) {
    if (node.get().display != display) node->display = display;
  });
}

void CodexPlugin::build(App& app) {
  app.add_systems(Startup, system(spawn_codex_overlay, "spawn_codex_overlay").after(UiStartup::assets));
  // After the hotkeys: closing first would let them see a closed codex and leave the level select too.
  app.add_systems(Update, chain(system(handle_codex_actions, "handle_codex_actions"),
                                system(sync_codex_ranks, "sync_codex_ranks"),
                                system(show_codex_backdrop, "show_codex_backdrop"),
                                system(build_codex_panel, "build_codex_panel"))
                              .after(UiChain::hotkeys));
}

}  // namespace kestrune::ui::codex
