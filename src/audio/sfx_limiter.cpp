/*
 * Limits how often each sound starts by keeping its recent start times in a sliding window.
 */
#include "audio/sfx_limiter.hpp"

#include <algorithm>

namespace kestrune::audio {

bool SfxLimiter::try_start(Sfx sfx, float now) {
  auto& times = started[static_cast<std::size_t>(sfx)];
  std::erase_if(times, [now](float t) { return now - t >= sfx_limit_window; });
  // A refused request is not recorded, so it does not prolong the block.
  if (times.size() >= sfx_info(sfx).max) return false;
  times.push_back(now);
  return true;
}

}  // namespace kestrune::audio
