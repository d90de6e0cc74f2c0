/*
 * Generates the raw tones and noises that instruments and effects are shaped from. The generators
 * are stateful and yield one sample per call, so each voice needs its own object and the order of
 * calls matters. Phases are counted in cycles from 0 to 1 rather than radians, and they are
 * wrapped after each step to keep their precision on long sounds. The sweep is the exception,
 * returning a whole signal at once.
 */
#include "oscillators.hpp"

#include <algorithm>
#include <cmath>

namespace audiogen {

namespace {

// Smooths a waveform's step at phase 0 over one sample on each side.
double poly_blep(double t, double dt) {
  // Just after the step the correction climbs from -1 to 0, and just before it from 0 to 1. A saw
  // at phase 0 is -1, and subtracting -1 puts that sample at 0, halfway up the jump. With dt at 0
  // neither branch is taken, so nothing divides by zero.
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

}  // namespace

float Oscillator::next(double frequency) {
  // The cap at half the sample rate also keeps dt at 0.5 or less, which is why a single
  // subtraction is enough to wrap the phase below.
  const double dt = std::clamp(frequency / sample_rate, 0.0, 0.5);
  const double t = phase_;
  double out = 0.0;
  switch (wave_) {
    case Wave::Sine: out = std::sin(2.0 * std::numbers::pi * t); break;
    case Wave::Triangle: out = 1.0 - 4.0 * std::fabs(t - 0.5); break;
    case Wave::Saw: out = 2.0 * t - 1.0 - poly_blep(t, dt); break;
    case Wave::Square: {
      out = t < 0.5 ? 1.0 : -1.0;
      out += poly_blep(t, dt);
      // The square also falls at phase 0.5. Shifting by half a cycle moves that edge to 0, where
      // the same correction applies with the opposite sign.
      double shifted = t + 0.5;
      shifted -= std::floor(shifted);
      out -= poly_blep(shifted, dt);
      break;
    }
  }
  phase_ += dt;
  if (phase_ >= 1.0) phase_ -= 1.0;
  return static_cast<float>(out);
}

float FmPair::next(double frequency, double ratio, float index) {
  const double m = std::sin(2.0 * std::numbers::pi * modulator_);
  const double out = std::sin(2.0 * std::numbers::pi * carrier_ + index * m);
  carrier_ += frequency / sample_rate;
  // The frequency is not clamped here, so floor wraps steps of any size, negative ones included.
  carrier_ -= std::floor(carrier_);
  modulator_ += frequency * ratio / sample_rate;
  modulator_ -= std::floor(modulator_);
  return static_cast<float>(out);
}

float Noise::pink() {
  const float w = white();
  // Each line is a leaky sum with its own decay; together they approximate a spectrum falling 3 dB
  // per octave.
  b0_ = 0.99886f * b0_ + w * 0.0555179f;
  b1_ = 0.99332f * b1_ + w * 0.0750759f;
  b2_ = 0.96900f * b2_ + w * 0.1538520f;
  b3_ = 0.86650f * b3_ + w * 0.3104856f;
  b4_ = 0.55000f * b4_ + w * 0.5329522f;
  b5_ = -0.7616f * b5_ - w * 0.0168980f;
  const float out = b0_ + b1_ + b2_ + b3_ + b4_ + b5_ + b6_ + w * 0.5362f;
  b6_ = w * 0.115926f;
  return out * 0.11f;
}

float Noise::brown() {
  // The division leaks a little each step, which stops the random walk from drifting off: brown_
  // stays within -1 and 1.
  brown_ = (brown_ + 0.02f * white()) / 1.02f;
  return brown_ * 3.5f;
}

PluckedString::PluckedString(double frequency, float brightness, float feedback, std::uint64_t seed)
    : feedback_(std::clamp(feedback, 0.0f, 0.99995f)) {
  const double period = sample_rate / std::clamp(frequency, 20.0, 8000.0);
  // The loop delay is the line, half a sample from the averaging and the allpass fraction. At 440
  // Hz the period is 100.23 samples: 99 in the line, 0.5, and 0.73 for the allpass. The 0.6 keeps
  // that fraction between 0.1 and 1.1.
  const auto length = static_cast<std::size_t>(std::max(2.0, std::floor(period - 0.6)));
  const double fraction = period - 0.5 - static_cast<double>(length);
  allpass_coeff_ = static_cast<float>((1.0 - fraction) / (1.0 + fraction));
  line_.resize(length);
  Rng rng(seed);
  // A one-pole lowpass on the excitation darkens the pick for low brightness.
  float smooth = 0.0f;
  const float coeff = std::clamp(brightness, 0.05f, 1.0f);
  for (float& s : line_) {
    smooth += coeff * (rng.bipolar() - smooth);
    s = smooth;
  }
  // The loop filters pass a constant offset unchanged, so one left in the noise would fade only as
  // slowly as feedback allows.
  float mean = 0.0f;
  for (float s : line_) mean += s;
  mean /= static_cast<float>(line_.size());
  for (float& s : line_) s -= mean;
}

float PluckedString::next() {
  const float out = line_[index_];
  const float averaged = 0.5f * (out + last_in_);
  last_in_ = out;
  const float shifted = allpass_coeff_ * averaged + allpass_x_ - allpass_coeff_ * allpass_y_;
  allpass_x_ = averaged;
  allpass_y_ = shifted;
  line_[index_] = shifted * feedback_;
  if (++index_ == line_.size()) index_ = 0;
  return out;
}

Mono sine_sweep(float f0, float f1, float seconds, float curve) {
  Mono out(samples_for(seconds));
  double phase = 0.0;
  const float n = static_cast<float>(out.size());
  for (std::size_t i = 0; i < out.size(); ++i) {
    // A curve above 1 lingers near f0. From 200 to 1000 Hz with curve 2, the halfway point is at
    // 200 + 800 * 0.25 = 400 Hz.
    const float x = std::pow(static_cast<float>(i) / n, curve);
    const double f = f0 + (f1 - f0) * x;
    out[i] = static_cast<float>(std::sin(2.0 * std::numbers::pi * phase));
    phase += f / sample_rate;
    phase -= std::floor(phase);
  }
  return out;
}

}  // namespace audiogen
