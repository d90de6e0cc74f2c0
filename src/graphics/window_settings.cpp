/*
 * Lets hotkeys change the fullscreen setting, copies window settings to the primary window, pauses
 * play when focus goes and sleeps to keep a frame limit. The hotkey only flips the setting;
 * apply_fullscreen acts on the change, so a toggle made elsewhere takes the same path.
 * pause_on_focus_loss and limit_frame_rate each remember one value between runs.
 */
#include "graphics/window_settings.hpp"

#include <thread>

namespace kestrune::graphics {

using namespace engine::prelude;
using engine::input::InputState;
using engine::input::KeyCode;
using engine::window::PresentMode;
using engine::window::PrimaryWindow;
using engine::window::WindowMode;
using state::GameState;

namespace {

bool toggle_pressed(const InputState& input) {
  const auto& keys = input.keys;
  if (keys.just_pressed(KeyCode::F11)) return true;
  // The modifiers need only be held, while the last key must be newly pressed, so holding the
  // combination toggles once.
  const bool super = keys.any_pressed({KeyCode::SuperLeft, KeyCode::SuperRight});
  const bool control = keys.any_pressed({KeyCode::ControlLeft, KeyCode::ControlRight});
  if (super && control && keys.just_pressed(KeyCode::F)) return true;
  const bool alt = keys.any_pressed({KeyCode::AltLeft, KeyCode::AltRight});
  return alt && keys.just_pressed(KeyCode::Enter);
}

}  // namespace

void fullscreen_hotkeys(std::optional<Res<InputState>> input, ResMut<save::GameSettings> settings) {
  if (!input || !toggle_pressed(**input)) return;
  settings->fullscreen = !settings.get().fullscreen;
}

void apply_fullscreen(Res<save::GameSettings> settings, std::optional<ResMut<PrimaryWindow>> window) {
  if (!settings.is_changed() || !window) return;
  const WindowMode wanted = settings->fullscreen ? WindowMode::BorderlessFullscreen : WindowMode::Windowed;
  if (window->get().settings.mode != wanted) (*window)->settings.mode = wanted;
}

void pause_on_focus_loss(std::optional<Res<PrimaryWindow>> window, Local<bool> was_focused,
                         Res<state::LaunchModes> modes, Res<State<GameState>> game_state,
                         ResMut<NextState<GameState>> next_state, ResMut<VirtualTime> clock) {
  if (!window || !window->is_changed()) return;
  const bool focused = (*window)->focused;
  // Only the step from focused to unfocused counts, and the new state is remembered before the
  // checks below: focus lost in a menu does not pause a game begun later.
  const bool lost = *was_focused && !focused;
  *was_focused = focused;
  if (!lost) return;
  if (modes->capture && !modes->capture_desktop) return;
  if (game_state->get() != GameState::Gameplay) return;
  clock->pause();
  next_state->set(GameState::Paused);
}

void apply_vsync(Res<save::GameSettings> settings, Res<state::LaunchModes> modes,
                 std::optional<ResMut<PrimaryWindow>> window) {
  // A bench run keeps the present mode it has, whatever the setting says.
  if (!settings.is_changed() || modes->bench || !window) return;
  const PresentMode wanted = settings->vsync ? PresentMode::AutoVsync : PresentMode::AutoNoVsync;
  if (window->get().settings.present_mode != wanted) (*window)->settings.present_mode = wanted;
}

Clock::duration frame_limit_wait(std::uint32_t frame_limit, std::optional<Clock::time_point> previous_end,
                                 Clock::time_point now) {
  // A limit of 0 means no limit and must be caught before the division.
  if (frame_limit == 0 || !previous_end) return Clock::duration::zero();
  const auto target =
      std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / frame_limit));
  const auto passed = now - *previous_end;
  // At a limit of 50 the target is 20 ms: 12 ms passed gives a wait of 8 ms, 25 ms passed gives
  // none.
  return passed < target ? target - passed : Clock::duration::zero();
}

void limit_frame_rate(Res<save::GameSettings> settings,
                      Local<std::optional<Clock::time_point>> previous_end) {
  // The clock is read again after the sleep, so the next interval starts there and time lost in a
  // slow frame is not made up.
  const auto wait = frame_limit_wait(settings->frame_limit, *previous_end, Clock::now());
  if (wait > Clock::duration::zero()) std::this_thread::sleep_for(wait);
  *previous_end = Clock::now();
}

}  // namespace kestrune::graphics
