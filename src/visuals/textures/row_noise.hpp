#pragma once
// The noise of the texture painters, worked out a block of a row at a time: when a pattern asks
// for texture_fbm at its own pixel, the values of the next 64 pixels are computed in one pass
// that visits each lattice cell once. Samples anywhere else (warped coordinates) are taken one
// by one, remembering the last cell of each call. Bit-identical to value_noise and texture_fbm.
// One per thread.
#include "visuals/textures/noise.hpp"

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

namespace kestrune::visuals::textures {

class RowNoise {
 public:
  static constexpr std::uint32_t block = 64;

  // Pixels of a size x size texture; u = column / size, v = row / size.
  explicit RowNoise(std::uint32_t size);

  void begin_row(std::uint32_t y);
  // Where a pixel's calls had got to: a pattern painted in steps resumes each pixel there.
  struct Mark {
    std::size_t term = 0, corners = 0;
  };
  Mark mark() const { return {next_term_, next_corners_}; }

  // Makes column x of the current row the pixel the next calls belong to.
  void begin_pixel(std::uint32_t x) { resume_pixel(x, Mark{}); }
  void resume_pixel(std::uint32_t x, Mark from) {
    x_ = x;
    u_ = us_[x];
    next_term_ = from.term;
    next_corners_ = from.corners;
  }
  float u() const { return u_; }
  float v() const { return v_; }

  float fbm(float u, float v, std::uint32_t scale, std::uint32_t octaves, std::uint32_t seed) {
    // A pattern asks in the same order at every pixel: the next term is nearly always the one,
    // and its block is filled already for all but one pixel in 64.
    if (next_term_ < terms_.size() && std::bit_cast<std::uint32_t>(u) == std::bit_cast<std::uint32_t>(u_) &&
        std::bit_cast<std::uint32_t>(v) == std::bit_cast<std::uint32_t>(v_)) {
      const Term& t = terms_[next_term_];
      if (t.scale == scale && t.octaves == octaves && t.seed == seed && t.first == (x_ & ~(block - 1))) {
        ++next_term_;
        return t.values[x_ - t.first];
      }
    }
    return fbm_slow(u, v, scale, octaves, seed);
  }
  // value_noise and texture_fbm at a block of arbitrary points (warped coordinates), each lane
  // on its own; lanes the fast path cannot take go the long way.
  static void noise_points(const float (&xs)[block], const float (&ys)[block], std::uint32_t period,
                           std::uint32_t seed, float (&out)[block]);
  static void fbm_points(const float (&us)[block], const float (&vs)[block], std::uint32_t scale,
                         std::uint32_t octaves, std::uint32_t seed, float (&out)[block]);

  // value_noise at any point. Inline and without calls for the painters' coordinates, so a
  // fractal sum of them keeps its registers.
  float noise(float x, float y, std::uint32_t period, std::uint32_t seed) {
    constexpr float exact = 8388608.0f;
    if (!(std::abs(x) < exact && std::abs(y) < exact && period - 1 < 0x7FFFFFFFu) ||
        next_corners_ == remembered) [[unlikely]] {
      return noise_far(x, y, period, seed);
    }
    Corners& k = corners_[next_corners_++];
    // floor_of and saturate_i32 below 2^23: a conversion and a correction. The cell is known by
    // its corner before wrapping, so a repeat needs no wrapping.
    const auto tx = static_cast<std::int32_t>(x), ty = static_cast<std::int32_t>(y);
    const std::int32_t ix = tx - (x < static_cast<float>(tx)), iy = ty - (y < static_cast<float>(ty));
    if (k.period != period || k.seed != seed || k.ix != ix || k.iy != iy) {
      const std::int64_t p = period;
      const std::int32_t x0 = detail::wrap(ix, p), y0 = detail::wrap(iy, p);
      const std::int32_t x1 = x0 + 1 == p ? 0 : x0 + 1, y1 = y0 + 1 == p ? 0 : y0 + 1;
      k = {period,
           seed,
           ix,
           iy,
           lattice_value(x0, y0, seed),
           lattice_value(x1, y0, seed),
           lattice_value(x0, y1, seed),
           lattice_value(x1, y1, seed)};
    }
    const detail::Cell c{0, 0, 0, 0, x - static_cast<float>(ix), y - static_cast<float>(iy)};
    return detail::blend_cell(c, k.c00, k.c10, k.c01, k.c11);
  }

 private:
  struct Term {
    std::uint32_t scale = 0, octaves = 0, seed = 0;
    std::uint32_t first = ~0u;  // the column of values[0]; none yet
    float values[block];
  };
  // The corner values of the cell a noise call used last; a period of 0 matches no call.
  struct Corners {
    std::uint32_t period = 0, seed = 0;
    std::int32_t ix = 0, iy = 0;
    float c00 = 0, c10 = 0, c01 = 0, c11 = 0;
  };

  Term& find_term(std::uint32_t scale, std::uint32_t octaves, std::uint32_t seed);
  float fbm_slow(float u, float v, std::uint32_t scale, std::uint32_t octaves, std::uint32_t seed);
  void fill(Term& t) const;
  // Coordinates beyond 2^23, a period of 0 or beyond 2^31 - 1, or more calls a pixel than are
  // remembered: the long way.
  static float noise_far(float x, float y, std::uint32_t period, std::uint32_t seed);
  float fbm_at(float u, float v, std::uint32_t scale, std::uint32_t octaves, std::uint32_t seed) {
    auto sample = [this](float x, float y, std::uint32_t period, std::uint32_t s) {
      return noise(x, y, period, s);
    };
    return detail::fractal_sum(sample, u, v, scale, octaves, seed);
  }

  float fsize_;
  std::uint32_t x_ = 0;
  float u_ = 0.0f, v_ = 0.0f;
  std::vector<float> us_;  // column / size, padded to whole blocks
  std::vector<Term> terms_;
  std::size_t next_term_ = 0;
  static constexpr std::size_t remembered = 16;
  Corners corners_[remembered];
  std::size_t next_corners_ = 0;
};

}  // namespace kestrune::visuals::textures
