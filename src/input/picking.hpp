#pragma once
// The cell under the pointer on the play plane, and what a click on the battlefield does.
#include <cstddef>
#include <optional>
#include <utility>

#include "audio/sfx.hpp"
#include "engine/input/input.hpp"
#include "engine/prelude.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/window/window_plugin.hpp"
#include "input/main_camera.hpp"
#include "kr_sim/sim/sim.hpp"
#include "map/map_grid.hpp"
#include "sim_bridge/frame_events.hpp"
#include "state/game_state.hpp"
#include "state/resources.hpp"
#include "ui/actions/action_state.hpp"
#include "ui/theme/builders.hpp"
#include "visuals/cinematics/cinematics.hpp"

namespace kestrune::input {

using GridCell = std::pair<std::size_t, std::size_t>;  // column, row

// The cell holding world point (x, z) of a grid centred on the origin, or none outside it.
std::optional<GridCell> world_to_cell(const map::MapGrid& map, float x, float z);

// The centre of a cell at the play height.
glm::vec3 cell_centre(const map::MapGrid& map, GridCell cell);

// Casts the cursor's ray onto the play plane and publishes the cell, the point and whether the
// armed tower could be built there now.
void update_hover_cell(
    std::optional<engine::prelude::Res<engine::window::PrimaryWindow>> window,
    std::optional<engine::prelude::Res<engine::input::InputState>> input,
    engine::prelude::Query<const engine::render::Camera3d&, const engine::prelude::GlobalTransform&,
                           engine::prelude::With<MainCamera>>
        cameras,
    std::optional<engine::prelude::Res<map::MapGrid>> map, engine::prelude::Res<kr_sim::sim::Sim> sim,
    engine::prelude::Res<state::SelectedBuild> build, engine::prelude::Res<state::HudStats> hud,
    engine::prelude::Res<state::LoadedConfig> config, engine::prelude::Res<ui::theme::PointerOverUi> pointer,
    engine::prelude::Res<engine::prelude::State<state::GameState>> state,
    engine::prelude::ResMut<state::HoverCell> hover);

// A right press disarms; a left press on the battlefield casts the armed ability, selects the
// tower on the cell, or places the armed card. A press that ended the intro does nothing more.
void handle_world_clicks(std::optional<engine::prelude::Res<engine::input::InputState>> input,
                         engine::prelude::Res<state::HoverCell> hover,
                         engine::prelude::Res<ui::theme::PointerOverUi> pointer,
                         engine::prelude::Res<engine::prelude::State<state::GameState>> state,
                         engine::prelude::Res<state::LoadedConfig> config,
                         engine::prelude::ResMut<ui::AbilityTargeting> targeting,
                         engine::prelude::ResMut<state::SelectedBuild> build,
                         engine::prelude::ResMut<state::SelectedEntity> selected,
                         engine::prelude::ResMut<kr_sim::sim::Sim> sim,
                         engine::prelude::ResMut<sim_bridge::SimEntities> entities,
                         engine::prelude::MessageWriter<audio::PlaySfx> sfx,
                         std::optional<engine::prelude::Res<map::MapGrid>> map, engine::prelude::Commands commands,
                         std::optional<engine::prelude::Res<visuals::cinematics::Cinematics>> cinematics);

}  // namespace kestrune::input
