#pragma once
// The game-wide resources the start-up inserts, and the two switches nothing turns on.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/ecs/entity.hpp"
#include "engine/time/time.hpp"
#include "kr_sim/config/codex.hpp"
#include "kr_sim/config/game_config.hpp"

namespace kestrune::state {

// The configuration read at start-up, shared read-only; it never changes.
struct LoadedConfig {
  std::shared_ptr<const kr_sim::config::GameConfig> config;

  const kr_sim::config::GameConfig& operator*() const { return *config; }
  const kr_sim::config::GameConfig* operator->() const { return config.get(); }
};

// The counters the interface shows, copied from the simulation every frame.
struct HudStats {
  std::int32_t lives = 0;
  std::int32_t max_lives = 0;
  std::int32_t gold = 0;
  std::int32_t score = 0;
};

// The wave counters, copied from the simulation every frame.
struct WaveStatus {
  std::optional<float> countdown;  // seconds until the next wave starts by itself
  std::size_t wave_index = 0;
  std::size_t waves_spawning = 0;  // waves still spawning
  std::size_t wave_count = 0;      // waves of the level
  bool wave_active = false;
};

// How a run is played. Only Campaign is ever chosen; the others record no victory.
struct GameMode {
  enum class Kind : std::uint8_t { Campaign = 0, GauntletRun = 1, FixedDifficultyRun = 2 };
  Kind kind = Kind::Campaign;
  // Carried into the next run by GauntletRun only.
  std::int32_t lives = 0;
  std::int32_t max_lives = 0;

  static GameMode campaign() { return {}; }
  static GameMode gauntlet_run(std::int32_t lives, std::int32_t max_lives) {
    return {Kind::GauntletRun, lives, max_lives};
  }
  static GameMode fixed_difficulty_run() { return {Kind::FixedDifficultyRun, 0, 0}; }
  bool operator==(const GameMode&) const = default;
};

// The challenge byte of a run without a challenge, as the configuration defines it.
using kr_sim::config::no_challenge;

// The level being played and how.
struct LevelState {
  std::vector<std::uint8_t> codex;  // ranks bought per codex branch
  std::size_t level = 0;
  GameMode mode;
  std::uint8_t difficulty = 1;            // 0 easy, 1 normal, 2 hard
  std::uint8_t challenge = no_challenge;  // 0 iron_will, 1 heroic, 2 old_guard
};

// 1, 2 or 4; also the relative speed of the virtual clock.
struct GameSpeed {
  float speed = 1.0f;
};

// The frames-per-second value the HUD shows, refreshed when the timer fires.
struct FpsCounter {
  engine::time::Timer timer = engine::time::Timer::from_seconds(0.25, engine::time::TimerMode::repeating);
  float fps = 60.0f;
};

// The tower id armed for building.
struct SelectedBuild {
  std::optional<std::string> tower;
};

// The view of the selected tower.
struct SelectedEntity {
  std::optional<engine::ecs::Entity> entity;
};

// The cell under the cursor and its point on the ground plane (height 0.3).
struct HoverCell {
  std::optional<std::pair<std::size_t, std::size_t>> cell;  // column, row
  std::optional<glm::vec3> point;
  bool affordable = false;
  friend bool operator==(const HoverCell&, const HoverCell&) = default;
};

// While on, a won run records nothing.
struct GodMode {
  bool on = false;
};

// While active, a won run records nothing, the tutorial does not run and in-battle actions are
// refused.
struct Autopilot {
  bool active = false;
};

}  // namespace kestrune::state
