#pragma once
// The level a tower view's model was last built for.
#include <cstdint>

namespace kestrune::visuals::tower_models {

// 0 until the first model exists; the model systems rebuild whenever it differs from the
// tower's level.
struct TowerVisualLevel {
  std::uint32_t level = 0;
};

}  // namespace kestrune::visuals::tower_models
