#pragma once
// Clocks. RealTime follows the wall clock (or a manual step in tests); VirtualTime follows it
// at a relative speed, can pause, and caps a long frame; FixedTime is advanced in fixed steps
// from VirtualTime's delta. `Time` is the clock of the running context: virtual in the frame
// schedules, fixed inside FixedUpdate.
#include <chrono>
#include <cstdint>

namespace engine::time {

using Duration = std::chrono::nanoseconds;
using Instant = std::chrono::steady_clock::time_point;

// Seconds as a Duration, rounded to the nanosecond.
Duration seconds(double s);
double as_seconds(Duration d);

class Time {
 public:
  Duration delta() const { return delta_; }
  float delta_secs() const { return static_cast<float>(as_seconds(delta_)); }
  double delta_secs_f64() const { return as_seconds(delta_); }
  Duration elapsed() const { return elapsed_; }
  float elapsed_secs() const { return static_cast<float>(as_seconds(elapsed_)); }
  double elapsed_secs_f64() const { return as_seconds(elapsed_); }

  void advance_by(Duration delta) {
    delta_ = delta;
    elapsed_ += delta;
  }

 private:
  Duration delta_{0};
  Duration elapsed_{0};
};

class RealTime : public Time {
 public:
  // Advances to `now`; the first call only sets the start.
  void update_to(Instant now);
  // Advances by a given delta (the manual strategy).
  void update_by(Duration delta);
  Instant startup() const { return startup_; }
  // When the last frame's update happened (monotonic).
  Instant last_update() const { return last_update_; }

 private:
  Instant startup_{};
  Instant last_update_{};
  bool started_ = false;
};

class VirtualTime : public Time {
 public:
  static constexpr Duration default_max_delta = std::chrono::milliseconds(250);

  void pause() { paused_ = true; }
  void unpause() { paused_ = false; }
  bool is_paused() const { return paused_; }
  // 1 is real time; must be finite and not negative (others are ignored).
  void set_relative_speed(double speed);
  double relative_speed() const { return speed_; }
  // 0 while paused.
  double effective_speed() const { return paused_ ? 0.0 : speed_; }
  // A frame longer than this counts as this long, so a stall does not spiral.
  void set_max_delta(Duration max) { max_delta_ = max; }
  Duration max_delta() const { return max_delta_; }

  // Advances from a real delta.
  void advance_from_real(Duration real_delta);

 private:
  double speed_ = 1.0;
  bool paused_ = false;
  Duration max_delta_ = default_max_delta;
};

class FixedTime : public Time {
 public:
  static constexpr Duration default_timestep = Duration(15'625'000);  // 1/64 s

  void set_timestep(Duration step);
  void set_timestep_seconds(double s) { set_timestep(seconds(s)); }
  void set_timestep_hz(double hz) { set_timestep(seconds(1.0 / hz)); }
  Duration timestep() const { return timestep_; }
  // Time accumulated but not yet stepped.
  Duration overstep() const { return overstep_; }
  double overstep_fraction() const { return as_seconds(overstep_) / as_seconds(timestep_); }

  void accumulate(Duration delta) { overstep_ += delta; }
  // Takes one step from the accumulator; false when less than a step is left.
  bool expend();

 private:
  Duration timestep_ = default_timestep;
  Duration overstep_{0};
};

// How RealTime advances each frame: from the steady clock, or by a fixed manual step (tests
// step frames with a given delta; change `manual` between updates to vary it).
struct TimeUpdateStrategy {
  enum class Mode { automatic, manual_duration };
  Mode mode = Mode::automatic;
  Duration manual{0};

  static TimeUpdateStrategy automatic() { return {}; }
  static TimeUpdateStrategy manual_duration(Duration d) { return {Mode::manual_duration, d}; }
};

enum class TimerMode { once, repeating };

// Counts up to a duration; a repeating timer wraps and counts how often it finished per tick.
class Timer {
 public:
  Timer() = default;
  Timer(Duration duration, TimerMode mode) : duration_(duration), mode_(mode) {}
  static Timer from_seconds(double s, TimerMode mode) { return Timer(seconds(s), mode); }

  Timer& tick(Duration delta);

  bool finished() const { return finished_; }
  // Finished during the last tick.
  bool just_finished() const { return times_finished_ > 0; }
  std::uint32_t times_finished_this_tick() const { return times_finished_; }
  Duration elapsed() const { return elapsed_; }
  float elapsed_secs() const { return static_cast<float>(as_seconds(elapsed_)); }
  Duration duration() const { return duration_; }
  Duration remaining() const { return duration_ - elapsed_; }
  float remaining_secs() const { return static_cast<float>(as_seconds(remaining())); }
  // 0 to 1; 1 for a zero duration.
  float fraction() const;
  float fraction_remaining() const { return 1.0f - fraction(); }
  TimerMode mode() const { return mode_; }
  void set_mode(TimerMode mode) { mode_ = mode; }
  void set_duration(Duration d) { duration_ = d; }
  void set_elapsed(Duration d) { elapsed_ = d; }
  void pause() { paused_ = true; }
  void unpause() { paused_ = false; }
  bool paused() const { return paused_; }
  void reset();

 private:
  Duration duration_{0};
  Duration elapsed_{0};
  TimerMode mode_ = TimerMode::once;
  std::uint32_t times_finished_ = 0;
  bool finished_ = false;
  bool paused_ = false;
};

}  // namespace engine::time
