#pragma once

#include <cstddef>
#include <vector>

#include "rng.hpp"
#include "signal.hpp"

namespace audiogen {

enum class Wave { Sine, Triangle, Saw, Square };

// A band-limited oscillator (polyBLEP edges) whose frequency may change every sample.
class Oscillator {
 public:
  explicit Oscillator(Wave wave, double phase = 0.0) : wave_(wave), phase_(phase) {}
  float next(double frequency);

 private:
  Wave wave_;
  double phase_;
};

// Two-operator FM: a sine carrier whose phase is pushed by a sine modulator.
class FmPair {
 public:
  float next(double frequency, double ratio, float index);

 private:
  double carrier_ = 0.0;
  double modulator_ = 0.0;
};

// White, pink (Kellet's filter) and brown noise from our own generator.
class Noise {
 public:
  explicit Noise(std::uint64_t seed) : rng_(seed) {}
  float white() { return rng_.bipolar(); }
  float pink();
  float brown();

 private:
  Rng rng_;
  float b0_ = 0, b1_ = 0, b2_ = 0, b3_ = 0, b4_ = 0, b5_ = 0, b6_ = 0;
  float brown_ = 0;
};

// Karplus-Strong plucked string: a noise-filled delay line with an averaging loop and an
// allpass for the fractional part of the period, so high notes stay in tune.
// brightness 0..1 sets the pick's tone; feedback (< 1) how long the string rings.
class PluckedString {
 public:
  PluckedString(double frequency, float brightness, float feedback, std::uint64_t seed);
  float next();

 private:
  std::vector<float> line_;
  std::size_t index_ = 0;
  float feedback_;
  float allpass_coeff_;
  float last_in_ = 0.0f;
  float allpass_x_ = 0.0f;
  float allpass_y_ = 0.0f;
};

// Rising or falling sine chirp rendered whole: used for bubbles, zaps and thumps.
Mono sine_sweep(float f0, float f1, float seconds, float curve);

}  // namespace audiogen
