/*
 * Turns a point of the unit square into a colour and a height, either for a single point or for a
 * whole row at once. The pattern functions are templates over a noise source, so one formula
 * serves both DirectNoise, which evaluates on the spot, and RowNoise, which is moved from pixel to
 * pixel. with_pattern maps the enum to a callable, and the row entry point picks its loop from
 * that callable's type: stepwise for marble, wood grain and lava, pixel by pixel for the rest. The
 * stepwise loops visit a pixel twice and use a mark to continue the noise where the first visit
 * stopped.
 */
#include "visuals/textures/patterns.hpp"

#include "visuals/textures/noise.hpp"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace kestrune::visuals::textures {
namespace {

constexpr float pi = 3.1415927f;
constexpr float two_pi = 6.2831855f;

// Truncates toward zero, so a negative t would give a negative fraction (-0.25 stays -0.25). The
// patterns pass values that are not negative, as u and v lie in 0..1.
float frac(float t) { return t - std::trunc(t); }
float mix(float a, float b, float t) { return a + (b - a) * t; }
glm::vec3 mix(glm::vec3 a, glm::vec3 b, float t) { return a + (b - a) * t; }
glm::vec3 grey(float g) { return {g, g, g}; }

// Marble and wood grain are painted in three steps, so that a row can take their library calls
// (sin, pow) for a whole block together, where they overlap instead of waiting on each other:
// a phase from the noise, a shape from the phase, the sample from the shape.
struct Marble {
  // Over the square the linear part grows by 4 pi along u and 2 pi along v. The |sin| in shape
  // repeats every pi, so with tileable noise the veins meet at opposite edges; a fractional factor
  // on u or v would leave a seam.
  template <typename Noise>
  static float phase(Noise& n, float u, float v) {
    return pi * (5.0f * n.fbm(u, v, 3, 5, 301) + 2.0f * v + 4.0f * u);
  }
  // Peaks at 1 where the phase is a multiple of pi. The tenth power thins the line: |sin| = 0.1
  // still gives 0.9^10, about 0.35, while 0.5 gives about 0.001.
  static float shape(float phase) { return std::pow(1.0f - std::abs(std::sin(phase)), 10.0f); }
  template <typename Noise>
  static PatternSample sample(Noise& n, float u, float v, float vein) {
    const float b = n.fbm(u, v, 6, 3, 307);
    const glm::vec3 base = mix(glm::vec3(0.80f, 0.78f, 0.74f), glm::vec3(0.90f, 0.89f, 0.86f), b);
    return {mix(base, glm::vec3(0.50f, 0.50f, 0.53f), 0.7f * vein), 0.5f - 0.2f * vein};
  }
};

// The colour is constant and the relief carries the pattern. The weights add up to 1, which keeps
// the height in the 0..1 range of the noise.
template <typename Noise>
PatternSample soft_bumps(Noise& n, float u, float v) {
  return {grey(0.5f), 0.65f * n.fbm(u, v, 3, 3, 401) + 0.35f * n.fbm(u, v, 12, 2, 403)};
}

template <typename Noise>
PatternSample dark_stone(Noise& n, float u, float v) {
  const float a = n.fbm(u, v, 8, 5, 77);
  const float b = n.fbm(u, v, 12, 2, 91);
  const float c = n.fbm(u, v, 32, 2, 93);
  // Pits open where c exceeds 0.5, and elsewhere the max makes them 0. At most pit is 0.5, which
  // takes 0.3 from both tone and height, so the tone bottoms out at 0 (a = 0, c = 1) and does not
  // go negative.
  const float pit = std::max(c - 0.5f, 0.0f);
  const float t = 0.3f + 0.22f * a - 0.6f * pit;
  return {{t, 0.98f * t, 0.96f * t}, 0.5f * b - 0.6f * pit};
}

// Lava is painted in steps too: the warp, the glow from the noise at the warped points (a block
// of points at once in a row, and the pow calls of the block together), the sample from the glow.
struct Lava {
  struct Pool {
    float scale;
    std::uint32_t period, seed;
  };
  // Scale and period agree in each entry, so the noise repeats when a coordinate moves on by 1 and
  // the pools tile. Change the two together.
  static constexpr Pool pools[3] = {{3.0f, 3, 417}, {6.0f, 6, 518}, {12.0f, 12, 619}};
  struct Veins {
    std::uint32_t scale, octaves, seed;
  };
  // Shared by lava and sample_lava_row, which must use the same numbers to paint the same veins.
  static constexpr Veins veins{5, 3, 415};

