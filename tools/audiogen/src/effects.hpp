#pragma once

#include <cstddef>
#include <vector>

#include "signal.hpp"

namespace audiogen {

// Feedback echo with a darkening loop; the signal grows by the echoes' tail.
void add_echo(Mono& signal, float delay_seconds, float feedback, float mix, float damp_hz);

// A Schroeder-Moorer room (eight damped combs, four allpasses per side), stereo by offset
// delay lengths. State persists between calls, so a loop can be run twice to wrap its tail.
class Reverb {
 public:
  Reverb(float room, float damp);
  // Adds the wet signal of (in_left, in_right) to out_left/out_right.
  void process(float in_left, float in_right, float& out_left, float& out_right, float wet);

 private:
  struct Comb {
    std::vector<float> line;
    std::size_t index = 0;
    float store = 0.0f;
  };
  struct Allpass {
    std::vector<float> line;
    std::size_t index = 0;
  };
  float comb(Comb& c, float x);
  static float allpass(Allpass& a, float x);

  std::vector<Comb> combs_left_, combs_right_;
  std::vector<Allpass> allpasses_left_, allpasses_right_;
  float feedback_;
  float damp_;
};

// Mono reverb for effects: returns the signal plus its room tail (tail_seconds longer).
Mono with_reverb(const Mono& dry, float room, float damp, float wet, float tail_seconds);

// tanh saturation normalised so that small signals pass at unit gain.
float saturate(float x, float drive);

}  // namespace audiogen
