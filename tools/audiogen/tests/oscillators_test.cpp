#include "oscillators.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Frequency from upward zero crossings over the middle of a signal.
template <typename Next>
double measured_frequency(Next next, int samples) {
  float previous = next();
  int crossings = 0;
  int first = -1, last = -1;
  for (int i = 1; i < samples; ++i) {
    const float s = next();
    if (previous < 0.0f && s >= 0.0f && i > samples / 4) {
      if (first < 0) first = i;
      last = i;
      ++crossings;
    }
    previous = s;
  }
  return crossings > 1 ? (crossings - 1) * static_cast<double>(audiogen::sample_rate) / (last - first) : 0.0;
}

// Period near the expected one by autocorrelation, refined between samples, as a frequency.
double autocorrelated_frequency(const std::vector<float>& s, double expected) {
  const double period = audiogen::sample_rate / expected;
  auto r = [&](int lag) {
    double sum = 0.0;
    for (std::size_t i = 0; i + static_cast<std::size_t>(lag) < s.size(); ++i)
      sum += s[i] * s[i + static_cast<std::size_t>(lag)];
    return sum;
  };
  int best = static_cast<int>(period * 0.8);
  for (int lag = best; lag <= static_cast<int>(period * 1.25) + 1; ++lag) {
    if (r(lag) > r(best)) best = lag;
  }
  const double a = r(best - 1), b = r(best), c = r(best + 1);
  const double shift = 0.5 * (a - c) / (a - 2.0 * b + c);
  return audiogen::sample_rate / (best + shift);
}

}  // namespace

TEST(PluckedString, StaysInTuneUpTheRange) {
  // The fractional allpass matters most for high notes, where one sample is many cents.
  for (double f : {110.0, 440.0, 987.77, 1760.0}) {
    audiogen::PluckedString string(f, 0.05f, 0.9995f, 7);
    // A dark pick and a few thousand samples of settling leave the fundamental.
    for (int i = 0; i < 4000; ++i) string.next();
    std::vector<float> s(8000);
    for (float& x : s) x = string.next();
    const double measured = autocorrelated_frequency(s, f);
    EXPECT_NEAR(measured / f, 1.0, 0.006) << f << " Hz measured " << measured;
  }
}

TEST(Oscillator, EveryWaveRunsAtItsFrequencyWithinUnitRange) {
  for (auto wave :
       {audiogen::Wave::Sine, audiogen::Wave::Triangle, audiogen::Wave::Saw, audiogen::Wave::Square}) {
    audiogen::Oscillator osc(wave, 0.25);
    float peak = 0.0f;
    const double measured = measured_frequency(
        [&] {
          const float s = osc.next(330.0);
          peak = std::max(peak, std::fabs(s));
          return s;
        },
        44100);
    EXPECT_NEAR(measured, 330.0, 1.0);
    EXPECT_LE(peak, 1.1f);
  }
}
