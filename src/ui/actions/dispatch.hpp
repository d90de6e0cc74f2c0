#pragma once
// Carries out one button or key action against the game's resources and the simulation.
#include <cstdint>
#include <optional>

#include "ui/actions/action_context.hpp"
#include "ui/actions/ui_action.hpp"

namespace kestrune::ui {

// Refusals are silent: the action changes nothing and plays nothing.
void apply_ui_action(const UiAction& action, ActionContext& context, UiResources& ui);

// The simulation id of the selected tower, when the selection names a live tower view.
std::optional<std::uint32_t> selected_tower_id(const ActionContext& context, const UiResources& ui);

// 1 -> 2 -> 4 -> 1; any other speed goes back to 1.
float next_game_speed(float speed);

// The loadout after toggling `ability`: removed when equipped; else appended, evicting first an
// entry that is unknown or still locked (or the first) once three are equipped.
std::vector<std::string> toggled_loadout(std::vector<std::string> loadout, const std::string& ability,
                                         const kr_sim::config::GameConfig& config, std::uint64_t unlocked_levels);

}  // namespace kestrune::ui
