/*
 * Keeps the engine's clocks and timers in whole nanoseconds. Real time follows an outside clock or
 * a given step; virtual time takes the real delta, capped and scaled; fixed time pays out its
 * accumulated overstep in equal steps through expend. A Timer adds up the deltas handed to it and
 * reports how often it finished in the latest tick.
 */
#include "engine/time/time.hpp"

#include <algorithm>
#include <cmath>

namespace engine::time {

Duration seconds(double s) { return Duration(static_cast<std::int64_t>(std::llround(s * 1e9))); }
double as_seconds(Duration d) { return static_cast<double>(d.count()) * 1e-9; }

void RealTime::update_to(Instant now) {
  if (!started_) {
    started_ = true;
    startup_ = last_update_ = now;
    // The first update only sets the starting point, with a delta of zero.
    advance_by(Duration{0});
    return;
  }
  advance_by(std::max(Duration{0}, std::chrono::duration_cast<Duration>(now - last_update_)));
  last_update_ = now;
}

void RealTime::update_by(Duration delta) {
  if (!started_) {
    started_ = true;
    startup_ = last_update_ = std::chrono::steady_clock::now();
  }
  advance_by(delta);
  last_update_ += delta;
}

void VirtualTime::set_relative_speed(double speed) {
  if (std::isfinite(speed) && speed >= 0.0) speed_ = speed;
}

void VirtualTime::advance_from_real(Duration real_delta) {
  // The cap comes before the speed: with a cap of 250 ms, a 1 s stall at double speed advances 500
  // ms.
  const Duration capped = std::min(real_delta, max_delta_);
  const double speed = effective_speed();
  advance_by(speed == 1.0 ? capped
                          : Duration(static_cast<std::int64_t>(
                                std::llround(static_cast<double>(capped.count()) * speed))));
}

void FixedTime::set_timestep(Duration step) {
  // A zero step would loop forever.
  if (step > Duration{0}) timestep_ = step;
}

bool FixedTime::expend() {
  if (overstep_ < timestep_) return false;
  overstep_ -= timestep_;
  advance_by(timestep_);
  return true;
}

Timer& Timer::tick(Duration delta) {
  if (paused_) {
    times_finished_ = 0;
    return *this;
  }
  if (mode_ == TimerMode::once && finished_) {
    times_finished_ = 0;
    return *this;
  }
  elapsed_ += delta;
  if (elapsed_ >= duration_) {
    if (mode_ == TimerMode::repeating) {
      if (duration_ <= Duration{0}) {
        // A zero-length repeating timer finishes once per tick rather than infinitely often.
        times_finished_ = 1;
        elapsed_ = Duration{0};
      } else {
        // A tick of 2.5 s on a fresh 1 s timer finishes twice and carries 0.5 s into the next
        // round.
        times_finished_ = static_cast<std::uint32_t>(elapsed_ / duration_);
        elapsed_ %= duration_;
      }
    } else {
      times_finished_ = 1;
      elapsed_ = duration_;
    }
    finished_ = true;
  } else {
    times_finished_ = 0;
    // A once timer stays finished until reset; a repeating one drops the flag on the next running
    // tick that completes no round.
    if (mode_ == TimerMode::repeating) finished_ = false;
  }
  return *this;
}

float Timer::fraction() const {
  if (duration_ <= Duration{0}) return 1.0f;
  return static_cast<float>(as_seconds(elapsed_) / as_seconds(duration_));
}

void Timer::reset() {
  elapsed_ = Duration{0};
  finished_ = false;
  times_finished_ = 0;
}

}  // namespace engine::time
