/*
 * Computes filter coefficients in set() and runs the recursion one sample at a time, keeping the
 * state when the cutoff changes so that sweeps stay continuous.
 */
#include "filters.hpp"

#include <algorithm>
#include <cmath>

#include "signal.hpp"

namespace audiogen {

void Svf::set(float cutoff, float q) {
  const float f = std::clamp(cutoff, 10.0f, 0.45f * sample_rate);
  g_ = std::tan(pi * f / sample_rate);
  k_ = 1.0f / std::max(q, 0.05f);
  a1_ = 1.0f / (1.0f + g_ * (g_ + k_));
  a2_ = g_ * a1_;
  a3_ = g_ * a2_;
}

Svf::Out Svf::process(float x) {
  const float v3 = x - ic2_;
  const float v1 = a1_ * ic1_ + a2_ * v3;
  const float v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
  // Each state moves to twice the new output minus its old value, the trapezoidal integrator
  // update.
  ic1_ = 2.0f * v1 - ic1_;
  ic2_ = 2.0f * v2 - ic2_;
  return {v2, v1, x - k_ * v1 - v2};
}

void OnePole::set(float cutoff) {
  const float f = std::clamp(cutoff, 1.0f, 0.45f * sample_rate);
  coeff_ = 1.0f - std::exp(-two_pi * f / sample_rate);
}

}  // namespace audiogen
