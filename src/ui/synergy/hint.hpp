#pragma once
// While a build card is armed, the synergies the new tower would form at the hovered cell, listed
// beside it; and the tower panel's list of what the selected tower receives and gives.
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/assets.hpp"
#include "engine/prelude.hpp"
#include "engine/render/image.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_plugin.hpp"
#include "engine/window/window_plugin.hpp"
#include "input/main_camera.hpp"
#include "kr_sim/sim/sim.hpp"
#include "save/save_data.hpp"
#include "state/game_state.hpp"
#include "state/resources.hpp"
#include "towers/tower.hpp"
#include "ui/hud/markers.hpp"
#include "ui/theme/ui_assets.hpp"

namespace kestrune::ui::synergy {

// The one hint node; spawned by show_synergy_hint once the fonts are there.
struct SynergyHint {};

// The armed card's tower type and the hovered cell, when a card of a known type is armed over a
// cell; whether the cell can be built on is the caller's question.
struct ArmedCell {
  std::size_t tower_type = 0;
  kr_sim::grid::Cell cell;
};
std::optional<ArmedCell> armed_cell(const state::HoverCell& hover, const state::SelectedBuild& build,
                                    const kr_sim::sim::Sim& sim);

// "+ name" for each synergy the armed tower would form there (once each), "+ Unknown synergy"
// for one not yet discovered.
std::vector<std::string> hint_lines(const kr_sim::sim::Sim& sim, const ArmedCell& armed,
                                    const save::SaveData& save);

using HintCameraQuery =
    engine::prelude::Query<const engine::render::Camera3d&, const engine::prelude::GlobalTransform&,
                           engine::prelude::With<input::MainCamera>>;
using HintQuery = engine::prelude::Query<engine::ui::Node&, engine::prelude::Optional<const engine::prelude::Children&>,
                                         engine::prelude::With<SynergyHint>>;

void show_synergy_hint(engine::prelude::Res<engine::prelude::State<state::GameState>> game_state,
                       engine::prelude::Res<state::HoverCell> hover, engine::prelude::Res<state::SelectedBuild> build,
                       engine::prelude::Res<kr_sim::sim::Sim> sim, engine::prelude::Res<save::SaveData> save,
                       std::optional<engine::prelude::Res<theme::UiAssets>> assets,
                       std::optional<engine::prelude::Res<engine::window::PrimaryWindow>> window,
                       HintCameraQuery cameras, std::optional<engine::prelude::Res<engine::ui::UiScale>> ui_scale,
                       engine::prelude::Res<engine::assets::Assets<engine::render::Image>> images, HintQuery hints,
                       engine::prelude::Query<engine::ui::Text&> texts,
                       engine::prelude::Commands commands);

// The lines of the selected tower: "name (from partner): description", then "Gives name to tower".
std::vector<std::string> panel_lines(const kr_sim::sim::Sim& sim, std::uint32_t tower);

void update_synergy_panel(
    engine::prelude::Res<state::SelectedEntity> selected,
    engine::prelude::Query<const towers::Tower&> tower_views, engine::prelude::Res<kr_sim::sim::Sim> sim,
    engine::prelude::Query<engine::ui::Text&, engine::ui::Node&, engine::prelude::With<SynergyPanelText>> panels);

}  // namespace kestrune::ui::synergy
