/*
 * Advances the clocks in the First schedule and runs FixedUpdate as many times as the virtual time
 * gained allows. update_time moves real time, then virtual time by the real delta;
 * run_fixed_main_loop feeds the virtual delta to the fixed clock and spends it step by step. The
 * generic Time resource holds a copy of whichever clock is current.
 */
#include "engine/time/time_plugin.hpp"

#include "engine/ecs/world.hpp"

namespace engine::time {

void update_time(ecs::World& world) {
  auto real = world.resource_mut<RealTime>();
  auto virt = world.resource_mut<VirtualTime>();
  if (!real || !virt) return;
  const auto* strategy = world.resource<TimeUpdateStrategy>();
  if (strategy && strategy->mode == TimeUpdateStrategy::Mode::manual_duration)
    real->update_by(strategy->manual);
  else
    real->update_to(std::chrono::steady_clock::now());
  virt->advance_from_real(real.get().delta());
  if (auto t = world.resource_mut<Time>()) *t = static_cast<const Time&>(virt.get());
}

void run_fixed_main_loop(ecs::World& world) {
  auto fixed = world.resource_mut<FixedTime>();
  const auto* virt = world.resource<VirtualTime>();
  if (!fixed || !virt) return;
  fixed->accumulate(virt->delta());
  while (world.resource_mut<FixedTime>()->expend()) {
    // Time shows the fixed clock to the systems of FixedUpdate and goes back to the virtual clock
    // after the loop.
    if (auto t = world.resource_mut<Time>()) *t = static_cast<const Time&>(*world.resource<FixedTime>());
    world.run_schedule(app::FixedUpdate);
  }
  if (auto t = world.resource_mut<Time>()) *t = static_cast<const Time&>(*world.resource<VirtualTime>());
}

void TimePlugin::build(app::App& app) {
  app.init_resource<RealTime>();
  app.init_resource<VirtualTime>();
  app.init_resource<FixedTime>();
  app.init_resource<Time>();
  app.init_resource<TimeUpdateStrategy>();
  app.add_systems(app::First, ecs::system(&update_time, "update_time"));
  app.add_systems(app::RunFixedMainLoop, ecs::system(&run_fixed_main_loop, "run_fixed_main_loop"));
}

}  // namespace engine::time
