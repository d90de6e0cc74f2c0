#pragma once
// Frame-time diagnostics: the last N frame times with an exponentially smoothed value, for
// a frames-per-second counter.
#include "engine/app/app.hpp"

#include <cstddef>
#include <cstdint>
#include <deque>

namespace engine::diagnostics {

class FrameTimeDiagnostics {
 public:
  explicit FrameTimeDiagnostics(std::size_t history = 120, double smoothing = 2.0 / 121.0);

  // Records one frame of `seconds`; non-positive or non-finite times are ignored.
  void add_frame(double seconds);

  // Smoothed frames per second; 0 before the first frame.
  double fps() const { return smoothed_fps_; }
  // Mean over the history.
  double fps_average() const;
  double frame_time_ms() const { return smoothed_ms_; }
  double frame_time_average_ms() const;
  const std::deque<double>& history_ms() const { return history_ms_; }
  std::size_t max_history() const { return max_history_; }
  double smoothing() const { return smoothing_; }
  std::uint64_t frame_count() const { return frames_; }

 private:
  std::size_t max_history_;
  double smoothing_;
  std::deque<double> history_ms_;
  double smoothed_fps_ = 0.0;
  double smoothed_ms_ = 0.0;
  std::uint64_t frames_ = 0;
};

// Inserts FrameTimeDiagnostics and records RealTime's delta in Last.
class FrameTimeDiagnosticsPlugin final : public app::Plugin {
 public:
  explicit FrameTimeDiagnosticsPlugin(std::size_t history = 120, double smoothing = 2.0 / 121.0)
      : history_(history), smoothing_(smoothing) {}
  void build(app::App& app) override;

 private:
  std::size_t history_;
  double smoothing_;
};

}  // namespace engine::diagnostics
