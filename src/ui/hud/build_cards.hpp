#pragma once
// The build cards of the bottom row, the other button states of the play screen, and the tooltip
// of the hovered card.
#include <optional>
#include <string>
#include <vector>

#include "engine/prelude.hpp"
#include "kr_sim/sim/sim.hpp"
#include "save/save_data.hpp"
#include "sim_bridge/frame_events.hpp"
#include "state/game_state.hpp"
#include "state/resources.hpp"
#include "towers/tower.hpp"
#include "ui/hud/markers.hpp"
#include "ui/theme/builders.hpp"

namespace kestrune::ui::hud {

// Marks the card the tutorial points at; its outline is the tutorial's.
struct TutorialHighlight {};

// Ids of the towers a level has unlocked, in configuration order.
std::vector<std::string> available_towers(const kr_sim::config::GameConfig& config, std::size_t level);

// The phrases of what a tower type is strong and weak against.
std::vector<std::string> strong_against(const kr_sim::config::TowerConfig& tower);
std::vector<std::string> weak_against(const kr_sim::config::TowerConfig& tower);

// The tooltip text of a tower type, with the synergies it takes part in.
std::string tooltip_text(const kr_sim::config::GameConfig& config, const kr_sim::config::TowerConfig& tower,
                         const std::set<std::string>& discovered);

void update_build_cards(
    engine::prelude::Res<engine::prelude::State<state::GameState>> state,
    engine::prelude::Res<state::HudStats> stats, engine::prelude::Res<state::WaveStatus> waves,
    engine::prelude::Res<state::LoadedConfig> config, engine::prelude::Res<state::SelectedEntity> selected,
    engine::prelude::Res<state::SelectedBuild> build, engine::prelude::Res<state::LevelState> level,
    engine::prelude::Res<kr_sim::sim::Sim> sim, engine::prelude::Query<const towers::Tower&> towers,
    engine::prelude::Res<theme::UiAssets> assets,
    engine::prelude::Query<engine::prelude::Entity, engine::prelude::With<TowerPanel>> panels,
    engine::prelude::Query<engine::ui::ImageNode&, engine::prelude::With<TowerPanelIcon>> icons,
    engine::prelude::Query<const BuildCardHotkey&, engine::ui::Text&> hotkeys,
    engine::prelude::Query<engine::prelude::Entity, const BuildCard&, engine::ui::Outline&,
                           engine::prelude::Optional<const theme::Disabled&>,
                           engine::prelude::Optional<const TutorialHighlight&>>
        cards,
    engine::prelude::Query<const BuildCardCost&, engine::ui::TextColor&> costs,
    engine::prelude::Query<engine::prelude::Entity, engine::prelude::Optional<const theme::Disabled&>,
                           engine::prelude::With<StartWaveButton>>
        wave_buttons,
    engine::prelude::Query<engine::prelude::Entity, engine::prelude::Optional<const theme::Disabled&>,
                           engine::prelude::With<UpgradeButton>>
        upgrade_buttons,
    engine::prelude::Query<engine::ui::Node&> nodes, engine::prelude::Commands commands);

void update_build_card_tooltip(
    engine::prelude::Query<const BuildCard&, const engine::ui::Interaction&> cards,
    engine::prelude::Res<kr_sim::sim::Sim> sim, engine::prelude::Res<save::SaveData> save,
    engine::prelude::Query<engine::ui::Node&, engine::prelude::With<Tooltip>> tooltips,
    engine::prelude::Query<engine::ui::Text&, engine::prelude::With<TooltipText>> texts,
    engine::prelude::Local<std::optional<std::string>> last);

}  // namespace kestrune::ui::hud