  // The result lies in 0..0.35, so the warped u reaches up to 1.35 and the warped v down to -0.35:
  // the noise behind the veins is asked for points outside the unit square.
  template <typename Noise>
  static float warp(Noise& n, float u, float v) {
    return 0.35f * n.fbm(u, v, 3, 2, 413);
  }
  // Only u is warped for the pools.
  static float pool_noise(float pu, float v, const Pool& pool) {
    return value_noise(pool.scale * pu, pool.scale * v, pool.period, pool.seed);
  }
  // The crack is brightest where the vein noise is 0.5 and gone 0.07 away from it; 0.535 is
  // halfway and gives 0.5^1.6, about 0.33. The inner min keeps the base of pow at 0 or above,
  // since a negative base with this exponent gives NaN.
  static float glow(float veins, const float (&pool_noise)[3]) {
    const float crack = std::pow(1.0f - std::min(std::abs(veins - 0.5f) / 0.07f, 1.0f), 1.6f);
    // Dividing by 0.875, the sum of the weights, brings p back to 0..1. Pools start at p = 0.62
    // and are full at 0.82 with a glow of 0.6, so p = 0.72 gives 0.3.
    const float p = (0.5f * pool_noise[0] + 0.25f * pool_noise[1] + 0.125f * pool_noise[2]) / 0.875f;
    const float pool = 0.6f * std::clamp((p - 0.62f) / 0.2f, 0.0f, 1.0f);
    return std::max(crack, pool);
  }
  // g blends from a dark crust (d is 0.05 to 0.09) to the hot colour, with green rising faster
  // than blue so that strong glow turns orange. Subtracting g from the height sinks the glowing
  // parts below the crust.
  template <typename Noise>
  static PatternSample sample(Noise& n, float u, float v, float g) {
    const float d = 0.05f + 0.04f * n.fbm(u, v, 20, 2, 419);
    return {{mix(1.2f * d, 1.0f, g), mix(d, 0.42f + 0.3f * g, g), mix(0.9f * d, 0.08f, g)},
            1.0f + 0.2f * n.fbm(u, v, 20, 2, 421) - g};
  }
};

// The one-point form of sample_lava_row. Both must keep the same arithmetic and the same order of
// noise calls, or rows stop matching single samples.
template <typename Noise>
PatternSample lava(Noise& n, float u, float v) {
  const float w = Lava::warp(n, u, v);
  const float pu = u + w, pv = v - w;
  float pool_noise[3];
  for (std::uint32_t k = 0; k < 3; ++k) pool_noise[k] = Lava::pool_noise(pu, v, Lava::pools[k]);
  // The veins go through texture_fbm and not through n, because the warped point is no longer the
  // pixel's own u and v.
  return Lava::sample(
      n, u, v,
      Lava::glow(texture_fbm(pu, pv, Lava::veins.scale, Lava::veins.octaves, Lava::veins.seed), pool_noise));
}

// The sine makes 3 whole turns along u and 2 along v, so the bands tile. The fourth power of b
// adds sparse highlights (b = 0.5 adds 0.125), and the min caps the sum, which could otherwise
// reach 3.
template <typename Noise>
PatternSample banded(Noise& n, float u, float v) {
  const float a = n.fbm(u, v, 3, 4, 431);
  const float b = n.fbm(u, v, 12, 2, 433);
  const float wave = std::pow(0.5f + 0.5f * std::sin(two_pi * (2.5f * a + 3.0f * u + 2.0f * v)), 3.0f);
  return {grey(std::min(0.15f + 0.85f * wave + 2.0f * std::pow(b, 4.0f), 1.0f)), 0.0f};
}

template <typename Noise>
PatternSample banner(Noise& n, float u, float v, glm::vec3 cloth) {
  const float e = std::min(u, 1.0f - u);
  // Gold trim covers the top 7 % and both sides, plus a thin inner line where the side distance is
  // 0.1 to 0.12. That line starts below v = 0.1 so that it stays clear of the top band; the bottom
  // has no trim.
  if (v < 0.07f || e < 0.07f || (v > 0.1f && e > 0.1f && e < 0.12f)) {
    return {glm::vec3(0.8f, 0.6f, 0.24f) * (0.8f + 0.2f * n.fbm(u, v, 16, 2, 461)), 0.0f};
  }
  // The four factors on the cloth colour top out at 1, so they can darken it but not push it past
  // the colour passed in.
  const float weave = 0.9f + 0.1f * n.fbm(u, v, 8, 3, 457);
  const float folds = 0.85f + 0.15f * std::sin(two_pi * (0.6f * n.fbm(u, v, 2, 2, 451) + 3.0f * u));
  const float threads = 0.92f + 0.08f * std::sin(180.0f * u) * std::sin(180.0f * v);
  return {cloth * weave * folds * threads * (1.0f - 0.25f * v), 0.0f};
}

// 1 - |2a - 1| is a ridge that peaks where the noise crosses 0.5, and the powers narrow it to a
// line: a = 0.4 gives 0.8^7, about 0.21. The second, finer layer uses a higher power for thinner
// veins.
template <typename Noise>
PatternSample ridged_veins(Noise& n, float u, float v) {
  const float a = n.fbm(u, v, 3, 4, 401);
  const float b = n.fbm(u, v, 9, 3, 409);
  const float c = n.fbm(u, v, 2, 3, 419);
  return {grey(0.3f + 0.55f * std::pow(1.0f - std::abs(2.0f * a - 1.0f), 7.0f) +
               0.25f * std::pow(1.0f - std::abs(2.0f * b - 1.0f), 10.0f) + 0.25f * c),
          0.0f};
}

template <typename Noise>
PatternSample vortex(Noise& n, float u, float v) {
  const float d = std::sqrt((u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f));
  const float r = 2.0f * d;
  // Leaves before the powers of 1 - r below: outside the disc that base is negative, and pow with
  // the exponent 0.6 would give NaN.
  if (r > 1.0f) return {grey(0.0f), 0.0f};
  const float a = n.fbm(u, v, 4, 4, 951);
  const float b = n.fbm(u, v, 14, 3, 957);
  // The angle jumps by 2 pi on the left of the centre. Its whole factor 5 turns that into five
  // full turns of the sine, so no seam shows; it also sets the number of arms, which 18 d winds
  // into a spiral.
  const float swirl =
      std::pow(0.5f + 0.5f * std::sin(4.8f * a + 18.0f * d + 5.0f * std::atan2(v - 0.5f, u - 0.5f)), 2.2f);
  // A bright core plus the arms. The factor min(12 d, 1) fades the arms out below d = 1/12, hiding
  // the centre where the angle has no meaning, and (1 - r)^0.6 takes them to 0 at the rim.
  return {grey(std::min(0.9f * std::pow(1.0f - r, 6.0f) + (0.56f * b * b * b + 0.85f * swirl) *
                                                              std::min(12.0f * d, 1.0f) *
                                                              std::pow(1.0f - r, 0.6f),
                        1.0f)),
          0.0f};
}

// Draws one glyph in each cell of an 8 by 2 grid, using lattice values of the cell in place of the
// noise source. lx and ly run from -0.5 to 0.5 about the cell's centre, and a vertical stem is
// common to all glyphs.
template <typename Noise>
PatternSample runes(Noise&, float u, float v) {
  const float a = 8.0f * u, b = 2.0f * v;
  const auto cx = static_cast<std::int32_t>(std::trunc(a)), cy = static_cast<std::int32_t>(std::trunc(b));
  const float lx = frac(a) - 0.5f, ly = frac(b) - 0.5f;
  bool ink = std::abs(lx) < 0.045f && std::abs(ly) < 0.32f;
  for (std::uint32_t g = 0; g < 3 && !ink; ++g) {
    // The seeds 200 to 202 decide whether a side stroke exists and 300 to 302 on which side, so
    // the two choices are drawn separately.
    if (lattice_value(cx, cy, 200 + g) < 0.55f) continue;
    const float t = lattice_value(cx, cy, 300 + g) < 0.5f ? -lx : lx;
    // t is the distance outward from the stem. The stroke centres start at ly = -0.25, 0 and 0.25
    // and slope down by 0.8 t; the lowest ends at 0.45, and with its half width of 0.045 it just
    // stays inside the cell's limit of 0.5.
    ink =
        t >= 0.0f && t < 0.25f && std::abs(ly - (0.8f * t + 0.25f * static_cast<float>(g) - 0.25f)) < 0.045f;
  }
  return {grey(ink ? 1.0f : 0.0f), 0.0f};
}

template <typename Noise>
PatternSample frost(Noise& n, float u, float v) {
  const float a = n.fbm(u, v, 3, 4, 431);
  const float b = n.fbm(u, v, 7, 3, 435);
  const float c = n.fbm(u, v, 16, 2, 433);
  // Stretches the blend from 0.35..0.70 to 0..1; a = b = 0.5 gives 0.43 before the power and about
  // 0.51 after it. The clamp must come first, as pow needs a base that is not negative.
  const float m = std::pow(std::clamp((0.7f * a + 0.3f * b - 0.35f) / 0.35f, 0.0f, 1.0f), 0.8f);
  const float g = 0.55f + 0.45f * m + 0.05f * c;
  // g can reach 1.05. Red and green still stay below 1 with their factors, so blue alone needs the
  // cap.
  return {{0.93f * g, 0.95f * g, std::min(1.02f * g, 1.0f)}, 0.0f};
}

template <typename Noise>
PatternSample roof_tiles(Noise& n, float u, float v) {
  const float rows = 8.0f * v;
  const auto row = static_cast<std::int32_t>(std::floor(rows));
  // Odd rows move by half a tile, so the joints of neighbouring rows do not line up.
  const float tx = row % 2 == 1 ? 8.0f * u + 0.5f : 8.0f * u;
  const float lx = frac(tx), ly = frac(rows);
  // Rises from 0 at the side joint to 1 at a thirtieth of a tile away from it.
  const float edge = std::clamp(30.0f * std::min(lx, 1.0f - lx), 0.0f, 1.0f);
  // The height climbs with ly until the cut begins, at ly = 0.78 in the middle of the tile and
  // about 0.21 at its sides, which gives a pointed lower end. Past the cut it drops steeply: in
  // the middle, ly = 0.9 gives 0.765 - 0.72 = 0.045.
  const float shape = std::clamp(
      0.85f * ly - 6.0f * std::max(0.9f * std::sqrt(1.6f * (lx - 0.5f) * (lx - 0.5f)) + ly - 0.78f, 0.0f),
      0.0f, 1.0f);
  const float tone = 0.55f + 0.25f * lattice_value(static_cast<std::int32_t>(std::trunc(tx)), row, 911) +
                     0.2f * n.fbm(u, v, 24, 3, 913);
  // Joints keep 35 % of the brightness in colour but go down to 0 in height.
  return {grey((0.55f + 0.45f * shape) * tone * (0.35f + 0.65f * edge)), shape * edge};
}

struct WoodGrain {
  // The 22 turns along u are whole, so the rings tile; the noise bends them by up to 5 turns.
  template <typename Noise>
  static float phase(Noise& n, float u, float v) {
    return two_pi * (5.0f * n.fbm(u, v, 2, 3, 151) + 22.0f * u);
  }
  // Maps the sine to 0..1 and favours the dark end: the midpoint 0.5 becomes about 0.18, leaving
  // narrow rings between wide gaps.
  static float shape(float phase) { return std::pow(0.5f + 0.5f * std::sin(phase), 2.5f); }
  template <typename Noise>
  static PatternSample sample(Noise& n, float u, float v, float ring) {
    // The fine noise f serves twice: low values darken the wood and also lower the surface, so
    // colour and relief agree.
    const float f = n.fbm(u, v, 32, 2, 157);
    const float t = 0.55f * ring + 0.25f * (1.0f - f);
    const glm::vec3 base{0.42f - 0.2f * t, 0.32f - 0.165f * t, 0.23f - 0.13f * t};
    const float w = n.fbm(u, v, 6, 3, 163);
    return {mix(base, glm::vec3(0.36f, 0.34f, 0.31f), 0.25f * w), 0.5f - 0.4f * ring + 0.2f * f};
  }
};

// A three-step pattern as one function of (noise, u, v).
template <typename StepsOf>
struct Staged {
  using Steps = StepsOf;
  // Runs the steps for one point in the order that sample_staged_row runs them for a block, which
  // keeps the two in agreement.
  template <typename Noise>
  PatternSample operator()(Noise& n, float u, float v) const {
    return Steps::sample(n, u, v, Steps::shape(Steps::phase(n, u, v)));
  }
};

// False unless the specialisation below matches; sample_pattern_row reads it at compile time to
// choose the block loop.
template <typename Fn>
constexpr bool is_staged = false;
template <typename StepsOf>
constexpr bool is_staged<Staged<StepsOf>> = true;

// A named type and not a lambda like most other patterns, because sample_pattern_row has to
// recognise it by type.
struct LavaPattern {
  template <typename Noise>
  PatternSample operator()(Noise& n, float u, float v) const {
    return lava(n, u, v);
  }
};

template <typename Noise>
PatternSample cracked_wall(Noise& n, float u, float v) {
  const float a = n.fbm(u, v, 4, 5, 131);
  const float b = n.fbm(u, v, 24, 2, 137);
  const float c = n.fbm(u, v, 8, 3, 139);
  // A crack follows the contour where the noise passes 0.5, at most 0.03 to either side; it is
  // both darkened and sunk.
  const bool crack = std::abs(c - 0.5f) < 0.03f;
  float tone = 0.4f * (0.78f + 0.4f * a) * (0.9f + 0.2f * b);
  float height = 0.6f * a + 0.3f * b;
  if (crack) {
    tone -= 0.06f;
    height -= 0.25f;
  }
  return {{1.03f * tone, tone, 0.94f * tone}, height};
}

template <typename Noise>
PatternSample weathered_planks(Noise& n, float u, float v) {
  const float planks = 4.0f * u;
  const auto p = static_cast<std::uint32_t>(std::floor(planks));
  // The plank index goes into the seed, so the grain breaks off at a joint instead of running on
  // into the next plank.
  const float g = n.fbm(u, v, 2, 3, p + 40);
  // 56 u is in radians: about nine grain lines across the texture, or a little over two per plank.
  const float grain = std::pow(0.5f + 0.5f * std::sin(6.0f * g + 56.0f * u), 3.0f);
  const float t = 0.6f * grain + 0.3f * (1.0f - g);
  const glm::vec3 base{0.40f - 0.19f * t, 0.31f - 0.16f * t, 0.22f - 0.12f * t};
  const glm::vec3 c = mix(base, glm::vec3(0.34f, 0.32f, 0.30f), 0.25f * n.fbm(u, v, 6, 3, p + 41)) *
                      (0.85f + 0.2f * lattice_value(static_cast<std::int32_t>(p), 0, 5));
  const float fx = frac(planks);
  // 0 in the joint and 1 from 4 % of a plank's width onward. It blends the colour to near black
  // and scales the height down to 0 there.
  const float gap = std::clamp(std::min(fx, 1.0f - fx) / 0.04f, 0.0f, 1.0f);
  return {mix(glm::vec3(0.08f, 0.05f, 0.03f), c, gap), gap * (0.7f - 0.2f * grain)};
}

template <typename Noise>
PatternSample bricks(Noise& n, float u, float v) {
  const float rows = 4.0f * v;
  const auto row = static_cast<std::int32_t>(std::floor(rows));
  const float tx = row % 2 == 1 ? 2.0f * u + 0.5f : 2.0f * u;
  const float lx = frac(tx), ly = frac(rows);
  // A brick's cell is twice as wide as it is high (1/2 by 1/4), so the distance along lx is
  // doubled. Mortar then blends out over 0.015 of the texture in both directions: 0.06 / 4
  // vertically, 0.03 / 2 horizontally.
  const float m = std::clamp(std::min({ly, 1.0f - ly, 2.0f * std::min(lx, 1.0f - lx)}) / 0.06f, 0.0f, 1.0f);
  const float a = n.fbm(u, v, 8, 4, 3);
  const float b = n.fbm(u, v, 16, 2, 5);
  // The column modulo 2: the half brick at the right edge matches its other half on the left.
  const std::int32_t column = static_cast<std::int32_t>(std::floor(tx)) & 1;
  const float c = 0.44f * (0.78f + 0.45f * a) * (0.8f + 0.25f * lattice_value(column, row, 11));
  return {mix(glm::vec3(0.16f, 0.15f, 0.14f), c * glm::vec3(1.02f, 1.0f, 0.95f), m),
          0.15f * b + m * (0.6f + 0.25f * a)};
}

}  // namespace

