#pragma once

namespace audiogen {

// Zavalishin/Simper state-variable filter: stable under fast cutoff sweeps, gives low,
// band and high pass at once.
class Svf {
 public:
  struct Out {
    float low;
    float band;
    float high;
  };

  Svf() { set(1000.0f, 0.707f); }
  Svf(float cutoff, float q) { set(cutoff, q); }
  // cutoff in Hz (clamped below Nyquist), q > 0 (0.5 gentle, 10+ ringing).
  void set(float cutoff, float q);
  Out process(float x);
  float lowpass(float x) { return process(x).low; }
  float bandpass(float x) { return process(x).band; }
  float highpass(float x) { return process(x).high; }

 private:
  float g_ = 0, k_ = 0, a1_ = 0, a2_ = 0, a3_ = 0;
  float ic1_ = 0, ic2_ = 0;
};

// One-pole smoothing filter; highpass is the input minus the lowpass.
class OnePole {
 public:
  explicit OnePole(float cutoff = 1000.0f) { set(cutoff); }
  void set(float cutoff);
  float lowpass(float x) {
    state_ += coeff_ * (x - state_);
    return state_;
  }
  float highpass(float x) { return x - lowpass(x); }

 private:
  float coeff_ = 0;
  float state_ = 0;
};

}  // namespace audiogen
