#pragma once
// The window and the frame pacing kept in line with the player's settings.
#include <chrono>
#include <optional>

#include "engine/input/input.hpp"
#include "engine/prelude.hpp"
#include "engine/window/window_plugin.hpp"
#include "save/save_data.hpp"
#include "state/game_state.hpp"
#include "state/launch_modes.hpp"

namespace kestrune::graphics {

// F11, Super+Control+F or Alt+Enter toggles the fullscreen setting, once per frame.
void fullscreen_hotkeys(std::optional<engine::prelude::Res<engine::input::InputState>> input,
                        engine::prelude::ResMut<save::GameSettings> settings);

// Borderless fullscreen on the current monitor, or windowed, when the settings changed.
void apply_fullscreen(engine::prelude::Res<save::GameSettings> settings,
                      std::optional<engine::prelude::ResMut<engine::window::PrimaryWindow>> window);

// A level loses its focus: the virtual clock is paused and the game enters Paused. Not in capture
// mode, unless KR_CAPTURE_DESKTOP is set too.
void pause_on_focus_loss(std::optional<engine::prelude::Res<engine::window::PrimaryWindow>> window,
                         engine::prelude::Local<bool> was_focused,
                         engine::prelude::Res<state::LaunchModes> modes,
                         engine::prelude::Res<engine::prelude::State<state::GameState>> game_state,
                         engine::prelude::ResMut<engine::prelude::NextState<state::GameState>> next_state,
                         engine::prelude::ResMut<engine::time::VirtualTime> clock);

// The vsync setting as the window's present mode; nothing at all under KR_BENCH.
void apply_vsync(engine::prelude::Res<save::GameSettings> settings,
                 engine::prelude::Res<state::LaunchModes> modes,
                 std::optional<engine::prelude::ResMut<engine::window::PrimaryWindow>> window);

using Clock = std::chrono::steady_clock;

// How long a frame that ends at `now` still has to wait for a cap of `frame_limit` per second.
Clock::duration frame_limit_wait(std::uint32_t frame_limit, std::optional<Clock::time_point> previous_end,
                                 Clock::time_point now);

// Sleeps out the rest of the frame under the frame_limit cap; runs in Last.
void limit_frame_rate(engine::prelude::Res<save::GameSettings> settings,
                      engine::prelude::Local<std::optional<Clock::time_point>> previous_end);

}  // namespace kestrune::graphics
