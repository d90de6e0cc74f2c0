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

// Stored ticks never get older than max_change_age: every check_tick_interval ticks the world
// brings older ones up to that age, so a wrapping counter never makes a long-past change (or a
// long-idle system's last run) compare as recent. Changes older than that age read as seen.
constexpr Tick check_tick_interval = Tick{1} << 29;
constexpr Tick max_change_age = ~Tick{0} - (2 * check_tick_interval - 1);

// Brings `tick` up to at most max_change_age before `now`.
constexpr void clamp_tick(Tick& tick, Tick now) {
  if (static_cast<Tick>(now - tick) > max_change_age) tick = now - max_change_age;
}

struct SystemTicks {
  Tick last_run = 0;
  Tick this_run = 0;
};

}  // namespace engine::ecs
