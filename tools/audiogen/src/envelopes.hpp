#pragma once

#include <initializer_list>
#include <utility>
#include <vector>

namespace audiogen {

// Attack, decay, sustain level and release, for a note held `hold` seconds. Every shape
// starts at 0 so that no note clicks in.
struct Adsr {
  float attack = 0.01f;
  float decay = 0.1f;
  float sustain = 0.7f;
  float release = 0.2f;

  float at(float t, float hold) const;
  float length(float hold) const { return hold + release; }
};

// Piecewise-linear curve through (time, value) points; holds the last value after the end.
class Breakpoints {
 public:
  Breakpoints(std::initializer_list<std::pair<float, float>> points) : points_(points) {}
  float at(float t) const;
  float end() const { return points_.empty() ? 0.0f : points_.back().first; }

 private:
  std::vector<std::pair<float, float>> points_;
};

// A percussive shape: a linear rise over attack seconds, then an exponential fall with
// time constant tau.
float strike(float t, float attack, float tau);

}  // namespace audiogen
