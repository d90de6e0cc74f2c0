/*
 * Evaluates gain and control curves purely from the time passed in, keeping no running state, so
 * callers may ask for any time in any order.
 */
#include "envelopes.hpp"

#include <algorithm>
#include <cmath>

namespace audiogen {

namespace {

float held_level(const Adsr& e, float t) {
  if (t < e.attack) return t / e.attack;
  const float d = t - e.attack;
  if (d < e.decay) return 1.0f - (1.0f - e.sustain) * (d / e.decay);
  return e.sustain;
}

}  // namespace

float Adsr::at(float t, float hold) const {
  if (t < 0.0f) return 0.0f;
  // The release starts from the level reached at hold, so a short note does not jump. With attack
  // 0.1 and hold 0.05 that level is 0.5, and halfway through the release it is 0.5 * 0.25 = 0.125.
  if (t < hold) return held_level(*this, t);
  const float r = (t - hold) / std::max(release, 1e-4f);
  if (r >= 1.0f) return 0.0f;
  // Quadratic release sounds more natural than linear and still ends at exactly 0.
  const float fall = 1.0f - r;
  return held_level(*this, hold) * fall * fall;
}

float Breakpoints::at(float t) const {
  if (points_.empty()) return 0.0f;
  if (t <= points_.front().first) return points_.front().second;
  // Finds the first point later than t, so points must be listed in ascending time.
  for (std::size_t i = 1; i < points_.size(); ++i) {
    const auto& [t1, v1] = points_[i];
    if (t < t1) {
      const auto& [t0, v0] = points_[i - 1];
      const float x = (t - t0) / std::max(t1 - t0, 1e-6f);
      return v0 + (v1 - v0) * x;
    }
  }
  return points_.back().second;
}

float strike(float t, float attack, float tau) {
  if (t < 0.0f) return 0.0f;
  if (t < attack) return t / attack;
  return std::exp(-(t - attack) / tau);
}

}  // namespace audiogen
