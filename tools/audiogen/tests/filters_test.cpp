/*
 * Treats Svf as a black box and judges it by its output. One test compares the level of a sine
 * before and after the filter with bounds for each mode, and the other changes the cutoff before
 * each sample and checks that the output stays bounded.
 */
#include "filters.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "signal.hpp"

namespace {

// Steady-state gain of a filter output for a sine of the given frequency.
template <typename Output>
float gain_at(float frequency, Output output) {
  float in_peak = 0.0f, out_peak = 0.0f;
  for (int i = 0; i < 44100; ++i) {
    const float x = std::sin(audiogen::two_pi * frequency * static_cast<float>(i) / audiogen::sample_rate);
    const float y = output(x);
    // The first half second is left out so that the filter's start-up transient does not count as
    // gain.
    if (i > 22050) {
      in_peak = std::max(in_peak, std::fabs(x));
      out_peak = std::max(out_peak, std::fabs(y));
    }
  }
  return out_peak / in_peak;
}

}  // namespace

TEST(Svf, PassesAndStopsWhereItsModeSays) {
  enum class Mode { Low, Band, High };
  const struct {
    Mode mode;
    float cutoff;
    float probe;
    float min_gain;
    float max_gain;
  } cases[] = {
      {Mode::Low, 500.0f, 100.0f, 0.9f, 1.1f},    {Mode::Low, 500.0f, 8000.0f, 0.0f, 0.01f},
      {Mode::High, 2000.0f, 100.0f, 0.0f, 0.01f}, {Mode::High, 2000.0f, 12000.0f, 0.9f, 1.1f},
      {Mode::Band, 1000.0f, 1000.0f, 0.9f, 1.1f}, {Mode::Band, 1000.0f, 100.0f, 0.0f, 0.15f},
  };
  for (const auto& c : cases) {
    // A new filter for each case, so no state carries over from the last probe.
    audiogen::Svf filter(c.cutoff, 0.707f);
    const float g = gain_at(c.probe, [&](float x) {
      const auto o = filter.process(x);
      // The band output is scaled by 1.414, about 1 / 0.707, to bring its gain at the cutoff near
      // 1.
      return c.mode == Mode::Low ? o.low : c.mode == Mode::High ? o.high : o.band * 1.414f;
    });
    EXPECT_GE(g, c.min_gain) << c.cutoff << " Hz filter, " << c.probe << " Hz probe";
    EXPECT_LE(g, c.max_gain) << c.cutoff << " Hz filter, " << c.probe << " Hz probe";
  }
}

TEST(Svf, StaysStableWhenTheCutoffSweepsEverySample) {
  audiogen::Svf filter;
  float worst = 0.0f;
  for (int i = 0; i < 44100; ++i) {
    // The cutoff moves between 50 and 15050 Hz while the filter keeps its state, and the input
    // alternates sign on each sample, the fastest change possible.
    filter.set(50.0f + 15000.0f * std::fabs(std::sin(static_cast<float>(i) * 0.01f)), 8.0f);
    worst = std::max(worst, std::fabs(filter.lowpass(i % 2 == 0 ? 1.0f : -1.0f)));
  }
  EXPECT_LT(worst, 20.0f);
}