float texture_fbm(float u, float v, std::uint32_t scale, std::uint32_t octaves, std::uint32_t seed) {
  return detail::fractal_sum(value_noise, u, v, scale, octaves, seed);
}

namespace {

// Samples the noise directly, as the definitions read.
struct DirectNoise {
  float fbm(float u, float v, std::uint32_t scale, std::uint32_t octaves, std::uint32_t seed) {
    return texture_fbm(u, v, scale, octaves, seed);
  }
  float noise(float x, float y, std::uint32_t period, std::uint32_t seed) {
    return value_noise(x, y, period, seed);
  }
};

// Calls visit with the pattern as a function of (noise, u, v).
template <typename Noise, typename Visit>
auto with_pattern(Pattern pattern, glm::vec3 cloth, Visit&& visit) {
  switch (pattern) {
    case Pattern::Marble: return visit(Staged<Marble>{});
    case Pattern::SoftBumps: return visit([](Noise& n, float u, float v) { return soft_bumps(n, u, v); });
    case Pattern::DarkStone: return visit([](Noise& n, float u, float v) { return dark_stone(n, u, v); });
    case Pattern::Lava: return visit(LavaPattern{});
    case Pattern::Banded: return visit([](Noise& n, float u, float v) { return banded(n, u, v); });
    case Pattern::Banner:
      return visit([cloth](Noise& n, float u, float v) { return banner(n, u, v, cloth); });
    case Pattern::RidgedVeins: return visit([](Noise& n, float u, float v) { return ridged_veins(n, u, v); });
    case Pattern::Vortex: return visit([](Noise& n, float u, float v) { return vortex(n, u, v); });
    case Pattern::Runes: return visit([](Noise& n, float u, float v) { return runes(n, u, v); });
    case Pattern::Frost: return visit([](Noise& n, float u, float v) { return frost(n, u, v); });
    case Pattern::RoofTiles: return visit([](Noise& n, float u, float v) { return roof_tiles(n, u, v); });
    case Pattern::WoodGrain: return visit(Staged<WoodGrain>{});
    case Pattern::CrackedWall: return visit([](Noise& n, float u, float v) { return cracked_wall(n, u, v); });
    case Pattern::WeatheredPlanks:
      return visit([](Noise& n, float u, float v) { return weathered_planks(n, u, v); });
    case Pattern::Bricks: return visit([](Noise& n, float u, float v) { return bricks(n, u, v); });
  }
  // Reached for a value outside the enumerators; the result is black with height 0. Without a
  // default label, compilers can warn when a new enumerator has no case.
  return visit([](Noise&, float, float) { return PatternSample{}; });
}

}  // namespace

