#pragma once
// The equipped abilities: written into the simulation until the first wave, shown on the bar.
#include <string>

#include "engine/prelude.hpp"
#include "engine/ui/style.hpp"
#include "engine/ui/text.hpp"
#include "kr_sim/sim/sim.hpp"
#include "save/save_data.hpp"
#include "ui/actions/action_state.hpp"
#include "ui/hud/markers.hpp"

namespace kestrune::ui::hud {

void sync_ability_loadout(engine::prelude::Res<save::GameSettings> settings,
                          engine::prelude::ResMut<kr_sim::sim::Sim> sim);

// "Q", "E", "R" for the first three equipped abilities; "" otherwise.
std::string ability_hotkey(const kr_sim::sim::Sim& sim, std::size_t ability);
// Whole seconds left, rounded up; "" when ready.
std::string cooldown_text(float remaining);
// The share of the button the cooldown shade covers, in percent.
float cooldown_percent(const kr_sim::sim::Sim& sim, std::size_t ability);

void update_ability_bar(
    engine::prelude::Res<kr_sim::sim::Sim> sim, engine::prelude::Res<AbilityTargeting> targeting,
    engine::prelude::Query<engine::prelude::Entity, engine::prelude::With<AbilityBarPanel>> panels,
    engine::prelude::Query<engine::prelude::Entity, const AbilityHotkey&> hotkeys,
    engine::prelude::Query<engine::prelude::Entity, const AbilityCooldown&> shades,
    engine::prelude::Query<engine::prelude::Entity, const AbilityCooldownText&> seconds,
    engine::prelude::Query<engine::ui::Text&> texts,
    engine::prelude::Query<engine::prelude::Entity, const AbilityButton&, engine::ui::Outline&> buttons,
    engine::prelude::Query<engine::ui::Node&> nodes);

}  // namespace kestrune::ui::hud
