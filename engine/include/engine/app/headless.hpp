#pragma once
// The engine's services that need no window or GPU: clocks, tasks, transforms and visibility,
// frame count. Game systems run on it in tests exactly as in the game.
#include "engine/app/app.hpp"

#include <cstdint>

namespace engine::app {

// Frames completed, counted in Last.
struct FrameCount {
  std::uint32_t value = 0;
};

class HeadlessPlugins final : public Plugin {
 public:
  void build(App& app) override;
};

}  // namespace engine::app
