#pragma once
// The request for a level's world and the shared figure of its preparation.
#include <cstddef>

namespace kestrune::visuals::environment {

// Spawned with MapTile on an entity of its own; the world build consumes it.
struct PendingEnvironment {
  std::size_t level = 0;  // not yet clamped to the configured levels
};

// Written by the world build and the enemy-model warm-up; read by the loading screen.
struct LevelLoading {
  std::size_t level = 0;
  float progress = 0.0f;  // 0 to 1
  bool active = false;
};

}  // namespace kestrune::visuals::environment
