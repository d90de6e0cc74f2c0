/*
 * Draws the surroundings of a level: theme ambience, weather, shrines, graves, special terrain and
 * eruptions. Nearly everything here runs every frame and turns a rate per second into random
 * emissions, by one roll against rate x dt for sparse effects and by a rounded-up count for dense
 * rain and haze. Theme ambience is data: a name selects a list of emitter rows, and each row is
 * rolled on its own and becomes a particle, a leaf or a flash of light. No timers are kept here;
 * the caller passes the clock, the frame time and the time an eruption has left.
 */
#include "visuals/vfx/presets/level.hpp"

#include "visuals/vfx/presets/patterns.hpp"

#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>

namespace kestrune::visuals::vfx {

using engine::render::Color;
using glm::vec3;
using glm::vec4;

namespace {

// A steady glow that settles on `c` and fades.
constexpr ColorRamp glow(vec3 c) {
  // Starts at 1.3 times `c`, reaches `c` a quarter of the way through and then loses alpha alone,
  // so the hue holds while it fades.
  return make_ramp(vec4(1.3f * c, 1.0f), vec4(c, 1.0f), 0.25f, vec4(c, 0.0f));
}

// A point of the disc of `radius` around `c`, at height `y`.
vec3 in_disc(Vfx& vfx, vec3 c, float radius, float y) {
  // `y` is the final height and replaces c.y. A caller that wants a height relative to the centre
  // must add c.y itself, as haze_weather does.
  const vec3 o = random_in_disc(vfx, radius);
  return {c.x + o.x, y, c.z + o.z};
}

// A height factor in 0 to 1, denser towards the middle.
float height_spread(Vfx& vfx) { return 0.5f + 0.5f * random_in_disc(vfx, 1.0f).x; }
// A height factor in 0 to 1, denser towards 0.
float height_spread_low(Vfx& vfx) { return std::fabs(random_in_disc(vfx, 1.0f).x); }

// ceil(rate x dt) as a count; nothing for a dt that is 0, negative or not a number.
std::uint32_t per_frame(float rate, float dt) {
  // Rounding up gives at least one for any positive dt. At 60 frames a second a rate of 220 is
  // 3.67, so 4 per frame and 240 a second; at 500 frames a second it is one per frame, or 500. The
  // rate is thus a lower bound that the frame rate can push up.
  const float n = std::ceil(rate * dt);
  // Written as a negation because comparisons with NaN are false: `n <= 0` would let NaN through
  // to the cast.
  if (!(n > 0.0f)) return 0;
  // 4294967296 is 2 to the 32nd, the first value that no longer fits. Converting a float that
  // large, or infinity, to a 32-bit integer is undefined, so it is capped before the cast.
  return n >= 4294967296.0f ? std::numeric_limits<std::uint32_t>::max() : static_cast<std::uint32_t>(n);
}

// ---- theme ambience ----

enum class AmbientKind { Particle, Leaf, Lightning };

// One line of a theme's ambience. `spec` is read only for Particle rows and `palette` only for
// Leaf rows; Lightning uses neither and needs just the rate and position.
struct AmbientEmitter {
  AmbientKind kind;
  // Expected spawns per second. try_ambient rolls once per frame, so a row cannot spawn more often
  // than frames are drawn.
  float rate;
  // Radius of the horizontal disc around the focus point in which spawns are placed.
  float radius;
  // The particle's height is base + span x the height spread.
  float base;
  // Heights are absolute, since the focus point's y is not added: base 4 and span 3 spawn between
  // 4 and 7.
  float span;
  EmitterSpec spec;
  std::array<vec3, 3> palette;
};

// `drift` is a common velocity on top of each mote's small random speed. In the sky theme, 4 a
// second living about 5 s keeps some 20 motes in the air.
constexpr EmitterSpec dust_motes(vec3 drift, const ColorRamp& ramp) {
  return {.ramp = ramp,
          .lifetime = {4.0f, 6.0f},
          .size = {0.025f, 0.045f},
          .speed = {0.05f, 0.15f},
          .count = 1,
          .end_size = 1.0f,
          .velocity = drift,
          .cell = 13};
}

// The ramp comes from `glow`, so these motes are at full alpha from their first moment, unlike the
// dust motes, which fade in from 0.
constexpr EmitterSpec glow_motes(glm::vec2 speed, vec3 c) {
  return {.ramp = glow(c),
          .lifetime = {2.5f, 4.0f},
          .size = {0.04f, 0.07f},
          .speed = speed,
          .count = 1,
          .end_size = 1.0f,
          .cell = 13};
}

// Shared by the hell and volcano themes, so an edit here changes both.
constexpr EmitterSpec hell_embers{.ramp = ramps::ember,
                                  .lifetime = {2.0f, 3.5f},
                                  .size = {0.03f, 0.05f},
                                  .speed = {0.5f, 1.2f},
                                  .count = 1,
                                  .end_size = 1.0f,
                                  .acceleration = {0.2f, 0.3f, 0.0f},
                                  .stretch = 0.04f,
                                  .cell = 2,
                                  .kind = ParticleKind::Stretched};

// Sinks at about 1.0 a second for 4 to 6 s. Spawned between 4 and 7 high by its rows, it comes
// near height 0 towards the end of its life.
constexpr EmitterSpec ash{
    .ramp = make_ramp({0.3, 0.28, 0.27, 0}, {0.28, 0.26, 0.25, 0.8}, 0.2f, {0.25, 0.24, 0.23, 0}),
    .lifetime = {4.0f, 6.0f},
    .size = {0.04f, 0.07f},
    .count = 1,
    .end_size = 1.0f,
    .spin = 1.0f,
    .velocity = {0.3f, -1.0f, 0.1f},
    .cell = 13,
    .blended = true};

// A named constant because both the sky rows and the fallback rows use it.
constexpr EmitterSpec sky_dust = dust_motes(
    {0.3f, 0.08f, 0.15f}, make_ramp({2, 1.9, 1.5, 0}, {2, 1.9, 1.5, 0.8}, 0.3f, {1.5, 1.425, 1.125, 0}));

// Shared by the swamp and sunken themes.
constexpr std::array<vec3, 3> swamp_leaves{{{0.4f, 0.48f, 0.2f}, {0.5f, 0.45f, 0.2f}, {0.38f, 0.4f, 0.22f}}};

// All leaf rows have the same rate, disc and height range, 2.5 to 4.0; themes differ in the three
// colours alone.
constexpr AmbientEmitter leaves(std::array<vec3, 3> palette) {
  return {AmbientKind::Leaf, 2.5f, 18.0f, 2.5f, 1.5f, {}, palette};
}
// Leaves the palette zeroed, which does no harm as Particle rows do not read it.
constexpr AmbientEmitter particles(float rate, float radius, float base, float span, EmitterSpec spec) {
  return {AmbientKind::Particle, rate, radius, base, span, spec, {}};
}

const AmbientEmitter sky_rows[] = {
    leaves({{{0.45f, 0.6f, 0.18f}, {0.75f, 0.62f, 0.15f}, {0.8f, 0.42f, 0.12f}}}),
    particles(4.0f, 18.0f, 0.5f, 2.5f, sky_dust),
};
const AmbientEmitter hell_rows[] = {
    particles(14.0f, 18.0f, 0.2f, 0.8f, hell_embers),
    particles(6.0f, 18.0f, 4.0f, 3.0f, ash),
};
// Identical to hell except that embers come at half the rate, 7 instead of 14 a second.
const AmbientEmitter volcano_rows[] = {
    particles(7.0f, 18.0f, 0.2f, 0.8f, hell_embers),
    particles(6.0f, 18.0f, 4.0f, 3.0f, ash),
};
const AmbientEmitter void_rows[] = {
    particles(6.0f, 16.0f, 0.3f, 2.2f, glow_motes({0.2f, 0.5f}, {1.6f, 3.6f, 4.0f}))};
// Same emitter as the void theme in another colour.
const AmbientEmitter crystal_rows[] = {
    particles(6.0f, 16.0f, 0.3f, 2.2f, glow_motes({0.2f, 0.5f}, {3.2f, 2.4f, 4.0f}))};
const AmbientEmitter swamp_rows[] = {
    leaves(swamp_leaves),
    particles(6.0f, 16.0f, 0.5f, 1.5f,
              {.ramp = make_ramp({4, 5, 1.5, 0}, {3.75, 5, 1.5, 1}, 0.5f, {2.8, 4, 1.2, 0}),
               .lifetime = {2.0f, 3.5f},
               .size = {0.05f, 0.08f},
               .speed = {0.2f, 0.5f},
               .count = 1,
               .end_size = 1.0f,
               .drag = 0.2f,
               .cell = 13}),
};
const AmbientEmitter sunken_rows[] = {
    leaves(swamp_leaves),
    particles(5.0f, 16.0f, 0.3f, 0.7f, glow_motes({0.2f, 0.4f}, {1.2f, 3.0f, 2.7f})),
};
const AmbientEmitter ruins_rows[] = {
    leaves({{{0.7f, 0.5f, 0.18f}, {0.6f, 0.38f, 0.14f}, {0.5f, 0.55f, 0.2f}}}),
    particles(4.0f, 18.0f, 0.5f, 2.5f,
              dust_motes({0.35f, 0.05f, 0.15f},
                         make_ramp({1.6, 1.44, 1.12, 0}, {1.6, 1.44, 1.12, 0.7}, 0.3f, {1, 0.9, 0.7, 0}))),
};
const AmbientEmitter graveyard_rows[] = {
    leaves({{{0.45f, 0.32f, 0.18f}, {0.35f, 0.26f, 0.16f}, {0.5f, 0.4f, 0.22f}}}),
    particles(1.5f, 16.0f, 0.6f, 1.2f,
              {.ramp = make_ramp({1.8, 2.85, 3, 0}, {1.65, 2.7, 3, 0.9}, 0.5f, {1, 1.6, 2, 0}),
               .lifetime = {3.0f, 5.0f},
               .size = {0.25f, 0.4f},
               .speed = {0.2f, 0.4f},
               .count = 1,
               .end_size = 1.0f,
               .cell = 0}),
};
// Flakes start between 6 and 9 high and sink 1.3 a second for 5 to 7 s, a fall of 6.5 to 9.1, so
// they last until about ground level. Changing height, velocity or lifetime alone breaks that
// match.
const AmbientEmitter frost_rows[] = {
    particles(22.0f, 20.0f, 6.0f, 3.0f,
              {.ramp = make_ramp({1.2, 1.2, 1.2, 0}, {1.2, 1.2, 1.2, 0.9}, 0.1f, {1, 1, 1, 0}),
               .lifetime = {5.0f, 7.0f},
               .size = {0.06f, 0.11f},
               .count = 1,
               .end_size = 1.0f,
               .spin = 1.5f,
               .velocity = {0.4f, -1.3f, 0.2f},
               .cell = 8,
               .blended = true}),
};
// Rain starts 7 to 10 high and falls 14 a second for 0.6 to 0.8 s, that is 8.4 to 11.2, enough to
// reach the ground as it fades. The lightning row's 0.12 a second means a flash roughly every 8 s
// on average, 14 to 20 high.
const AmbientEmitter storm_rows[] = {
    particles(30.0f, 20.0f, 7.0f, 3.0f,
              {.ramp = make_ramp({0.9, 0.984, 1.14, 0}, {0.9, 0.984, 1.14, 0.5}, 0.15f, {0.7, 0.78, 0.9, 0}),
               .lifetime = {0.6f, 0.8f},
               .size = {0.012f, 0.018f},
               .count = 1,
               .end_size = 1.0f,
               .stretch = 0.09f,
               .velocity = {2.0f, -14.0f, 1.0f},
               .cell = 2,
               .kind = ParticleKind::Stretched,
               .blended = true}),
    {AmbientKind::Lightning, 0.12f, 30.0f, 14.0f, 6.0f, {}, {}},
};
const AmbientEmitter desert_rows[] = {
    particles(5.0f, 18.0f, 0.4f, 2.1f,
              {.ramp = make_ramp({1.5, 1.35, 1.05, 0}, {1.5, 1.35, 1.05, 0.7}, 0.3f, {1, 0.9, 0.7, 0}),
               .lifetime = {3.0f, 5.0f},
               .size = {0.03f, 0.05f},
               .count = 1,
               .end_size = 1.0f,
               .velocity = {0.6f, 0.05f, 0.2f},
               .cell = 13}),
};
// Used for any theme name missing from the table: the sky dust without its leaves.
const AmbientEmitter default_rows[] = {particles(4.0f, 18.0f, 0.5f, 2.5f, sky_dust)};

// The span does not own its rows; it points at the arrays above, which live as long as the
// program.
struct ThemeRow {
  std::string_view theme;
  std::span<const AmbientEmitter> emitters;
};

// Several names may share one list: verdant reuses sky and canyon reuses desert, so editing those
// rows changes both themes.
const ThemeRow theme_rows[] = {
    {"sky", sky_rows},       {"verdant", sky_rows},         {"hell", hell_rows},   {"volcano", volcano_rows},
    {"void", void_rows},     {"crystal", crystal_rows},     {"swamp", swamp_rows}, {"sunken", sunken_rows},
    {"ruins", ruins_rows},   {"graveyard", graveyard_rows}, {"frost", frost_rows}, {"storm", storm_rows},
    {"desert", desert_rows}, {"canyon", desert_rows},
};

// An exact, case-sensitive match, found by a linear search that is cheap for fourteen short names.
// The returned span stays valid because it refers to static arrays.
std::span<const AmbientEmitter> ambient_of(std::string_view theme) {
  for (const ThemeRow& row : theme_rows) {
    if (row.theme == theme) return row.emitters;
  }
  return default_rows;
}

void leaf(Vfx& vfx, vec3 at, const std::array<vec3, 3>& palette) {
  // Maps a random 0 to 1 onto the indices 0 to 2: 0.5 gives 1.495 and so index 1. The factor is
  // 2.99 and not 3 because a value of exactly 1 would otherwise give index 3, past the end. Values
  // near 0 are more frequent, so the first palette colour appears more often than the last.
  const vec3 l = palette[static_cast<std::size_t>(2.99f * std::fabs(random_in_disc(vfx, 1.0f).x))];
  emit(vfx,
       {.ramp = make_ramp(vec4(l, 0.0f), vec4(l, 1.0f), 0.08f, vec4(0.9f * l, 0.0f)),
        .lifetime = {6.0f, 8.0f},
        .size = {0.09f, 0.13f},
        .speed = {0.1f, 0.3f},
        .count = 1,
        .end_size = 1.0f,
        .drag = 0.1f,
        .spin = 3.5f,
        .velocity = {0.55f, -0.45f, 0.28f},
        .cell = 19,
        .blended = true},
       at);
}

void try_ambient(Vfx& vfx, const AmbientEmitter& e, vec3 c, float dt) {
  // Rolled first, so a frame without a spawn costs one random draw. A rate of 30 at 60 frames a
  // second succeeds half the time.
  if (!chance(vfx, e.rate * dt)) return;
  const vec3 o = random_in_disc(vfx, e.radius);
  // x and z follow the focus point, while y comes from the row alone.
  const vec3 at{c.x + o.x, e.base + e.span * height_spread(vfx), c.z + o.z};
  switch (e.kind) {
    case AmbientKind::Particle: emit(vfx, e.spec, at); break;
    case AmbientKind::Leaf: leaf(vfx, at, e.palette); break;
    // No particle is made: the flash is just a strong, far-reaching light that lasts 0.18 s.
    case AmbientKind::Lightning:
      vfx.push_light(at, Color::srgb(0.75f, 0.82f, 1.0f), 4000000.0f, 90.0f, 0.18f);
      break;
  }
}

}  // namespace

void shrine_glow(Vfx& vfx, vec3 c, float radius, vec4 color, float t, bool occupied, float dt) {
  const vec3 rgb(color);
  // An occupied shrine has 1.6 times the sprite alpha and also sheds more motes, 9 a second
  // instead of 2.5.
  const float b = occupied ? 1.6f : 1.0f;
  // Swings between 0.6 and 1.0 with a period of 2 pi / 1.6, about 3.9 s.
  const float w = 0.8f + 0.2f * std::sin(1.6f * t);
  // The three layers are stacked 0.004 apart so that they do not share a plane. This lowest one
  // alone depends on the clock, through `w` and its last argument; the two above stay steady.
  vfx.push_sprite(at_height(c, 0.33f), 9, radius, vec4(1.5f * rgb, 0.8f * b * w), 0.25f * t);
  vfx.push_sprite(at_height(c, 0.334f), 3, 1.08f * radius, vec4(1.2f * rgb, 0.5f * b), 0.0f);
  vfx.push_sprite(at_height(c, 0.338f), 0, 1.2f * radius, vec4(rgb, 0.3f * b), 0.0f);
  // The sprites have to be pushed again every frame, so they come before this exit; below it are
  // the occasional motes.
  if (!chance(vfx, (occupied ? 9.0f : 2.5f) * dt)) return;
  emit(vfx,
       // The middle alpha of 3 is meant: the motes flare before they fade.
       {.ramp = make_ramp(vec4(1.3f * rgb, color.a), vec4(rgb, 3.0f), 0.25f, vec4(rgb, 0.0f)),
        .lifetime = {1.2f, 2.0f},
        .size = {0.05f, 0.09f},
        .speed = {0.4f, 0.9f},
        .count = 1,
        .end_size = 1.0f,
        .cell = 13},
       in_disc(vfx, c, 0.4f * radius, 0.33f));
}

// Works per cell, so the rates are low and add up over the map: a hundred cells at 0.6 a second
// give about sixty glints a second. `slowing` selects a murky spreading ring with a green fume;
// otherwise the cell gets an icy glint.
void terrain_cell_fx(Vfx& vfx, vec3 p, bool slowing, float dt) {
  if (!slowing) {
    if (!chance(vfx, 0.6f * dt)) return;
    emit(vfx,
         {.ramp = ramps::ice,
          .lifetime = {0.25f, 0.4f},
          .size = {0.12f, 0.22f},
          .count = 1,
          .end_size = 1.0f,
          .cell = 1},
         raised(p, 0.05f));
    return;
  }
  // A single roll covers both the ring and the fume, so they appear together.
  if (!chance(vfx, 0.35f * dt)) return;
  emit(vfx,
       {.ramp = make_ramp({0.2, 0.17, 0.1, 0}, {0.25, 0.2, 0.12, 0.8}, 0.5f, {0.3, 0.25, 0.15, 0}),
        .lifetime = {0.5f, 0.8f},
        .size = {0.1f, 0.18f},
        .count = 1,
        .end_size = 2.5f,
        .cell = 3,
        .kind = ParticleKind::Ground,
        .blended = true},
       p);
  puff(vfx, raised(p, 0.05f), ramps::green_fume, 1, 1.4f, 0.3f, 0.3f);
}

void grave_glow(Vfx& vfx, vec3 p, float t, float dt) {
  // Stays within 0.5 and 1.0. The product of two different frequencies repeats only about every 31
  // s, so the pulse looks irregular. Every grave given the same `t` pulses in step, as the
  // position plays no part.
  const float w = 0.75f + 0.25f * std::sin(2.3f * t) * std::cos(3.7f * t);
  add_sprite(vfx, raised(p, 1.0f), {0.45f * w, w, 0.8f * w, 0.35f}, 0.6f);
  if (!chance(vfx, 1.5f * dt)) return;
  emit(vfx,
       {.ramp = ramps::frost_mist,
        .lifetime = {1.5f, 2.5f},
        .size = {0.3f, 0.5f},
        .speed = {0.1f, 0.3f},
        .count = 1,
        .end_size = 2.2f,
        .spin = 0.3f,
        .cell = 4,
        .blended = true},
       raised(p, 0.1f));
}

// Meant to be called once per rising. The layers are stacked upwards: mist and debris at `p`,
// motes from 0.4 and the flash at 0.6 above it.
void grave_rise(Vfx& vfx, vec3 p) {
  flash_glow(vfx, raised(p, 0.6f), {1.5f, 3.0f, 2.4f}, 1.1f, 0.25f);
  emit(vfx,
       {.ramp = ramps::frost_mist,
        .lifetime = {0.8f, 1.4f},
        .size = {0.4f, 0.7f},
        .speed = {0.3f, 0.8f},
        .count = 5,
        .end_size = 2.0f,
        .drag = 1.5f,
        .spin = 0.4f,
        .shape = EmitShape::Hemisphere,
        .cell = 4,
        .blended = true},
       p);
  emit(vfx,
       {.ramp = make_ramp({1.8, 3, 2.55, 0}, {1, 1.9, 1.6, 0.8}, 0.2f, {0.3, 0.7, 0.6, 0}),
        .lifetime = {0.6f, 1.2f},
        .size = {0.05f, 0.1f},
        .speed = {0.8f, 1.8f},
        .count = 10,
        .end_size = 1.0f,
        .drag = 1.0f,
        .shape = EmitShape::Hemisphere,
        .cell = 13},
       raised(p, 0.4f));
  add_debris(vfx, p, 3, 2.5f, 0.04f, 0);
}

void eruption_burst(Vfx& vfx, vec3 p) {
  vfx.push_light(at_height(p, 1.32f), Color::srgb(1.0f, 0.45f, 0.15f), 160000.0f, 9.0f, 0.5f);
  flash_glow(vfx, at_height(p, 0.72f), {6.0f, 3.6f, 1.2f}, 2.2f, 0.25f);
  // Speed, pull and lifetime belong together: a flame leaving at 8 against a pull of 9 stops
  // rising after about 0.9 s, the longest lifetime, while slower ones turn over and fall back
  // before they die.
  emit(vfx,
       {.ramp = ramps::fire,
        .lifetime = {0.5f, 0.9f},
        .size = {0.3f, 0.55f},
        .speed = {4.0f, 8.0f},
        .count = 22,
        .end_size = 0.3f,
        .acceleration = {0.0f, -9.0f, 0.0f},
        .drag = 0.3f,
        .shape = EmitShape::Cone,
        .cone_angle = 0.35f,
        .cell = 6},
       at_height(p, 0.32f));
  sparks(vfx, at_height(p, 0.52f), ramps::ember, 30, 0.06f, {4.0f, 9.0f}, EmitShape::Cone, 0.4f);
  add_debris(vfx, at_height(p, 0.62f), 6, 6.0f, 0.07f, 0);
  puff(vfx, at_height(p, 1.12f), ramps::black_smoke, 6, 2.2f, 0.8f, 1.4f);
  ground_ring(vfx, p, {2.0f, 0.9f, 0.3f}, 0.9f, 0.48f, 0.4f);
  // Added to the current shake, so eruptions in the same frame accumulate.
  vfx.shake += 0.12f;
}

void eruption_glow(Vfx& vfx, vec3 p, float size, float remaining, float t, float dt) {
  // Full strength until 8 s remain, then a straight fade: 2 s left gives 0.25. Only the upper end
  // is clamped, so `remaining` is expected to be 0 or more.
  const float k = std::min(remaining / 8.0f, 1.0f);
  // A flicker between 0.7 and 1.0. Adding p.x shifts the phase, so pools at different x do not
  // flicker in unison.
  const float f = 0.85f + 0.15f * std::sin(3.0f * t + p.x) * std::cos(5.3f * t);
  const float kf = k * f;
  // The dark base goes straight into the blended list and ignores `k`, so it stays at alpha 0.95
  // while the glow above it cools. The angle is taken from the position: it varies between pools
  // but stays fixed from frame to frame, where a random one would jitter.
  vfx.blended_sprites.push_back(make_sprite(at_height(p, 0.325f), 10, 1.35f * size,
                                            {0.06f, 0.045f, 0.035f, 0.95f}, 1.7f * p.x,
                                            ParticleKind::Ground));
  // The colour fades to nothing with `kf`, but alpha is held at 0.25 or more, so this layer dims
  // by colour in its last two seconds.
  vfx.push_sprite(at_height(p, 0.329f), 14, 1.25f * size,
                  {7.0f * kf, 2.94f * kf, 0.7f * kf, std::max(k, 0.25f)}, 2.3f * p.z);
  vfx.push_sprite(at_height(p, 0.333f), 0, 0.75f * size, {3.0f * kf, 1.5f * kf, 0.45f * kf, k}, 0.0f);
  add_sprite(vfx, at_height(p, 0.625f), {0.8f * kf, 0.32f * kf, 0.08f * kf, 0.5f * k}, 0.9f * size);
  // Flames thin out with `k` and stop at 0.15, when 1.2 s remain. The short circuit means no
  // random number is drawn after that.
  if (k > 0.15f && chance(vfx, 7.0f * k * dt)) {
    emit(vfx,
         {.ramp = ramps::fire,
          .lifetime = {0.35f, 0.6f},
          .size = {0.2f, 0.35f},
          .speed = {0.6f, 1.4f},
          .count = 1,
          .end_size = 0.3f,
          .acceleration = {0.0f, 1.5f, 0.0f},
          .spin = 1.5f,
          .shape = EmitShape::Cone,
          .cone_angle = 0.3f,
          .cell = 6},
         in_disc(vfx, p, 0.22f * size, 0.325f));
  }
  // Unlike flames and sparks, smoke has a constant part: 2.6 puffs a second at full heat and still
  // 0.6 when `k` reaches 0.
  if (chance(vfx, (0.6f + 2.0f * k) * dt)) {
    puff(vfx, in_disc(vfx, p, 0.3f * size, 0.525f), ramps::grey_smoke, 1, 1.8f, 0.5f, 0.8f);
  }
  // Sparks stop a little before the flames, at k = 0.2 or 1.6 s remaining.
  if (k > 0.2f && chance(vfx, 4.0f * k * dt)) {
    sparks(vfx, in_disc(vfx, p, 0.3f * size, 0.325f), ramps::ember, 1, 0.04f, {0.8f, 2.0f}, EmitShape::Cone,
           0.5f);
  }
}

void storm_weather(Vfx& vfx, vec3 c, float dt) {
  const std::uint32_t drops = per_frame(220.0f, dt);
  for (std::uint32_t i = 0; i < drops; ++i) {
    // Start upwind of where they land, so the rain falls around the focus point.
    const vec3 o = random_in_disc(vfx, 22.0f);
    // Between 9 and 12 high and more often near 9; like the theme rows, it does not add c.y.
    const float y = 9.0f + 3.0f * height_spread_low(vfx);
    // The upwind shift of 3 and 1 at the end of this call matches the drift: 4.5 and 1.6 a second
    // over a mean life of 0.65 s come to about 2.9 and 1.0. If the wind or the lifetime changes,
    // the shift has to follow.
    emit(vfx,
         {.ramp = make_ramp({1.092, 1.19, 1.4, 0}, {1.092, 1.19, 1.4, 0.7}, 0.15f, {0.864, 0.96, 1.14, 0}),
          .lifetime = {0.55f, 0.75f},
          .size = {0.018f, 0.028f},
          .count = 1,
          .end_size = 1.0f,
          .stretch = 0.1f,
          .velocity = {4.5f, -16.0f, 1.6f},
          .cell = 2,
          .kind = ParticleKind::Stretched,
          .blended = true},
         {c.x + o.x - 3.0f, y, c.z + o.z - 1.0f});
  }
  // Low spray, three streaks per success and so about 60 a second. This exit ends the function, so
  // anything meant for every frame belongs above it.
  if (!chance(vfx, 20.0f * dt)) return;
  emit(vfx,
       {.ramp = make_ramp({0.8, 0.86, 0.96, 0}, {0.8, 0.86, 0.96, 0.35}, 0.2f, {0.8, 0.86, 0.96, 0}),
        .lifetime = {0.4f, 0.7f},
        .size = {0.015f, 0.025f},
        .speed = {0.2f, 0.6f},
        .count = 3,
        .end_size = 1.0f,
        .stretch = 0.06f,
        .velocity = {3.5f, 0.3f, 1.2f},
        .cell = 2,
        .kind = ParticleKind::Stretched,
        .blended = true},
       in_disc(vfx, c, 18.0f, 0.45f));
}

void haze_weather(Vfx& vfx, vec3 c, vec3 wind, float dt) {
  // At about 60 a second and 2 s of life, some 120 large puffs overlap at a time; that overlap
  // makes the haze dense although a puff peaks at alpha 0.35.
  const std::uint32_t puffs = per_frame(60.0f, dt);
  for (std::uint32_t i = 0; i < puffs; ++i) {
    const vec3 o = random_in_disc(vfx, 22.0f);
    // Relative to c.y, unlike the rain: from 0.3 to 2.8 above the focus point and thicker near the
    // bottom.
    const float y = c.y + 0.3f + 2.5f * height_spread_low(vfx);
    emit(vfx,
         {.ramp = make_ramp({0.85, 0.7, 0.5, 0}, {0.8, 0.66, 0.46, 0.35}, 0.2f, {0.75, 0.62, 0.44, 0}),
          .lifetime = {1.5f, 2.5f},
          .size = {1.2f, 2.4f},
          .count = 1,
          .end_size = 1.6f,
          .spin = 0.3f,
          .velocity = wind,
          .cell = 12,
          .blended = true},
         {c.x + o.x, y, c.z + o.z});
  }
  if (!chance(vfx, 25.0f * dt)) return;
  // Bright grains that move at 1.6 times the wind, so they streak past the slower puffs.
  emit(vfx,
       {.ramp = make_ramp({1.35, 1.2, 0.9, 0}, {1.35, 1.2, 0.9, 0.8}, 0.2f, {1.35, 1.2, 0.9, 0}),
        .lifetime = {0.6f, 1.0f},
        .size = {0.02f, 0.04f},
        .count = 1,
        .end_size = 1.0f,
        .stretch = 0.05f,
        .velocity = 1.6f * wind,
        .cell = 2,
        .kind = ParticleKind::Stretched},
       in_disc(vfx, c, 18.0f, c.y + 0.6f));
}

void theme_ambient(Vfx& vfx, std::string_view theme, vec3 c, float dt) {
  // Every row rolls separately, so one frame may spawn from several rows or from none. The name is
  // looked up on each call, so a change of theme takes effect on the next frame, while particles
  // already in the air live out their time.
  for (const AmbientEmitter& e : ambient_of(theme)) try_ambient(vfx, e, c, dt);
}

}  // namespace kestrune::visuals::vfx
