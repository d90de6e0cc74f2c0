#pragma once
// Adds the clocks, advances them in First and runs FixedUpdate from RunFixedMainLoop.
#include "engine/app/app.hpp"
#include "engine/time/time.hpp"

namespace engine::time {

class TimePlugin final : public app::Plugin {
 public:
  void build(app::App& app) override;
};

// Advances RealTime and VirtualTime by one frame and makes Time the virtual clock.
void update_time(ecs::World& world);
// Runs FixedUpdate once per whole fixed step in the virtual delta, with Time as the fixed clock.
void run_fixed_main_loop(ecs::World& world);

}  // namespace engine::time
