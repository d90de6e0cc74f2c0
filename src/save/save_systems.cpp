/*
 * Moves changes from the settings to the save record and from there to disk.
 * sync_settings_into_save has to run before write_save for a settings change to be written in the
 * same frame, and flush_pending_save makes a last attempt at exit. Both writers go through
 * attempt_write, which keeps the retry and warning fields of SaveWriteState.
 */
#include "save/save_systems.hpp"

#include <algorithm>

#include "engine/log.hpp"
#include "save/save_storage.hpp"
#include "state/launch_modes.hpp"

namespace kestrune::save {
namespace {

auto logger() { return engine::log::get("kestrune::save"); }

// One attempt; a failure is logged (once per error text) and retried after a growing pause.
void attempt_write(const SaveData& save, const SaveTarget& target, SaveWriteState& state, double now) {
  if (target.capture || !target.path) {
    state.pending = false;
    return;
  }
  if (auto error = write_save_file(*target.path, save)) {
    if (*error != state.warned_error) {
      logger()->warn("Could not write save file {}: {}", target.path->string(), *error);
      state.warned_error = *error;
    }
    // pending still tells how the previous attempt ended, so it is read before being set below.
    // The pauses run 1, 2, 4 up to 32 s, and the next doubling, 64, is cut to 60.
    state.retry_delay =
        state.pending ? std::min(state.retry_delay * 2.0, save_retry_max_delay) : save_retry_delay;
    state.pending = true;
    state.retry_at = now + state.retry_delay;
    return;
  }
  state.pending = false;
  state.retry_delay = 0.0;
  state.warned_error.clear();
}

}  // namespace

SaveTarget save_target_from_environment(const app::Env& env) {
  SaveTarget target;
  target.capture = state::LaunchModes::from_env(env).capture;
  if (auto dirs = save_dirs(app_name)) target.path = save_path(*dirs);
  return target;
}

void sync_settings_into_save(engine::prelude::Res<GameSettings> settings,
                             engine::prelude::ResMut<SaveData> save) {
  if (!settings.is_changed() || settings.is_added()) return;
  save->settings = *settings;
}

void write_save(engine::prelude::Res<SaveData> save, engine::prelude::Res<SaveTarget> target,
                engine::prelude::ResMut<SaveWriteState> state,
                engine::prelude::Res<engine::time::RealTime> time) {
  const double now = time->elapsed_secs_f64();
  // Noted before the early return, so a record that was merely inserted counts as seen and the
  // exit does not write it.
  if (save.is_changed() || !state.get().seen) state->seen = *save;
  const bool changed = save.is_changed() && !save.is_added();
  const bool retry = state.get().pending && now >= state.get().retry_at;
  if (!changed && !retry) return;
  attempt_write(*save, *target, *state, now);
}

void flush_pending_save(engine::ecs::World& world) {
  auto state = world.resource_mut<SaveWriteState>();
  const SaveData* save = world.resource<SaveData>();
  const SaveTarget* target = world.resource<SaveTarget>();
  if (!state || !save || !target) return;
  const bool unseen = state.get().seen && *state.get().seen != *save;
  if (!state.get().pending && !unseen) return;
  state->seen = *save;
  // The time only feeds retry_at after a failure, so zero will do for this single attempt.
  attempt_write(*save, *target, *state, 0.0);
}

}  // namespace kestrune::save
