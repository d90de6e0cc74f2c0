/*
 * Paints the effect sprites from formulas. sprite_atlas wraps the bytes of sprite_atlas_pixels,
 * which visits the drawn cells pixel by pixel; atlas_sample turns a pixel into cell coordinates
 * and sample_cell picks the shape function for them. The shapes combine soft bumps and ramps over
 * distance, angle and noise, and their sums may pass 1 because to_byte clamps at the end. Noise
 * seeds are constants, and no function here keeps state between pixels.
 */
#include "visuals/vfx/mod/atlas.hpp"

#include "visuals/textures/noise.hpp"

#include <glm/gtc/constants.hpp>
#include <glm/trigonometric.hpp>

#include <algorithm>
#include <cmath>

namespace kestrune::visuals::vfx {

namespace {

using textures::value_noise;

// The largest coordinate used with it is about (2.5 + 40) * 16 = 680, in dust's fifth octave, so
// no repeat falls inside a cell.
constexpr std::uint32_t noise_period = 65536;

// The coordinates of one pixel of a cell.
struct CellPoint {
  float x;  // -1 .. 1, left to right
  float y;  // -1 .. 1, top to bottom
  float r;
  float theta;
  float v;  // 0 at the top, 1 at the bottom
};

// A ramp, flat at both ends: smooth((x - a) / w) climbs from 0 at a to 1 at a + w, and one minus
// it falls over the same span.
float smooth(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}
// A soft bump: 1 at 0, 0.37 at 1 and 0.02 at 2, so gauss((x - c) / w) draws a line centred on c
// whose thickness follows w.
float gauss(float t) { return std::exp(-t * t); }
// x mod p, taken in [0, p).
float wrap(float x, float p) {
  // fmod keeps the sign of x, and atan2 gives negative angles for half the cell, hence the shift
  // by p.
  const float m = std::fmod(x, p);
  return m < 0.0f ? m + p : m;
}
// The angle from the nearest of the directions p/2 + k p.
float folded(float theta, float p) { return wrap(theta, p) - p / 2.0f; }
float frac(float x) { return x - std::trunc(x); }

// Sums octaves of noise, each with twice the frequency and half the weight of the one before. The
// offset of 40 keeps coordinates positive for the k used here, at most 9. `octaves` must be at
// least 1, or the final division is 0 / 0.
float fbm(const CellPoint& q, float k, int octaves, std::uint32_t seed) {
  float sum = 0.0f;
  float weights = 0.0f;
  for (int i = 0; i < octaves; ++i) {
    const float w = std::ldexp(0.5f, -i);
    const float scale = std::ldexp(1.0f, i);
    sum += w * value_noise((k * q.x + 40.0f) * scale, (k * q.y + 40.0f) * scale, noise_period,
                           seed + 131u * static_cast<std::uint32_t>(i));
    weights += w;
  }
  // Three octaves weigh 0.5 + 0.25 + 0.125 = 0.875; dividing by that keeps the result in the range
  // of a single noise value.
  return sum / weights;
}

// Falls from 1 at radius 0.85 to 0 at 1, so a shape ends before the cell border and linear
// filtering cannot pull it into the neighbouring cell.
float edge_of(const CellPoint& q) { return 1.0f - smooth((q.r - 0.85f) / 0.15f); }
float inner_of(const CellPoint& q) { return 1.0f - smooth((q.r - 0.62f) / 0.34f); }

AtlasSample soft_dot(const CellPoint& q) {
  return {1.0f, edge_of(q) * (0.85f * gauss(q.r / 0.42f) + 0.15f * gauss(q.r / 0.12f))};
}

AtlasSample star_flare(const CellPoint& q) {
  // The cell axes turned by 45 degrees; 0.7071068 is 1 / sqrt(2), which keeps lengths unchanged.
  const float u = 0.7071068f * (q.x + q.y);
  const float v = 0.7071068f * (q.x - q.y);
  // Each ray is a thin bump across its axis times a taper along it. The max keeps the base of pow
  // from going negative, where a fractional exponent gives NaN.
  const float rays = std::pow(std::max(1.0f - std::abs(q.x), 0.0f), 1.6f) * gauss(q.y / 0.035f) +
                     std::pow(std::max(1.0f - std::abs(q.y), 0.0f), 1.6f) * gauss(q.x / 0.035f);
  const float fade = std::max(1.0f - q.r, 0.0f);
  const float diagonals = 0.35f * (gauss(u / 0.03f) + gauss(v / 0.03f)) * fade * fade;
  return {1.0f,
          edge_of(q) * std::min(1.0f, gauss(q.r / 0.18f) + 0.4f * gauss(q.r / 0.45f) + rays + diagonals)};
}

// Lopsided on purpose of the first factor: brightness climbs from 0.55 at the left end to full at
// x = 0.6. The taper and the bump reach almost nothing at the borders, so edge_of is not needed.
AtlasSample streak(const CellPoint& q) {
  return {1.0f, (0.55f + 0.45f * smooth((q.x + 1.0f) / 1.6f)) *
                    std::pow(std::max(1.0f - std::abs(q.x), 0.0f), 0.8f) * gauss(q.y / 0.22f)};
}

AtlasSample ring(const CellPoint& q) {
  return {1.0f,
          edge_of(q) * std::min(1.0f, gauss((q.r - 0.82f) / 0.07f) + 0.35f * gauss((q.r - 0.78f) / 0.18f))};
}

AtlasSample smoke(const CellPoint& q, std::uint32_t seed, float a_edge, float b_mix) {
  const float p = fbm(q, 2.2f, 4, seed);
  const float h = fbm(q, 6.0f, 3, seed + 50);
  // The noise p shifts the radius before the fade, which makes the outline ragged: p = 0.7 counts
  // as 0.14 further out. b_mix sets how strongly noise thins the inside; 0 would leave it even.
  const float alpha = inner_of(q) * (1.0f - smooth((q.r + 0.7f * (p - 0.5f) - a_edge) / (1.0f - a_edge))) *
                      ((0.6f * p + 0.4f * h) * b_mix + 1.0f - b_mix);
  return {std::clamp(0.72f + 0.28f * p - 0.18f * q.y, 0.4f, 1.0f), alpha};
}

AtlasSample flame(const CellPoint& q) {
  const float n = fbm(q, 3.0f, 4, 228);
  // The half-width grows from 0.25 at the top to 0.8 at the bottom and is never 0, so dividing by
  // it is fine.
  const float w = 0.55f * std::pow(q.v, 0.7f) + 0.25f;
  const float body = (1.0f - smooth((std::abs(q.x / w) + 0.6f * (n - 0.5f) - 0.55f) / 0.45f)) *
                     smooth(q.v / 0.45f) * (1.0f - smooth((q.v - 0.85f) / 0.15f));
  const float core = 0.5f * gauss(q.x / 0.2f) * gauss((q.y - 0.35f) / 0.35f);
  return {1.0f, inner_of(q) * std::min(1.0f, (0.55f + 0.45f * n) * body + core)};
}

AtlasSample crystal(const CellPoint& q) {
  // Equals 1 on a rhombus reaching 0.34 sideways and 0.95 up and down; the grey step at x = 0 then
  // makes two facets.
  const float d = std::abs(q.x) / 0.34f + std::abs(q.y) / 0.95f;
  return {q.x > 0.0f ? 1.0f : 0.72f,
          0.85f * (1.0f - smooth((d - 0.88f) / 0.12f)) + 0.5f * gauss((d - 0.9f) / 0.08f)};
}

AtlasSample snowflake(const CellPoint& q) {
  // Folding by 60 degrees repeats one arm six times. Multiplying the angle phi by the radius gives
  // a length, so the arms keep their width instead of widening outwards.
  const float phi = std::abs(folded(q.theta, glm::pi<float>() / 3.0f));
  const float arms = gauss(phi * q.r / 0.03f) * smooth((0.95f - q.r) / 0.2f);
  const float branches = gauss((phi - 0.45f) * q.r / 0.025f) * gauss((q.r - 0.55f) / 0.12f);
  return {1.0f, edge_of(q) * std::min(1.0f, arms + branches + gauss(q.r / 0.12f))};
}

AtlasSample rune_circle(const CellPoint& q) {
  float hex = 0.0f;
  for (int i = 0; i < 6; ++i) {
    const float angle = glm::radians(30.0f + 60.0f * static_cast<float>(i));
    const float along = std::cos(angle) * q.x + std::sin(angle) * q.y;
    hex = std::max(hex, gauss(std::abs(along - 0.33f) / 0.018f) * smooth((0.66f - q.r) / 0.06f));
  }
  const float phi = std::abs(folded(q.theta, glm::pi<float>() / 6.0f));
  const float rings = gauss((q.r - 0.9f) / 0.025f) + gauss((q.r - 0.66f) / 0.02f);
  const float ticks = gauss((q.r - 0.78f) / 0.06f) * gauss(phi * q.r / 0.018f);
  return {1.0f, edge_of(q) * std::min(1.0f, rings + ticks + hex)};
}

AtlasSample dust(const CellPoint& q) {
  const float p = fbm(q, 2.5f, 5, 362);
  const float h = fbm(q, 9.0f, 2, 363);
  return {0.6f + 0.4f * p,
          inner_of(q) * (1.0f - smooth((q.r + 0.8f * (p - 0.5f) - 0.35f) / 0.65f)) * (0.7f + 0.3f * h)};
}

AtlasSample pool(const CellPoint& q) {
  float p = 0.0f;
  float weights = 0.0f;
  for (int i = 0; i < 3; ++i) {
    const float w = std::ldexp(0.5f, -i);
    const float scale = std::ldexp(1.0f, i);
    // Noise is read along the angle only, giving one rim radius per direction. The + 10 keeps the
    // coordinate positive, as 10 - 3 pi is about 0.58.
    p += w * value_noise((3.0f * q.theta + 10.0f) * scale, 5.0f * scale, noise_period,
                         102u + 131u * static_cast<std::uint32_t>(i));
    weights += w;
  }
  p /= weights;
  const float h = fbm(q, 6.0f, 2, 463);
  const float rim = 0.45f + 0.5f * p;
  // Solid up to 0.25 inside the rim, then fading out at it. The sine adds concentric bands 2 pi /
  // 38, about 0.17, apart, bent by h.
  return {1.0f, edge_of(q) * (1.0f - smooth((q.r - rim + 0.25f) / 0.25f)) *
                    (0.35f + 0.45f * (0.5f + 0.5f * std::sin(38.0f * q.r + 8.0f * h)))};
}

AtlasSample mote(const CellPoint& q) {
  return {1.0f, edge_of(q) * std::min(1.0f, gauss(q.r / 0.18f) + 0.35f * gauss(q.r / 0.45f))};
}

AtlasSample splat(const CellPoint& q) {
  const float p = fbm(q, 4.0f, 3, 526);
  const float h = fbm(q, 5.0f, 2, 527);
  const float w =
      std::abs(frac((q.theta + 0.5f * (p - 0.5f)) * 7.0f / glm::two_pi<float>()) - 0.5f) * q.r * 6.0f / 0.08f;
  const float blob = 1.0f - smooth(4.0f * (q.r + 0.3f * (h - 0.5f) - 0.1f));
  return {0.5f, edge_of(q) * std::min(1.0f, blob + gauss(w) * smooth((1.0f - q.r) / 0.7f))};
}

AtlasSample strip(const CellPoint& q) {
  return {1.0f, smooth((1.0f - std::abs(q.x)) / 0.2f) * gauss(q.y / 0.38f)};
}

AtlasSample tile_frame(const CellPoint& q) {
  const float qx = std::abs(q.x) - 0.68f;
  const float qy = std::abs(q.y) - 0.68f;
  // Signed distance to a square of half-size 0.68, negative inside. The contour at 0.16 is
  // therefore a frame with sides at 0.84 and rounded corners.
  const float d = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f);
  // 0 around the middle of each side and 1 near the corners, which leaves the sides at 0.3 of the
  // line's strength.
  const float s = smooth((std::min(std::abs(q.x), std::abs(q.y)) - 0.32f) / 0.18f);
  const float fill = d < 0.16f ? 0.05f + 0.12f * std::exp(4.0f * (d - 0.16f)) : 0.0f;
  return {1.0f, std::min(1.0f, gauss((d - 0.16f) / 0.022f) * (0.3f + 0.7f * s) +
                                   0.35f * gauss((d - 0.16f) / 0.09f) * (0.4f + 0.6f * s) + fill)};
}

AtlasSample ground_ring(const CellPoint& q) {
  // Folding by 5 degrees gives 360 / 5 = 72 ticks.
  const float phi = std::abs(folded(q.theta, glm::radians(5.0f)));
  const float inside = smooth((q.r - 0.75f) / 0.215f);
  const float fill = q.r < 0.968f ? 0.05f * inside * inside : 0.0f;
  const float line = gauss((q.r - 0.968f) / 0.006f) + 0.18f * gauss((q.r - 0.962f) / 0.018f);
  const float ticks = 0.45f * gauss(phi * q.r / 0.004f) * gauss((q.r - 0.93f) / 0.01f);
  return {1.0f, edge_of(q) * std::min(1.0f, line + ticks + fill)};
}

AtlasSample target(const CellPoint& q) {
  const float cross = std::min(1.0f, gauss(std::abs(q.x - q.y) * 0.7071068f / 0.07f) +
                                         gauss(std::abs(q.x + q.y) * 0.7071068f / 0.07f));
  return {1.0f,
          std::min(1.0f, cross * (1.0f - smooth((q.r - 0.5f) / 0.12f)) + gauss((q.r - 0.72f) / 0.035f))};
}

AtlasSample leaf(const CellPoint& q) {
  // Bends the midrib into a curve, by up to 0.12 at the two ends; everything below uses the bent
  // x.
  const float x = q.x - 0.12f * q.y * q.y;
  const float shape = (x / 0.42f) * (x / 0.42f) + std::pow(std::abs(q.y / 0.88f), 1.6f);
  const float stem = gauss(x / 0.03f) * smooth((q.y - 0.86f) / 0.04f) * smooth((1.0f - q.y) / 0.05f);
  // Side veins every 0.22, slanting with y and mirrored by abs; subtracting half the spacing puts
  // the zero, where a vein is drawn, mid-period.
  const float vein = wrap(std::abs(x) - 0.18f * (q.y + 1.0f), 0.22f) - 0.11f;
  const float grey =
      0.95f - 0.35f * gauss(x / 0.025f) * smooth((0.9f - std::abs(q.y)) / 0.4f) - 0.12f * gauss(vein / 0.02f);
  return {grey, std::min(1.0f, 1.0f - smooth((shape - 0.85f) / 0.15f) + stem)};
}

AtlasSample sample_cell(std::uint32_t cell, const CellPoint& q) {
  switch (cell) {
    case 0: return soft_dot(q);
    case 1: return star_flare(q);
    case 2: return streak(q);
    case 3: return ring(q);
    // Cells 4 and 5 differ only in seed, giving two puffs of one style; cell 12 uses a wider solid
    // part and weaker noise.
    case 4: return smoke(q, 158, 0.35f, 0.6f);
    case 5: return smoke(q, 193, 0.35f, 0.6f);
    case 6: return flame(q);
    case 7: return crystal(q);
    case 8: return snowflake(q);
    case 9: return rune_circle(q);
    case 10: return dust(q);
    case 11: return pool(q);
    case 12: return smoke(q, 406, 0.55f, 0.35f);
    case 13: return mote(q);
    case 14: return splat(q);
    case 15: return strip(q);
    case 16: return tile_frame(q);
    case 17: return ground_ring(q);
    case 18: return target(q);
    case 19: return leaf(q);
    default: return {0.0f, 0.0f};
  }
}

std::uint8_t to_byte(float value) {
  // The clamp must come first, since converting an out-of-range float to a byte is undefined. The
  // cast truncates: 0.5 becomes 127.
  return static_cast<std::uint8_t>(std::clamp(value, 0.0f, 1.0f) * 255.0f);
}

}  // namespace

