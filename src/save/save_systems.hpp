#pragma once
// The systems that keep save.json current while the game runs.
#include <filesystem>
#include <optional>

#include "engine/prelude.hpp"
#include "save/save_data.hpp"

namespace kestrune::save {

// Where the running game writes. No path (no per-user folders) or capture mode: nothing is written.
struct SaveTarget {
  std::optional<std::filesystem::path> path;
  bool capture = false;  // KR_CAPTURE_DIR is set
};

// A write that failed is kept pending and tried again after a short pause, so the last change is
// never silently lost.
struct SaveWriteState {
  bool pending = false;
  double retry_at = 0.0;  // real seconds since start-up
};

inline constexpr double save_retry_delay = 1.0;

// The target built from the per-user folders and the environment.
SaveTarget save_target_from_environment();

// Copies changed settings into the save (even when equal), so the write follows in the same frame.
void sync_settings_into_save(engine::prelude::Res<GameSettings> settings,
                             engine::prelude::ResMut<SaveData> save);

// Writes save.json in every frame in which SaveData changed (not merely inserted), and retries a
// failed write.
void write_save(engine::prelude::Res<SaveData> save, engine::prelude::Res<SaveTarget> target,
                engine::prelude::ResMut<SaveWriteState> state,
                engine::prelude::Res<engine::time::RealTime> time);

// A last attempt for a write still pending when the game exits.
void flush_pending_save(engine::ecs::World& world);

}  // namespace kestrune::save
