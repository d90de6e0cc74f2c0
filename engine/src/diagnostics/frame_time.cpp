/*
 * Tracks how long frames take, both as a running smoothed value and as a mean over the latest
 * frames. The plugin feeds it once per run of the Last schedule, from real time.
 */
#include "engine/diagnostics/frame_time.hpp"

#include "engine/ecs/schedule.hpp"
#include "engine/time/time.hpp"

#include <cmath>
#include <numeric>

namespace engine::diagnostics {

// A history of 0 becomes 1, so the newest frame is always kept.
FrameTimeDiagnostics::FrameTimeDiagnostics(std::size_t history, double smoothing)
    : max_history_(history == 0 ? 1 : history), smoothing_(std::clamp(smoothing, 0.0, 1.0)) {}

void FrameTimeDiagnostics::add_frame(double seconds) {
  // Written as a negation so that NaN is rejected along with zero and negatives.
  if (!(seconds > 0.0) || !std::isfinite(seconds)) return;
  const double ms = seconds * 1000.0;
  const double fps = 1.0 / seconds;
  if (frames_ == 0) {
    // The first frame sets the values directly; starting from 0 would make them climb slowly.
    smoothed_ms_ = ms;
    smoothed_fps_ = fps;
  } else {
    // With smoothing 0.1, going from 20 ms to 10 ms gives 19 ms, and 50 fps becomes 55. The two
    // are smoothed apart, so they are not exact inverses.
    smoothed_ms_ += smoothing_ * (ms - smoothed_ms_);
    smoothed_fps_ += smoothing_ * (fps - smoothed_fps_);
  }
  ++frames_;
  history_ms_.push_back(ms);
  while (history_ms_.size() > max_history_) history_ms_.pop_front();
}

double FrameTimeDiagnostics::frame_time_average_ms() const {
  if (history_ms_.empty()) return 0.0;
  return std::accumulate(history_ms_.begin(), history_ms_.end(), 0.0) /
         static_cast<double>(history_ms_.size());
}

// Taken from the mean time: frames of 10 and 30 ms average 20 ms, hence 50 fps, not the 66.7 that
// averaging the two rates would give.
double FrameTimeDiagnostics::fps_average() const {
  const double ms = frame_time_average_ms();
  return ms > 0.0 ? 1000.0 / ms : 0.0;
}

namespace {
void record_frame_time(ecs::ResMut<FrameTimeDiagnostics> diagnostics, ecs::Res<time::RealTime> real) {
  if (real->delta().count() > 0) diagnostics->add_frame(real->delta_secs_f64());
}
}  // namespace

void FrameTimeDiagnosticsPlugin::build(app::App& app) {
  app.insert_resource(FrameTimeDiagnostics(history_, smoothing_));
  app.add_systems(app::Last, ecs::system(&record_frame_time, "record_frame_time"));
}

}  // namespace engine::diagnostics