PatternSample sample_pattern(Pattern pattern, float u, float v, glm::vec3 cloth) {
  DirectNoise direct;
  return with_pattern<DirectNoise>(pattern, cloth, [&](auto fn) { return fn(direct, u, v); });
}

namespace {

// A row of a three-step pattern, a block at a time: all phases, all shapes, all samples.
template <typename Steps>
void sample_staged_row(RowNoise& noise, std::span<glm::vec3> colors, std::span<float> heights) {
  constexpr std::uint32_t block = RowNoise::block;
  float phases[block], shapes[block];
  const auto size = static_cast<std::uint32_t>(colors.size());
  for (std::uint32_t first = 0; first < size; first += block) {
    // The last block may be shorter; the loops below stop at count, leaving the rest of the arrays
    // unset and unread.
    const std::uint32_t count = std::min(block, size - first);
    RowNoise::Mark after_phase;
    for (std::uint32_t i = 0; i < count; ++i) {
      noise.begin_pixel(first + i);
      phases[i] = Steps::phase(noise, noise.u(), noise.v());
      // Overwritten at each pixel, and the last mark then serves the whole block. This holds as
      // long as phase makes the same noise calls at every pixel.
      after_phase = noise.mark();
    }
    for (std::uint32_t i = 0; i < count; ++i) shapes[i] = Steps::shape(phases[i]);
    for (std::uint32_t i = 0; i < count; ++i) {
      // Goes back to the pixel with the noise standing just after phase, so sample continues as if
      // the two had run in one go.
      noise.resume_pixel(first + i, after_phase);
      const PatternSample s = Steps::sample(noise, noise.u(), noise.v(), shapes[i]);
      colors[first + i] = s.color;
      heights[first + i] = s.height;
    }
  }
}

// A row of lava, a block at a time: the warps, the glows from a block of warped points, the
// samples.
void sample_lava_row(RowNoise& noise, std::span<glm::vec3> colors, std::span<float> heights) {
  constexpr std::uint32_t block = RowNoise::block;
  const auto size = static_cast<std::uint32_t>(colors.size());
  for (std::uint32_t first = 0; first < size; first += block) {
    const std::uint32_t count = std::min(block, size - first);
    // Lanes past the row's end sample the origin and are never read.
    float pu[block] = {}, pv[block] = {}, vs[block] = {};
    // One mark for the whole block, which works because warp makes the same single noise call at
    // every pixel.
    RowNoise::Mark after_warp;
    for (std::uint32_t i = 0; i < count; ++i) {
      noise.begin_pixel(first + i);
      const float w = Lava::warp(noise, noise.u(), noise.v());
      pu[i] = noise.u() + w;
      pv[i] = noise.v() - w;
      // The unwarped v is kept as well, since the pools need it while the veins use pv.
      vs[i] = noise.v();
      after_warp = noise.mark();
    }
    float veins[block], xs[block], ys[block], pool_noise[3][block];
    // Takes no count: it is given whole arrays, which is why pu and pv start out zeroed.
    RowNoise::fbm_points(pu, pv, Lava::veins.scale, Lava::veins.octaves, Lava::veins.seed, veins);
    for (std::uint32_t k = 0; k < 3; ++k) {
      const Lava::Pool& pool = Lava::pools[k];
      // Runs to block and not to count, so that noise_points finds all its inputs set even in a
      // short last block.
      for (std::uint32_t i = 0; i < block; ++i) {
        xs[i] = pool.scale * pu[i];
        ys[i] = pool.scale * vs[i];
      }
      RowNoise::noise_points(xs, ys, pool.period, pool.seed, pool_noise[k]);
    }
    float glows[block];
    for (std::uint32_t i = 0; i < count; ++i) {
      glows[i] = Lava::glow(veins[i], {pool_noise[0][i], pool_noise[1][i], pool_noise[2][i]});
    }
    for (std::uint32_t i = 0; i < count; ++i) {
      noise.resume_pixel(first + i, after_warp);
      const PatternSample s = Lava::sample(noise, noise.u(), noise.v(), glows[i]);
      colors[first + i] = s.color;
      heights[first + i] = s.height;
    }
  }
}

}  // namespace

// begin_row must come before the loops, which move the noise along x only. Both spans need the
// row's full length.
void sample_pattern_row(Pattern pattern, glm::vec3 cloth, std::uint32_t y, RowNoise& noise,
                        std::span<glm::vec3> colors, std::span<float> heights) {
  noise.begin_row(y);
  with_pattern<RowNoise>(pattern, cloth, [&]<typename Fn>(Fn fn) {
    // Decided at compile time per pattern. In the first two branches fn serves through its type
    // alone and is not called.
    if constexpr (is_staged<Fn>) {
      sample_staged_row<typename Fn::Steps>(noise, colors, heights);
    } else if constexpr (std::is_same_v<Fn, LavaPattern>) {
      sample_lava_row(noise, colors, heights);
    } else {
      for (std::uint32_t x = 0; x < colors.size(); ++x) {
        // Must precede u() and v(), which give the position of the current pixel.
        noise.begin_pixel(x);
        const PatternSample s = fn(noise, noise.u(), noise.v());
        colors[x] = s.color;
        heights[x] = s.height;
      }
    }
  });
}

}  // namespace kestrune::visuals::textures
