#pragma once
// The level intro: a camera flight along the enemy path towards the keep, rising to the
// overview, under the level's number and title. Any key or click ends it.
#include "input/main_camera.hpp"
#include "map/map_grid.hpp"
#include "state/game_state.hpp"
#include "state/launch_modes.hpp"
#include "state/resources.hpp"
#include "ui/loading/world_ready.hpp"
#include "ui/theme/ui_assets.hpp"
#include "visuals/cinematics/cinematics.hpp"
#include "visuals/environment/pending.hpp"

#include "engine/input/input.hpp"
#include "engine/prelude.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/text.hpp"
#include "kr_sim/sim/sim.hpp"

#include <glm/vec3.hpp>

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kestrune::visuals::cinematics {

// On the two texts of the intro title.
struct IntroTitle {};

inline constexpr float intro_seconds = 6.5f;

struct FlightPath {
  std::vector<glm::vec3> points;
  float start_yaw = 0.0f;
};

// The main path at flight height, begun 2 units before its first point and smoothed by four
// passes of corner cutting. Needs at least two points.
FlightPath flight_path(std::span<const glm::vec3> main_path);

// The point at `fraction` of the path's length along its segments.
glm::vec3 point_along(std::span<const glm::vec3> path, float fraction);

// The angle equivalent to `a` in [-pi, pi).
float wrap_angle(float a);

// The title's alpha `elapsed` seconds into the intro: in from 0.4 s to 1.0 s, out from 3.6 s
// to 4.5 s.
float title_alpha(float elapsed);

// What the title shows of a level's name: the part after its first ": ", or all of it.
std::string_view level_title(std::string_view name);

// Whether a level start shows its intro.
bool wants_intro(const state::LaunchModes& modes, bool wave_active, std::optional<std::size_t> intro_level,
                 std::size_t level);

// The rig's pose over the whole map, where every intro ends.
input::MainCamera overview_pose(const map::MapGrid& map);

// Whatever key or mouse button went down this frame.
bool any_press(const engine::input::InputState& input);

void run_intro_camera(engine::prelude::Res<engine::prelude::State<state::GameState>> state,
                      engine::prelude::Res<environment::LevelLoading> loading,
                      engine::prelude::Res<ui::loading::WorldReady> ready,
                      engine::prelude::Res<map::MapGrid> map, engine::prelude::Res<kr_sim::sim::Sim> sim,
                      engine::prelude::Res<state::LevelState> level, engine::prelude::Res<state::LoadedConfig> config,
                      engine::prelude::Res<state::LaunchModes> modes,
                      engine::prelude::Res<engine::time::RealTime> real_time, std::optional<engine::prelude::Res<engine::input::InputState>> input,
                      std::optional<engine::prelude::Res<ui::theme::UiAssets>> ui_assets,
                      engine::prelude::ResMut<Cinematics> cinematics,
                      engine::prelude::Query<input::MainCamera&> cameras,
                      engine::prelude::Query<engine::ui::TextColor&, engine::prelude::With<IntroTitle>> titles,
                      engine::prelude::Query<const engine::ui::Node&> nodes, engine::prelude::Commands commands);

}  // namespace kestrune::visuals::cinematics
