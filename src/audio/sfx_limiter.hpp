#pragma once
// Keeps bursts of one sound (a volley of arrows, many hits in a frame) to a few plays per
// window, so emitters can ask for sounds freely.
#include <array>
#include <vector>

#include "audio/sfx.hpp"

namespace kestrune::audio {

struct SfxLimiter {
  // For each sound, the clock times (seconds) of its starts within the last window.
  std::array<std::vector<float>, sfx_count> started;

  // Forgets starts at least a window old; if fewer than the sound's `max` remain, records a
  // start at `now` and returns true.
  bool try_start(Sfx sfx, float now);
};

}  // namespace kestrune::audio
