/*
 * Holds one action as a std::variant of small structs, each carrying only the data its action
 * needs. Callers write an alternative such as UiAction::Pause{} and it converts implicitly;
 * receivers ask with is or get_if. A new action needs both a struct and an entry in Value, and
 * also one in is_in_battle if it belongs to that group.
 */
#pragma once
// What a button or a battle key does: one value per button, carried out by apply_ui_action.
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <variant>

#include "kr_sim/config/codex.hpp"
#include "ui/codex/codex_action.hpp"
#include "ui/field_guide/field_guide.hpp"
#include "ui/settings/setting_key.hpp"

namespace kestrune::ui {

struct UiAction {
  struct OpenLevelSelect {
    friend bool operator==(const OpenLevelSelect&, const OpenLevelSelect&) = default;
  };
  // Escape produces this on menu pages other than Main and Gauntlet, while settings and codex are
  // closed.
  struct BackToMenu {
    friend bool operator==(const BackToMenu&, const BackToMenu&) = default;
  };
  struct OpenCredits {
    friend bool operator==(const OpenCredits&, const OpenCredits&) = default;
  };
  struct OpenSettings {
    friend bool operator==(const OpenSettings&, const OpenSettings&) = default;
  };
  // Escape produces this both in the main menu and while paused, so it has to work in either
  // state.
  struct CloseSettings {
    friend bool operator==(const CloseSettings&, const CloseSettings&) = default;
  };
  struct Quit {
    friend bool operator==(const Quit&, const Quit&) = default;
  };
  struct SetDifficulty {
    std::uint8_t difficulty = 1;  // 0 easy, 1 normal, 2 hard
    friend bool operator==(const SetDifficulty&, const SetDifficulty&) = default;
  };
  struct PlayLevel {
    std::size_t level = 0;
    friend bool operator==(const PlayLevel&, const PlayLevel&) = default;
  };
  struct PlayChallenge {
    std::size_t level = 0;
    kr_sim::config::ChallengeKind challenge = kr_sim::config::ChallengeKind::IronWill;
    friend bool operator==(const PlayChallenge&, const PlayChallenge&) = default;
  };
  // Wraps the codex's own variant, so one alternative here covers opening, closing, buying and
  // refunding.
  struct Codex {
    codex::CodexAction action;
    friend bool operator==(const Codex&, const Codex&) = default;
  };
  struct ToggleLoadout {
    std::string ability;  // ability id
    friend bool operator==(const ToggleLoadout&, const ToggleLoadout&) = default;
  };
  struct StepSetting {
    std::int8_t step = 0;  // -1 and +1 from the arrows, 0 from a click on the row
    settings::SettingKey key = settings::SettingKey::QualityPreset;
    friend bool operator==(const StepSetting&, const StepSetting&) = default;
  };
  struct SelectSettingsTab {
    std::uint8_t tab = 0;
    friend bool operator==(const SelectSettingsTab&, const SelectSettingsTab&) = default;
  };
  struct RestoreDefaults {
    friend bool operator==(const RestoreDefaults&, const RestoreDefaults&) = default;
  };
  struct SkipTutorial {
    friend bool operator==(const SkipTutorial&, const SkipTutorial&) = default;
  };
  struct Pause {
    friend bool operator==(const Pause&, const Pause&) = default;
  };
  // Escape produces this while paused, once the settings are closed.
  struct Resume {
    friend bool operator==(const Resume&, const Resume&) = default;
  };
  struct RestartLevel {
    friend bool operator==(const RestartLevel&, const RestartLevel&) = default;
  };
  struct TryOnEasy {
    friend bool operator==(const TryOnEasy&, const TryOnEasy&) = default;
  };
  struct NextLevel {
    friend bool operator==(const NextLevel&, const NextLevel&) = default;
  };
  struct ToggleSpeed {
    friend bool operator==(const ToggleSpeed&, const ToggleSpeed&) = default;
  };
  struct StartWave {
    friend bool operator==(const StartWave&, const StartWave&) = default;
  };
  // Names the tower by id rather than by position; hotkey_action resolves a digit to the id
  // beforehand, counting unlocked towers only.
  struct SelectBuild {
    std::string tower;  // tower id
    friend bool operator==(const SelectBuild&, const SelectBuild&) = default;
  };
  // Carries no tower, like ChooseBranch, SellTower and CycleTargeting, so the target has to be
  // found when the action is applied.
  struct UpgradeTower {
    friend bool operator==(const UpgradeTower&, const UpgradeTower&) = default;
  };
  struct ChooseBranch {
    std::size_t branch = 0;
    friend bool operator==(const ChooseBranch&, const ChooseBranch&) = default;
  };
  // hotkey_action fills the index from the simulation's allowed list, so it differs from the slot
  // of the key that was pressed.
  struct UseAbility {
    std::size_t ability = 0;  // index into the configuration's abilities
    friend bool operator==(const UseAbility&, const UseAbility&) = default;
  };
  struct SellTower {
    friend bool operator==(const SellTower&, const SellTower&) = default;
  };
  struct CycleTargeting {
    friend bool operator==(const CycleTargeting&, const CycleTargeting&) = default;
  };
  // Escape produces this when an entity is selected and neither an armed ability nor a chosen
  // build comes first.
  struct Deselect {
    friend bool operator==(const Deselect&, const Deselect&) = default;
  };
  // Distinct from the field_guide::FieldGuide resource that handle_hotkeys reads: this one only
  // carries a request.
  struct FieldGuide {
    field_guide::GuideAction action;
    friend bool operator==(const FieldGuide&, const FieldGuide&) = default;
  };
  struct ContinueRun {
    std::uint8_t value = 0;
    friend bool operator==(const ContinueRun&, const ContinueRun&) = default;
  };

  using Value = std::variant<OpenLevelSelect, BackToMenu, OpenCredits, OpenSettings, CloseSettings, Quit,
                             SetDifficulty, PlayLevel, PlayChallenge, Codex, ToggleLoadout, StepSetting,
                             SelectSettingsTab, RestoreDefaults, SkipTutorial, Pause, Resume, RestartLevel,
                             TryOnEasy, NextLevel, ToggleSpeed, StartWave, SelectBuild, UpgradeTower,
                             ChooseBranch, UseAbility, SellTower, CycleTargeting, Deselect, FieldGuide,
                             ContinueRun>;
  Value value;

  // A default action holds the first alternative of Value, OpenLevelSelect, and not an empty
  // state. Reordering the list changes that default.
  UiAction() = default;
  // The first condition turns away types that Value cannot be built from. The second leaves
  // copying and moving a UiAction to its own constructors.
  template <class T>
    requires std::constructible_from<Value, T&&> && (!std::same_as<std::remove_cvref_t<T>, UiAction>)
  UiAction(T&& v) : value(std::forward<T>(v)) {}  // NOLINT: implicit from each variant on purpose

  // T must appear exactly once in Value, otherwise the call does not compile.
  template <class T>
  bool is() const {
    return std::holds_alternative<T>(value);
  }
  // Null when another alternative is held. The pointer leads into this action, so it is valid only
  // while the action lives and keeps that alternative.
  template <class T>
  const T* get_if() const {
    return std::get_if<T>(&value);
  }
  // The actions the dispatcher refuses while the autopilot plays.
  bool is_in_battle() const;

  // Equal means the same alternative with equal data: PlayLevel{1} differs from PlayLevel{2}. The
  // variant's comparison needs an operator== on each alternative, which is why even the empty
  // structs define one.
  friend bool operator==(const UiAction&, const UiAction&) = default;
};

}  // namespace kestrune::ui
