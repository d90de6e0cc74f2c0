#pragma once
// The noise of the texture painters, worked out a block of a row at a time: when a pattern asks
// for texture_fbm at its own pixel, the values of the next 64 pixels are computed in one pass
// that visits each lattice cell once. Samples anywhere else (warped coordinates) are taken one
// by one, remembering the last cell of each call. Bit-identical to value_noise and texture_fbm.
// One per thread.
#include <bit>
#include <cstdint>
#include <vector>

namespace kestrune::visuals::textures {

class RowNoise {
 public:
  static constexpr std::uint32_t block = 64;

  // Pixels of a size x size texture; u = column / size, v = row / size.
  explicit RowNoise(std::uint32_t size);

  void begin_row(std::uint32_t y);
  // Makes column x of the current row the pixel the next calls belong to.
  void begin_pixel(std::uint32_t x) {
    x_ = x;
    u_ = static_cast<float>(x) / fsize_;
    next_term_ = 0;
    next_corners_ = 0;
  }
  float u() const { return u_; }
  float v() const { return v_; }

  float fbm(float u, float v, std::uint32_t scale, std::uint32_t octaves, std::uint32_t seed) {
    if (std::bit_cast<std::uint32_t>(u) != std::bit_cast<std::uint32_t>(u_) ||
        std::bit_cast<std::uint32_t>(v) != std::bit_cast<std::uint32_t>(v_)) {
      return fbm_at(u, v, scale, octaves, seed);
    }
    // A pattern asks in the same order at every pixel: the next term is nearly always the one.
    Term* found = next_term_ < terms_.size() ? &terms_[next_term_] : nullptr;
    if (found != nullptr && found->scale == scale && found->octaves == octaves && found->seed == seed) {
      ++next_term_;
    } else {
      found = &find_term(scale, octaves, seed);
    }
    Term& t = *found;
    if (t.first != (x_ & ~(block - 1))) fill(t);
    return t.values[x_ - t.first];
  }
  // value_noise at any point.
  float noise(float x, float y, std::uint32_t period, std::uint32_t seed);

 private:
  struct Term {
    std::uint32_t scale = 0, octaves = 0, seed = 0;
    std::uint32_t first = ~0u;  // the column of values[0]; none yet
    float values[block];
  };
  // The corner values of the cell a noise call used last.
  struct Corners {
    std::uint32_t period = 0, seed = 0;
    std::int32_t x0 = -1, y0 = -1;
    float c00 = 0, c10 = 0, c01 = 0, c11 = 0;
  };

  Term& find_term(std::uint32_t scale, std::uint32_t octaves, std::uint32_t seed);
  void fill(Term& t) const;
  float fbm_at(float u, float v, std::uint32_t scale, std::uint32_t octaves, std::uint32_t seed);

  std::uint32_t size_;
  float fsize_;
  std::uint32_t x_ = 0;
  float u_ = 0.0f, v_ = 0.0f;
  std::vector<Term> terms_;
  std::size_t next_term_ = 0;
  std::vector<Corners> corners_;
  std::size_t next_corners_ = 0;
};

}  // namespace kestrune::visuals::textures
