#pragma once
// The systems that keep save.json current while the game runs.
#include <filesystem>
#include <optional>
#include <string>

#include "app/env.hpp"
#include "engine/prelude.hpp"
#include "save/save_data.hpp"

namespace kestrune::save {

// Where the running game writes. No path (no per-user folders) or capture mode: nothing is written.
struct SaveTarget {
  std::optional<std::filesystem::path> path;
  bool capture = false;  // KR_CAPTURE_DIR is set
};

// A write that failed is kept pending and tried again, after 1 s and then doubling pauses up to
// 60 s, so the last change is never silently lost and a lasting failure costs little.
struct SaveWriteState {
  bool pending = false;
  double retry_at = 0.0;     // real seconds since start-up
  double retry_delay = 0.0;  // the pause before the next retry
  // The error text last warned about; the same text is not warned about again until a write works.
  std::string warned_error;
  // The record as write_save last saw it, so the exit can tell a change it did not see.
  std::optional<SaveData> seen;
};

inline constexpr double save_retry_delay = 1.0;
inline constexpr double save_retry_max_delay = 60.0;

// The target built from the per-user folders and the environment (KR_CAPTURE_DIR as the launch
// modes read it).
SaveTarget save_target_from_environment(const app::Env& env = app::process_env);

// Copies changed settings into the save (even when equal), so the write follows in the same frame.
void sync_settings_into_save(engine::prelude::Res<GameSettings> settings,
                             engine::prelude::ResMut<SaveData> save);

// Writes save.json in every frame in which SaveData changed (not merely inserted), and retries a
// failed write.
void write_save(engine::prelude::Res<SaveData> save, engine::prelude::Res<SaveTarget> target,
                engine::prelude::ResMut<SaveWriteState> state,
                engine::prelude::Res<engine::time::RealTime> time);

// At exit: writes a change that no write_save saw, or a write still pending.
void flush_pending_save(engine::ecs::World& world);

}  // namespace kestrune::save
