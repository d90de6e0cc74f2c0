/*
 * Carries out what a button or key asks for. apply_ui_action drops battle actions while the
 * autopilot plays, then picks a branch by the action's type; the branches change the screen,
 * settings or save, start levels through ActionContext, or send commands to the simulation. Tower
 * actions first go through selected_tower_id, which turns the selected view into a simulation id.
 * Sales and targeted abilities take more than one press, and SellConfirm and AbilityTargeting keep
 * what is pending between calls. Reads of changeable resources go through get(), writes through
 * ->.
 */
#include "ui/actions/dispatch.hpp"

#include <algorithm>
#include <type_traits>

#include "ui/settings/setting_steps.hpp"

namespace kestrune::ui {

using namespace engine::prelude;
using screens::MenuPage;
using state::GameState;
namespace command = kr_sim::sim::command;

namespace {

// Paused counts as running too, as does any other state besides MainMenu.
bool level_running(const UiResources& ui) { return ui.state->get() != GameState::MainMenu; }

bool in_campaign(const ActionContext& c) {
  return c.level_state.get().mode.kind == state::GameMode::Kind::Campaign;
}

// A count, not an index: level i is open when i < unlocked. The floor of 1 keeps level 0 open even
// when the save says 0.
std::uint64_t unlocked(const UiResources& ui) { return std::max<std::uint64_t>(ui.save.get().unlocked_levels, 1); }

// Abilities that wait for a point on the map before they are cast.
bool needs_target(const kr_sim::config::AbilityEffect& effect) {
  using E = kr_sim::config::AbilityEffect;
  return std::holds_alternative<E::Meteor>(effect.value) || std::holds_alternative<E::Barricade>(effect.value) ||
         std::holds_alternative<E::TimeRift>(effect.value);
}

kr_sim::sim::TargetMode next_target_mode(kr_sim::sim::TargetMode mode) {
  using M = kr_sim::sim::TargetMode;
  switch (mode) {
    case M::First: return M::Closest;
    case M::Closest: return M::Strongest;
    // Strongest leaves the switch for the return below, closing the cycle First, Closest,
    // Strongest, First.
    case M::Strongest: break;
  }
  return M::First;
}

// Sets the running choice and the saved one together so they cannot drift apart. The cast does no
// range check; callers pass 0 to 2.
void set_difficulty(ActionContext& c, UiResources& ui, std::uint8_t difficulty) {
  c.level_state->difficulty = difficulty;
  ui.save->difficulty = static_cast<save::Difficulty>(difficulty);
}

void sell_selected(ActionContext& c, const UiResources& ui, std::uint32_t tower) {
  const auto now = c.real_time->elapsed();
  const auto& pending = c.sell_confirm.get().pending;
  // The first press, a press for another tower and a late press all arm the sale anew. Armed at
  // 10.0 s, a press at 12.4 s sells, while one at 12.5 s starts over.
  if (!pending || pending->tower != tower || now - pending->armed_at >= sell_confirm_window) {
    c.sell_confirm->pending = PendingSale{tower, now};
    return;
  }
  // Cleared before the command, so a sale the simulation refuses needs two presses again.
  c.sell_confirm->pending.reset();
  if (!c.sim->apply(command::SellTower{tower}).is_ok()) return;
  c.sfx.write({audio::Sfx::sell});
  auto& views = c.entities->towers;
  if (const auto it = views.find(tower); it != views.end()) {
    // The view goes at once instead of waiting for spawn_missing_tower_views, which then finds no
    // entry for this id. Turret tops are matched by the view entity, so this runs before the entry
    // is erased.
    for (auto [top, turret] : ui.turrets)
      if (turret.tower == it->second) c.commands.entity(top).despawn_recursive();
    c.commands.entity(it->second).despawn_recursive();
    views.erase(it);
  }
  // The selected entity is being despawned, so the selection must not keep it.
  c.selected_entity->entity.reset();
}

void use_ability(ActionContext& c, const UiResources& ui, std::size_t index) {
  const auto& abilities = (*c.config)->abilities;
  // The index addresses both lists, so it is checked against both.
  if (index >= abilities.size() || index >= c.sim.get().ability_cooldowns.size()) return;
  if (ui.state->get() != GameState::Gameplay || c.sim.get().ability_cooldowns[index] > 0.0f) return;
  if (!needs_target(abilities[index].effect)) {
    c.sim->apply(command::CastAbility{index, {0.0f, 0.0f}});
    return;
  }
  c.selected_build->tower.reset();
  const AbilityTargeting& now = c.targeting.get();
  // Pressing the armed ability again disarms it, and another one takes over: with 1 armed,
  // pressing 1 gives {false, 1} and pressing 2 gives {true, 2}.
  c.targeting.set_if_neq(AbilityTargeting{!(now.armed && now.ability == index), index});
}

}  // namespace

// Gives nullopt when nothing is selected and when the selected entity carries no Tower.
std::optional<std::uint32_t> selected_tower_id(const ActionContext& context, const UiResources& ui) {
  const auto& selected = context.selected_entity.get().entity;
  const auto* tower = selected ? ui.towers.get(*selected) : nullptr;
  return tower ? std::optional(tower->sim_id) : std::nullopt;
}

// Exact comparison works because 1, 2 and 4 are exact floats; 4 and any unlisted speed go back to
// 1.
float next_game_speed(float speed) {
  if (speed == 1.0f) return 2.0f;
  if (speed == 2.0f) return 4.0f;
  return 1.0f;
}

// Removes the ability if present, otherwise appends it, making room once three are held. The
// loadout comes by value, so the caller's list changes only when the result is assigned.
std::vector<std::string> toggled_loadout(std::vector<std::string> loadout, const std::string& ability,
                                         const kr_sim::config::GameConfig& config, std::uint64_t unlocked_levels) {
  if (const auto it = std::find(loadout.begin(), loadout.end(), ability); it != loadout.end()) {
    loadout.erase(it);
    return loadout;
  }
  if (loadout.size() >= 3) {
    const auto unusable = std::find_if(loadout.begin(), loadout.end(), [&](const std::string& id) {
      const auto found = std::find_if(config.abilities.begin(), config.abilities.end(),
                                      [&](const auto& a) { return a.id == id; });
      // An id the configuration lacks, or one still locked, is unusable. With 2 unlocked levels,
      // unlock_level 1 is usable and 2 is not.
      return found == config.abilities.end() || found->unlock_level >= unlocked_levels;
    });
    // Without an unusable entry the oldest goes: adding d to a, b, c gives b, c, d, but if b is
    // locked it gives a, c, d.
    loadout.erase(unusable != loadout.end() ? unusable : loadout.begin());
  }
  loadout.push_back(ability);
  return loadout;
}

void apply_ui_action(const UiAction& action, ActionContext& c, UiResources& ui) {
  if (action.is_in_battle() && c.autopilot_active()) return;
  std::visit(
      [&](const auto& a) {
        using A = std::decay_t<decltype(a)>;
        if constexpr (std::is_same_v<A, UiAction::OpenLevelSelect>) {
          if (level_running(ui)) {
            // Outside the campaign a running battle ignores this action, so the run is not lost to
            // it.
            if (!in_campaign(c)) return;
            c.quit_to_menu();
          }
          ui.screen->settings_open = false;
          ui.screen->menu = MenuPage::LevelSelect;
        } else if constexpr (std::is_same_v<A, UiAction::BackToMenu>) {
          // Worked out before quit_to_menu so that it describes the run being left; it decides
          // which page opens.
          const bool left_run = level_running(ui) && !in_campaign(c);
          if (level_running(ui)) c.quit_to_menu();
          ui.screen->settings_open = false;
          ui.screen->menu = left_run ? MenuPage::Gauntlet : MenuPage::Main;
        } else if constexpr (std::is_same_v<A, UiAction::OpenCredits>) {
          ui.screen->menu = MenuPage::Credits;
        } else if constexpr (std::is_same_v<A, UiAction::OpenSettings>) {
          ui.screen->settings_open = true;
        } else if constexpr (std::is_same_v<A, UiAction::CloseSettings>) {
          ui.screen->settings_open = false;
        } else if constexpr (std::is_same_v<A, UiAction::Quit>) {
          ui.exit.write(engine::app::AppExit::success());
        } else if constexpr (std::is_same_v<A, UiAction::SetDifficulty>) {
          // The save names its difficulty from a three-entry table.
          if (a.difficulty > 2) return;
          set_difficulty(c, ui, a.difficulty);
        } else if constexpr (std::is_same_v<A, UiAction::PlayLevel>) {
          // Levels count from 0: with 1 unlocked, only level 0 passes.
          if (a.level >= unlocked(ui)) return;
          ui.screen->menu = MenuPage::InLevel;
          // Mode and challenge are set before play_level, which starts the level; a leftover
          // challenge would otherwise carry over.
          c.level_state->mode = state::GameMode::campaign();
          c.level_state->challenge = state::no_challenge;
          c.play_level(a.level);
        } else if constexpr (std::is_same_v<A, UiAction::PlayChallenge>) {
          const auto& save = ui.save.get();
          std::uint8_t best = 0;
          for (std::uint8_t d = 0; d < 3; ++d) best = std::max(best, save.level_stars(a.level, d));
          // A challenge needs at least one star on the level, on any of the three difficulties.
          if (best == 0) return;
          ui.screen->menu = MenuPage::InLevel;
          c.level_state->mode = state::GameMode::campaign();
          c.level_state->challenge = static_cast<std::uint8_t>(a.challenge);
          c.play_level(a.level);
        } else if constexpr (std::is_same_v<A, UiAction::ToggleLoadout>) {
          ui.settings->loadout = toggled_loadout(ui.settings.get().loadout, a.ability, **c.config, unlocked(ui));
        } else if constexpr (std::is_same_v<A, UiAction::SelectSettingsTab>) {
          ui.screen->settings_tab = a.tab;
        } else if constexpr (std::is_same_v<A, UiAction::StepSetting>) {
          settings::step_setting(a.key, *ui.settings, a.step);
        } else if constexpr (std::is_same_v<A, UiAction::RestoreDefaults>) {
          settings::restore_defaults(ui.screen.get().settings_tab, *ui.settings);
        } else if constexpr (std::is_same_v<A, UiAction::SkipTutorial>) {
          ui.save->tutorial_done = true;
        } else if constexpr (std::is_same_v<A, UiAction::Pause>) {
          if (ui.state->get() == GameState::Gameplay) c.pause_game();
        } else if constexpr (std::is_same_v<A, UiAction::Resume>) {
          // Only from the pause menu: elsewhere it would start the battle behind the menu.
          if (ui.state->get() != GameState::Paused) return;
          ui.screen->settings_open = false;
          // Pausing stopped the virtual clock; changing the state alone would leave it stopped.
          c.time->unpause();
          c.next_state->set(GameState::Gameplay);
        } else if constexpr (std::is_same_v<A, UiAction::RestartLevel>) {
          // Keeps the challenge and difficulty as they are, unlike NextLevel, which drops the
          // challenge.
          if (in_campaign(c)) c.play_level(c.level_state.get().level);
        } else if constexpr (std::is_same_v<A, UiAction::TryOnEasy>) {
          if (!in_campaign(c)) return;
          // Also stored in the save, so the easy setting outlasts this attempt.
          set_difficulty(c, ui, 0);
          c.play_level(c.level_state.get().level);
        } else if constexpr (std::is_same_v<A, UiAction::NextLevel>) {
          const std::size_t next = c.level_state.get().level + 1;
          // The next level must exist in the configuration and be unlocked: with 5 levels, `next`
          // is 5 after level 4 and nothing happens.
          if (!in_campaign(c) || next >= (*c.config)->levels.size() || next >= unlocked(ui)) return;
          c.level_state->challenge = state::no_challenge;
          c.play_level(next);
        } else if constexpr (std::is_same_v<A, UiAction::ToggleSpeed>) {
          const float speed = next_game_speed(c.speed.get().speed);
          c.speed->speed = speed;
          c.time->set_relative_speed(speed);
        } else if constexpr (std::is_same_v<A, UiAction::StartWave>) {
          c.sim->apply(command::CallNextWave{});
        } else if constexpr (std::is_same_v<A, UiAction::SelectBuild>) {
          // A build choice cancels an armed ability, even when it only toggles the same tower off.
          if (c.targeting.get().armed) c.targeting->armed = false;
          if (c.selected_build.get().tower == a.tower) {
            c.selected_build->tower.reset();
            return;
          }
          c.selected_build->tower = a.tower;
          c.selected_entity->entity.reset();
        } else if constexpr (std::is_same_v<A, UiAction::UpgradeTower>) {
          // The sound follows only an accepted command; a refused upgrade stays silent.
          if (const auto id = selected_tower_id(c, ui))
            if (c.sim->apply(command::UpgradeTower{*id}).is_ok()) c.sfx.write({audio::Sfx::upgrade});
        } else if constexpr (std::is_same_v<A, UiAction::ChooseBranch>) {
          if (const auto id = selected_tower_id(c, ui))
            if (c.sim->apply(command::ChooseBranch{*id, a.branch}).is_ok()) c.sfx.write({audio::Sfx::upgrade});
        } else if constexpr (std::is_same_v<A, UiAction::CycleTargeting>) {
          const auto id = selected_tower_id(c, ui);
          const auto* tower = id ? c.sim.get().tower(*id) : nullptr;
          // The current mode comes from the simulation, not the view's copy; a tower missing there
          // is left out.
          if (tower) c.sim->apply(command::SetTargetMode{*id, next_target_mode(tower->target_mode)});
        } else if constexpr (std::is_same_v<A, UiAction::SellTower>) {
          if (const auto id = selected_tower_id(c, ui)) sell_selected(c, ui, *id);
        } else if constexpr (std::is_same_v<A, UiAction::UseAbility>) {
          use_ability(c, ui, a.ability);
        } else if constexpr (std::is_same_v<A, UiAction::Deselect>) {
          c.selected_entity->entity.reset();
        }
        // Codex, FieldGuide and ContinueRun belong to their own handlers.
      },
      action.value);
}

}  // namespace kestrune::ui
