/*
 * Declares two systems that both read the selected tower: one fills and refreshes the
 * specialisation list, the other shows or hides the upgrade button.
 */
#pragma once
// The tower panel's specialisation list and upgrade button, kept in step with the selected tower.
#include <optional>
#include <utility>

#include "engine/prelude.hpp"
#include "state/resources.hpp"
#include "towers/tower.hpp"
#include "ui/actions/ui_action.hpp"
#include "ui/hud/markers.hpp"
#include "ui/theme/builders.hpp"

namespace kestrune::ui::hud {

// The last list built: the tower view and its level.
using BranchKey = std::pair<engine::prelude::Entity, std::uint32_t>;

// Run it repeatedly, not just on selection, since it also compares each branch's cost with the
// current gold. The Local key lasts between runs and starts empty, so the first tower that needs a
// specialisation gets its list built.
void update_branch_choices(
    engine::prelude::Commands commands, engine::prelude::Res<state::SelectedEntity> selected,
    engine::prelude::Query<const towers::Tower&> towers, engine::prelude::Res<state::LoadedConfig> config,
    engine::prelude::Res<state::HudStats> stats, engine::prelude::Res<theme::UiAssets> assets,
    engine::prelude::Query<engine::prelude::Entity, engine::prelude::With<BranchChoice>> lists,
    engine::prelude::Query<engine::prelude::Entity, engine::prelude::With<UpgradeRow>> rows,
    engine::prelude::Query<engine::ui::Node&> nodes,
    engine::prelude::Query<engine::prelude::Entity, const UiAction&, engine::prelude::Optional<const theme::Disabled&>>
        buttons,
    engine::prelude::Local<std::optional<BranchKey>> key);

// Hides the button when no tower is selected or the tower reports that it cannot be upgraded.
void toggle_upgrade_button(engine::prelude::Res<state::SelectedEntity> selected,
                           engine::prelude::Query<const towers::Tower&> towers,
                           engine::prelude::Query<engine::ui::Node&, engine::prelude::With<UpgradeButton>> buttons);

}  // namespace kestrune::ui::hud
