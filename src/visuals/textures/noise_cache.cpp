/*
 * Gives the same noise as value_noise but keeps the hashed corner values of one lattice row pair
 * per slot. Calls are matched to slots by their order since next_pixel, so each pixel should make
 * the same calls in the same order; another order costs hashes, not correctness.
 */
#include "visuals/textures/noise_cache.hpp"

#include "visuals/textures/noise.hpp"

#include <algorithm>

namespace kestrune::visuals::textures {

namespace {
// Periods beyond this are sampled directly; the painters never use them.
constexpr std::uint32_t largest_cached_period = 1u << 14;
}  // namespace

float NoiseCache::noise(float x, float y, std::uint32_t period, std::uint32_t seed) {
  const detail::Cell c = detail::noise_cell(x, y, period);
  if (period > largest_cached_period) {
    return detail::blend_cell(c, lattice_value(c.x0, c.y0, seed), lattice_value(c.x1, c.y0, seed),
                              lattice_value(c.x0, c.y1, seed), lattice_value(c.x1, c.y1, seed));
  }
  // The slot list grows to the most cached calls made by one pixel. Grow before taking the
  // reference, which growth would invalidate.
  if (slot_ == slots_.size()) slots_.emplace_back();
  Slot& s = slots_[slot_++];
  // y1 needs no check, as period and y0 determine it.
  if (s.period != period || s.seed != seed || s.y0 != c.y0) {
    s.period = period;
    s.seed = seed;
    s.y0 = c.y0;
    if (s.stamp.size() < period) {
      s.top.resize(period);
      s.bottom.resize(period);
      s.stamp.resize(period, 0);
    }
    // A new epoch invalidates all columns without clearing them. When the counter wraps to 0, old
    // stamps could match again, so they are wiped and counting restarts at 1.
    if (++s.epoch == 0) {
      std::fill(s.stamp.begin(), s.stamp.end(), 0u);
      s.epoch = 1;
    }
  }
  for (std::int32_t column : {c.x0, c.x1}) {
    const auto k = static_cast<std::size_t>(column);
    if (s.stamp[k] != s.epoch) {
      s.top[k] = lattice_value(column, c.y0, seed);
      s.bottom[k] = lattice_value(column, c.y1, seed);
      s.stamp[k] = s.epoch;
    }
  }
  const auto x0 = static_cast<std::size_t>(c.x0), x1 = static_cast<std::size_t>(c.x1);
  return detail::blend_cell(c, s.top[x0], s.top[x1], s.bottom[x0], s.bottom[x1]);
}

float NoiseCache::fbm(float u, float v, std::uint32_t scale, std::uint32_t octaves, std::uint32_t seed) {
  auto sample = [this](float x, float y, std::uint32_t period, std::uint32_t s) {
    return noise(x, y, period, s);
  };
  return detail::fractal_sum(sample, u, v, scale, octaves, seed);
}

}  // namespace kestrune::visuals::textures
