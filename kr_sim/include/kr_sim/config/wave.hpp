#pragma once
// Waves of a level and the enemy groups within them.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace kr_sim::config {

struct WaveEnemyGroup {
  std::string enemy_id;
  std::size_t count = 0;
  float interval = 0.0f;
  std::optional<std::size_t> path;  // none: the next path of the run's shared counter
  std::optional<float> spawn_at;    // none: the start of the path
  bool operator==(const WaveEnemyGroup&) const = default;
};

struct WaveConfig {
  std::size_t wave_number = 0;  // as written; waves are known by their position
  std::vector<WaveEnemyGroup> groups;
  bool operator==(const WaveConfig&) const = default;
};

}  // namespace kr_sim::config
