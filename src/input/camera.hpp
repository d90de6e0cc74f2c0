#pragma once
// The orbit camera: its start-up spawn with the first sun, the player's control of the rig each
// frame, and the zoom fitted to a new level's map.
#include <optional>

#include "engine/input/input.hpp"
#include "engine/prelude.hpp"
#include "engine/window/window_plugin.hpp"
#include "input/main_camera.hpp"
#include "map/map_grid.hpp"
#include "state/game_state.hpp"
#include "state/resources.hpp"
#include "ui/actions/action_state.hpp"
#include "ui/field_guide/field_guide.hpp"
#include "ui/theme/builders.hpp"
#include "visuals/environment/camera_shake.hpp"

namespace kestrune::input {

// The camera's placement for a rig: orbiting `focus` at `distance`, looking at it with +Y up.
engine::prelude::Transform rig_transform(const MainCamera& rig);

// Start-up: the camera with its rig, grading and tone mapping, the first sun, full volume.
void spawn_main_camera(engine::prelude::Commands commands);

// Between frames: how far the left button has dragged and whether this press may pan.
struct DragRecord {
  float travelled = 0.0f;
  bool armed = false;
};

struct CameraInput {
  const engine::input::InputState& input;
  float game_delta = 0.0f;
  float real_delta = 0.0f;
  float real_elapsed = 0.0f;
  state::GameState state = state::GameState::MainMenu;
  bool guide_open = false;
  bool pointer_over_ui = false;
  bool build_armed = false;
  bool ability_armed = false;
  const map::MapGrid* map = nullptr;
  float window_height = 720.0f;  // logical pixels
  float scale_factor = 1.0f;     // physical pixels per logical one
};

// One frame of the camera rule on a rig; returns the transform to set, or none while the guide
// is open. Shake is added and decayed here.
std::optional<engine::prelude::Transform> steer_camera(MainCamera& rig, DragRecord& drag, float& trauma,
                                                       const CameraInput& in);

void control_camera(engine::prelude::Query<MainCamera&, engine::prelude::Transform&> cameras,
                    std::optional<engine::prelude::Res<engine::input::InputState>> input,
                    engine::prelude::Res<engine::time::VirtualTime> game_time,
                    engine::prelude::Res<engine::time::RealTime> real_time,
                    engine::prelude::ResMut<visuals::environment::CameraShake> shake,
                    engine::prelude::Res<engine::prelude::State<state::GameState>> state,
                    std::optional<engine::prelude::Res<ui::field_guide::FieldGuide>> guide,
                    engine::prelude::Res<ui::theme::PointerOverUi> pointer,
                    engine::prelude::Res<state::SelectedBuild> build,
                    engine::prelude::Res<ui::AbilityTargeting> targeting,
                    std::optional<engine::prelude::Res<map::MapGrid>> map,
                    std::optional<engine::prelude::Res<engine::window::PrimaryWindow>> window,
                    engine::prelude::Local<DragRecord> drag);

// max(max(width, depth) x cell size, 24) x 0.72.
float fitted_distance(const map::MapGrid& map);

// When the level index changes and a map exists, sets the zoom distance to fit it.
void fit_camera_to_map(std::optional<engine::prelude::Res<map::MapGrid>> map,
                       engine::prelude::Res<state::LevelState> level,
                       engine::prelude::Query<MainCamera&, engine::prelude::Transform&> cameras,
                       engine::prelude::Local<std::optional<std::size_t>> last_fitted);

}  // namespace kestrune::input