AtlasSample atlas_sample(std::uint32_t cell, std::uint32_t px, std::uint32_t py) {
  CellPoint q;
  // Samples at pixel centres, so columns 0 and 255 land at -0.996 and 0.996, symmetric about the
  // middle.
  q.x = (static_cast<float>(px) + 0.5f) / 256.0f * 2.0f - 1.0f;
  q.y = (static_cast<float>(py) + 0.5f) / 256.0f * 2.0f - 1.0f;
  q.r = std::sqrt(q.x * q.x + q.y * q.y);
  q.theta = std::atan2(q.y, q.x);
  q.v = (q.y + 1.0f) / 2.0f;
  return sample_cell(cell, q);
}

std::vector<std::uint8_t> sprite_atlas_pixels() {
  // Zero-filled, which is what leaves the undrawn cells transparent.
  std::vector<std::uint8_t> bytes(std::size_t{atlas_size} * atlas_size * 4, 0);
  for (std::uint32_t cell = 0; cell < atlas_drawn_cells; ++cell) {
    // Cells run row by row, five to a row: cell 7 starts at x 512, y 256.
    const std::uint32_t x0 = (cell % 5) * atlas_cell_size;
    const std::uint32_t y0 = (cell / 5) * atlas_cell_size;
    for (std::uint32_t py = 0; py < atlas_cell_size; ++py) {
      std::uint8_t* row = bytes.data() + (std::size_t{y0 + py} * atlas_size + x0) * 4;
      for (std::uint32_t px = 0; px < atlas_cell_size; ++px) {
        const AtlasSample s = atlas_sample(cell, px, py);
        const std::uint8_t grey = to_byte(s.grey);
        row[px * 4 + 0] = grey;
        row[px * 4 + 1] = grey;
        row[px * 4 + 2] = grey;
        row[px * 4 + 3] = to_byte(s.alpha);
      }
    }
  }
  return bytes;
}

engine::render::Image sprite_atlas() {
  using namespace engine::render;
  Image image;
  image.width = atlas_size;
  image.height = atlas_size;
  image.format = ImageFormat::Rgba8Srgb;
  image.mip_levels = 1;
  image.data = sprite_atlas_pixels();
  image.sampler.address_u = AddressMode::ClampToEdge;
  image.sampler.address_v = AddressMode::ClampToEdge;
  image.sampler.mag_filter = FilterMode::Linear;
  image.sampler.min_filter = FilterMode::Linear;
  image.sampler.mip_filter = FilterMode::Nearest;
  image.keep_cpu_copy = false;
  return image;
}

}  // namespace kestrune::visuals::vfx
