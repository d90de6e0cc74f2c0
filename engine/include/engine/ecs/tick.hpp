#pragma once
// Change ticks: the world's counter advances once per system run; a change is "new" to a
// system when it happened after that system last ran.
#include <cstdint>

namespace engine::ecs {

using Tick = std::uint32_t;

// Wrapping comparison, so the counter may overflow: true when `tick` is after `last_run`.
constexpr bool is_newer(Tick tick, Tick last_run, Tick this_run) {
  return static_cast<Tick>(this_run - tick) < static_cast<Tick>(this_run - last_run);
}

struct SystemTicks {
  Tick last_run = 0;
  Tick this_run = 0;
};

}  // namespace engine::ecs
