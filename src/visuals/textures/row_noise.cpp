#include "visuals/textures/row_noise.hpp"

#include "visuals/textures/noise.hpp"

#include <bit>
#include <cmath>

namespace kestrune::visuals::textures {
namespace {

constexpr std::uint32_t block = RowNoise::block;

// out[i] = value_noise(xs[i], y, period, seed). A block of a row crosses few cells, so the
// corners are hashed once per cell, and the position inside the cell is worked out for the
// whole block first, in a loop the compiler can vectorise.
void noise_block(const float (&xs)[block], float y, std::uint32_t period, std::uint32_t seed,
                 float (&out)[block]) {
  const detail::Cell y_cell = detail::noise_cell(0.0f, y, period);
  const std::int64_t p = detail::signed_period(period);
  std::int32_t cells[block];
  float sx[block];
  std::uint32_t large = 0;
  for (std::uint32_t i = 0; i < block; ++i) {
    // +0 <= x < 2^23 as one unsigned compare of the bits (negative values and NaN are above):
    // there floor_of and saturate_i32 are a plain conversion. Other values take the general path.
    const auto bits = std::bit_cast<std::uint32_t>(xs[i]);
    const std::uint32_t in = bits < 0x4B000000u;
    large |= in ^ 1u;
    const float t = std::bit_cast<float>(bits & (0u - in));
    cells[i] = static_cast<std::int32_t>(t);
    sx[i] = detail::smoothstep(t - static_cast<float>(cells[i]));
  }
  if (large != 0) {
    for (std::uint32_t i = 0; i < block; ++i) out[i] = value_noise(xs[i], y, period, seed);
    return;
  }
  // The pixels of a cell are consecutive: blend each run with its corners hashed once.
  const float sy = detail::smoothstep(y_cell.fy);
  std::int32_t x1 = -1;
  float c10 = 0, c11 = 0;
  for (std::uint32_t i = 0; i < block;) {
    // u grows with the column, so cells only grow along the block: a run whose cell is the
    // last one's ends the block.
    std::uint32_t end = cells[block - 1] == cells[i] ? block : i + 1;
    while (end < block && cells[end] == cells[i]) ++end;
    const std::int32_t x0 = detail::wrap(cells[i], p);
    // Stepping into the next cell: its left corners are the right ones of the last.
    const float c00 = x0 == x1 ? c10 : lattice_value(x0, y_cell.y0, seed);
    const float c01 = x0 == x1 ? c11 : lattice_value(x0, y_cell.y1, seed);
    x1 = x0 + 1 == p ? 0 : x0 + 1;
    c10 = lattice_value(x1, y_cell.y0, seed);
    c11 = lattice_value(x1, y_cell.y1, seed);
    const float d0 = c10 - c00, d1 = c11 - c01;
    for (; i < end; ++i) {
      const float a = c00 + sx[i] * d0;
      const float b = c01 + sx[i] * d1;
      out[i] = a + sy * (b - a);
    }
  }
}

// value_noise of each lane below 2^23 and within one period either side of the first, as the
// inline point path, branch-free so the lanes vectorise; far[i] marks the other lanes. Cloned
// for AVX2 (8 lanes, native 32-bit multiplies; no FMA, so the same roundings) where the CPU has it.
[[gnu::target_clones("avx2", "default")]] std::uint32_t noise_lanes(const float* xs, const float* ys,
                                                                    std::uint32_t period, std::uint32_t seed,
                                                                    float* values, std::uint32_t* far) {
  constexpr float exact = 8388608.0f;
  const auto p = static_cast<std::int32_t>(period);
  const auto up = static_cast<std::uint32_t>(p);
  std::uint32_t any_far = 0;
  for (std::uint32_t i = 0; i < block; ++i) {
    // Masks, not branches: one path for all lanes.
    const std::uint32_t in = static_cast<std::uint32_t>(std::abs(xs[i]) < exact) &
                             static_cast<std::uint32_t>(std::abs(ys[i]) < exact);
    const std::uint32_t keep = 0u - in;
    const float x = std::bit_cast<float>(std::bit_cast<std::uint32_t>(xs[i]) & keep);
    const float y = std::bit_cast<float>(std::bit_cast<std::uint32_t>(ys[i]) & keep);
    const auto tx = static_cast<std::int32_t>(x), ty = static_cast<std::int32_t>(y);
    const std::int32_t ix = tx - (x < static_cast<float>(tx)), iy = ty - (y < static_cast<float>(ty));
    const std::uint32_t x0 =
        static_cast<std::uint32_t>(ix) + (up & (0u - (ix < 0))) - (up & (0u - (ix >= p)));
    const std::uint32_t y0 =
        static_cast<std::uint32_t>(iy) + (up & (0u - (iy < 0))) - (up & (0u - (iy >= p)));
    const std::uint32_t x1 = (x0 + 1) & (0u - (x0 + 1 != up)), y1 = (y0 + 1) & (0u - (y0 + 1 != up));
    far[i] = (in ^ 1u) | static_cast<std::uint32_t>(x0 >= up) | static_cast<std::uint32_t>(y0 >= up);
    any_far |= far[i];
    const auto sx0 = static_cast<std::int32_t>(x0), sx1 = static_cast<std::int32_t>(x1);
    const auto sy0 = static_cast<std::int32_t>(y0), sy1 = static_cast<std::int32_t>(y1);
    const detail::Cell c{0, 0, 0, 0, x - static_cast<float>(ix), y - static_cast<float>(iy)};
    values[i] = detail::blend_cell(c, lattice_value(sx0, sy0, seed), lattice_value(sx1, sy0, seed),
                                   lattice_value(sx0, sy1, seed), lattice_value(sx1, sy1, seed));
  }
  return any_far;
}

}  // namespace

RowNoise::RowNoise(std::uint32_t size) : fsize_(static_cast<float>(size)) {
  us_.resize((std::size_t{size} + block - 1) / block * block);
  for (std::size_t x = 0; x < us_.size(); ++x) us_[x] = static_cast<float>(x) / fsize_;
}

float RowNoise::fbm_slow(float u, float v, std::uint32_t scale, std::uint32_t octaves, std::uint32_t seed) {
  if (std::bit_cast<std::uint32_t>(u) != std::bit_cast<std::uint32_t>(u_) ||
      std::bit_cast<std::uint32_t>(v) != std::bit_cast<std::uint32_t>(v_)) {
    return fbm_at(u, v, scale, octaves, seed);
  }
  Term* t = next_term_ < terms_.size() ? &terms_[next_term_] : nullptr;
  if (t != nullptr && t->scale == scale && t->octaves == octaves && t->seed == seed) {
    ++next_term_;
  } else {
    t = &find_term(scale, octaves, seed);
  }
  if (t->first != (x_ & ~(block - 1))) fill(*t);
  return t->values[x_ - t->first];
}

void RowNoise::begin_row(std::uint32_t y) {
  v_ = static_cast<float>(y) / fsize_;
  for (Term& t : terms_) t.first = ~0u;
}

RowNoise::Term& RowNoise::find_term(std::uint32_t scale, std::uint32_t octaves, std::uint32_t seed) {
  std::size_t at = 0;
  while (at < terms_.size() &&
         !(terms_[at].scale == scale && terms_[at].octaves == octaves && terms_[at].seed == seed)) {
    ++at;
  }
  if (at == terms_.size()) {
    Term& t = terms_.emplace_back();
    t.scale = scale;
    t.octaves = octaves;
    t.seed = seed;
  }
  next_term_ = at + 1;
  return terms_[at];
}

void RowNoise::fill(Term& t) const {
  t.first = x_ & ~(block - 1);
  // Columns past the edge are computed too and never read.
  const float* us = us_.data() + t.first;
  float xs[block], octave[block], sum[block] = {};
  float weight = 0.5f;
  for (std::uint32_t j = 0; j < t.octaves; ++j) {
    const std::uint32_t s = t.scale << j;
    const float fs = static_cast<float>(s);
    for (std::uint32_t i = 0; i < block; ++i) xs[i] = us[i] * fs;
    noise_block(xs, v_ * fs, s, t.seed + 101 * j, octave);
    for (std::uint32_t i = 0; i < block; ++i) sum[i] += weight * octave[i];
    weight *= 0.5f;
  }
  const float norm = detail::fractal_norm(t.octaves);
  for (std::uint32_t i = 0; i < block; ++i) t.values[i] = sum[i] / norm;
}

void RowNoise::noise_points(const float (&xs)[block], const float (&ys)[block], std::uint32_t period,
                            std::uint32_t seed, float (&out)[block]) {
  if (period - 1 >= 0x7FFFFFFFu) {
    for (std::uint32_t i = 0; i < block; ++i) out[i] = value_noise(xs[i], ys[i], period, seed);
    return;
  }
  // Local arrays: the output may be an input, which would keep the loop from vectorising.
  std::uint32_t far[block];
  float values[block];
  const std::uint32_t any_far = noise_lanes(xs, ys, period, seed, values, far);
  for (std::uint32_t i = 0; i < block; ++i) out[i] = values[i];
  if (any_far == 0) return;
  for (std::uint32_t i = 0; i < block; ++i) {
    if (far[i] != 0) out[i] = value_noise(xs[i], ys[i], period, seed);
  }
}

void RowNoise::fbm_points(const float (&us)[block], const float (&vs)[block], std::uint32_t scale,
                          std::uint32_t octaves, std::uint32_t seed, float (&out)[block]) {
  float xs[block], ys[block], octave[block], sum[block] = {};
  float weight = 0.5f;
  for (std::uint32_t j = 0; j < octaves; ++j) {
    const std::uint32_t s = scale << j;
    const float fs = static_cast<float>(s);
    for (std::uint32_t i = 0; i < block; ++i) {
      xs[i] = us[i] * fs;
      ys[i] = vs[i] * fs;
    }
    noise_points(xs, ys, s, seed + 101 * j, octave);
    for (std::uint32_t i = 0; i < block; ++i) sum[i] += weight * octave[i];
    weight *= 0.5f;
  }
  const float norm = detail::fractal_norm(octaves);
  for (std::uint32_t i = 0; i < block; ++i) out[i] = sum[i] / norm;
}

float RowNoise::noise_far(float x, float y, std::uint32_t period, std::uint32_t seed) {
  return value_noise(x, y, period, seed);
}

}  // namespace kestrune::visuals::textures
