/*
 * Turns a projectile's variant number into the particles, sprites, lights, debris and shake of its
 * flight, launch and impact. Launch and impact divide the variant into families of three and
 * switch on the family, whose function then branches on single variants; flight reads a table
 * indexed by the variant itself. In those three entry points a variant of 18 or more draws
 * nothing. Flight runs once a frame per projectile and relies on a timer that the caller keeps
 * between calls. Pools are separate: a splash lays two decals for the whole duration, and bubbles
 * are then emitted by chance each frame.
 */
#include "visuals/vfx/presets/projectile.hpp"

#include "visuals/vfx/mod/rng.hpp"
#include "visuals/vfx/presets/patterns.hpp"

#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <array>
#include <cmath>

namespace kestrune::visuals::vfx {

using engine::render::Color;
using glm::vec3;
using glm::vec4;

namespace {

// Tower kinds by variant: three variants each, base first.
enum class Family { Arbalest, Catapult, Frost, Arcane, Skyhunter, Plague, Other };

// Integer division picks the family, so 6, 7 and 8 all give 2, Frost. The order of the enumerators
// is therefore part of the mapping. The range test comes first because a larger variant, such as
// 21, would cast to a value with no enumerator.
Family family_of(std::uint8_t variant) {
  return variant < 18 ? static_cast<Family>(variant / 3) : Family::Other;
}

constexpr vec3 arbalest_gold{4.0f, 2.88f, 1.28f};
constexpr vec3 frost_blue{1.925f, 3.15f, 3.5f};
constexpr vec3 arcane_violet{2.88f, 1.6f, 4.0f};
constexpr vec3 flak_orange{4.0f, 1.2f, 0.88f};
constexpr vec3 plague_green{1.35f, 3.0f, 0.75f};
constexpr vec3 acid_yellow{2.55f, 3.0f, 0.6f};
// Nearly black, so it only shows when blended over the ground; its decals pass `blended` as true.
constexpr vec3 soot{0.05f, 0.04f, 0.035f};

vec3 plague_color(std::uint8_t variant) { return variant == 17 ? acid_yellow : plague_green; }

// ---- flight ----

struct FlightSprite {
  vec4 color;
  float size;
  std::uint8_t cell;
};

// One row of the flight table: sprites redrawn each frame, plus an optional puff function run on a
// timer.
struct FlightLook {
  std::array<FlightSprite, 2> sprites;
  // How many entries of `sprites` are in use. The remaining ones are zero-filled and must not be
  // drawn.
  std::size_t sprite_count;
  // Seconds between puff groups; 0 for none.
  float interval;
  // Shares one signature across the variants, so functions ignore what they do not need. It must
  // be callable whenever `interval` is above 0.
  void (*puffs)(Vfx&, std::uint8_t variant, vec3 position, vec3 velocity);
};

// Fills the pointer in rows with interval 0. projectile_flight returns before calling it for those
// rows.
void no_puffs(Vfx&, std::uint8_t, vec3, vec3) {}

void stone_dust(Vfx& vfx, std::uint8_t variant, vec3 p, vec3) {
  puff(vfx, p, ramps::dust, 1, 0.6f, variant == 5 ? 0.35f : 0.25f, 0.0f);
}

void fire_pot_flames(Vfx& vfx, std::uint8_t, vec3 p, vec3 velocity) {
  // The flames get 0.08 of the flight velocity reversed, so they stream backwards: at speed 10
  // they drift back at 0.8.
  emit(vfx,
       {.ramp = ramps::fire,
        .lifetime = {0.2f, 0.35f},
        .size = {0.3f, 0.45f},
        .speed = {0.2f, 0.6f},
        .count = 2,
        .end_size = 0.3f,
        .acceleration = {0.0f, 1.5f, 0.0f},
        .spin = 2.0f,
        .velocity = -0.08f * velocity,
        .cell = 6},
       p);
  puff(vfx, p, ramps::black_smoke, 1, 0.8f, 0.3f, 0.6f);
}

void frost_motes(Vfx& vfx, std::uint8_t, vec3 p, vec3) {
  motes(vfx, p, ramps::ice, 1, 0.4f, 0.09f, {0.2f, 0.6f});
  puff(vfx, p, ramps::frost_mist, 1, 0.35f, 0.22f, 0.0f);
}

void arcane_motes(Vfx& vfx, std::uint8_t, vec3 p, vec3) {
  motes(vfx, p, ramps::arcane, 2, 0.35f, 0.1f, {0.6f, 1.4f});
}

void void_wake(Vfx& vfx, std::uint8_t, vec3 p, vec3) {
  puff(vfx, p, ramps::void_smoke, 1, 0.35f, 0.3f, 0.0f);
  motes(vfx, p, ramps::arcane, 2, 0.3f, 0.12f, {0.8f, 1.6f});
}

void bolt_smoke(Vfx& vfx, std::uint8_t, vec3 p, vec3) {
  puff(vfx, p, ramps::grey_smoke, 1, 0.6f, 0.18f, 0.3f);
}

void plague_drip(Vfx& vfx, std::uint8_t variant, vec3 p, vec3) {
  // The ramp is built on each call because its colour depends on the variant. The strong downward
  // pull makes the drop fall away from the path, while the fume below rises slowly.
  emit(vfx,
       {.ramp = venom(plague_color(variant)),
        .lifetime = {0.4f, 0.6f},
        .size = {0.05f, 0.08f},
        .speed = {0.1f, 0.3f},
        .count = 1,
        .end_size = 0.5f,
        .acceleration = {0.0f, -7.0f, 0.0f},
        .cell = 13},
       p);
  puff(vfx, p, ramps::green_fume, 1, 0.5f, 0.16f, 0.2f);
}

// These are dimmed copies of the family colours: 0.5 for the bolt, frost and sky heads, 0.6 for
// arcane_glow and 0.35 for the plague and acid heads. Most are written out as numbers, so a change
// to a family colour has to be repeated here.
constexpr FlightSprite bolt_head{{2.0f, 1.44f, 0.64f, 0.8f}, 0.3f, 0};
constexpr FlightSprite frost_head{{0.9625f, 1.575f, 1.75f, 0.8f}, 0.6f, 0};
constexpr FlightSprite arcane_glow{{1.728f, 0.96f, 2.4f, 0.9f}, 0.8f, 0};
constexpr FlightSprite arcane_core{{4.75f, 4.25f, 5.0f, 1.0f}, 0.4f, 1};
constexpr FlightSprite sky_head{{2.0f, 0.6f, 0.44f, 0.8f}, 0.4f, 0};
constexpr FlightSprite plague_head{{0.35f * plague_green, 0.8f}, 0.45f, 0};
constexpr FlightSprite acid_head{{0.35f * acid_yellow, 0.8f}, 0.45f, 0};

// The index is the variant, so rows must stay in the order of Family, three to each. Rows 3 and 5
// have no sprite and leave only dust; rows 0 to 2 have sprites but no puffs. The sprite count in a
// row has to match the sprites listed in it.
const std::array<FlightLook, 18> flight_looks{{
    {{bolt_head}, 1, 0.0f, no_puffs},
    {{FlightSprite{{2.8f, 2.016f, 0.896f, 0.9f}, 0.55f, 0},
      FlightSprite{{4.0f, 2.88f, 1.28f, 1.0f}, 0.35f, 1}},
     2,
     0.0f,
     no_puffs},
    {{bolt_head}, 1, 0.0f, no_puffs},
    {{}, 0, 0.05f, stone_dust},
    {{FlightSprite{{2.5f, 1.125f, 0.25f, 0.9f}, 1.1f, 0}}, 1, 0.025f, fire_pot_flames},
    {{}, 0, 0.05f, stone_dust},
    {{frost_head}, 1, 0.03f, frost_motes},
    {{frost_head}, 1, 0.03f, frost_motes},
    {{frost_head}, 1, 0.03f, frost_motes},
    {{arcane_glow, arcane_core}, 2, 0.02f, arcane_motes},
    {{arcane_glow, arcane_core}, 2, 0.02f, arcane_motes},
    {{FlightSprite{{1.65f, 0.54f, 3.0f, 0.9f}, 1.1f, 0}, FlightSprite{{5.4f, 4.5f, 6.0f, 1.0f}, 0.55f, 1}},
     2,
     0.03f,
     void_wake},
    {{sky_head}, 1, 0.04f, bolt_smoke},
    {{sky_head}, 1, 0.04f, bolt_smoke},
    {{sky_head}, 1, 0.04f, bolt_smoke},
    {{plague_head}, 1, 0.04f, plague_drip},
    {{plague_head}, 1, 0.04f, plague_drip},
    {{acid_head}, 1, 0.04f, plague_drip},
}};

// ---- launch ----

void arbalest_launch(Vfx& vfx, std::uint8_t variant, vec3 p, vec3 direction) {
  // Variant 1 gets a flash twice as large, more sparks and the ring at the end.
  const bool marksman = variant == 1;
  flash_glow(vfx, p, arbalest_gold, marksman ? 0.9f : 0.45f, 0.07f);
  sparks(vfx, p, ramps::gold_sparks, marksman ? 12 : 5, 0.07f, {4.0f, 9.0f}, EmitShape::Cone, 0.35f,
         direction);
  // The smoke sits behind the launch point and the ring ahead of it. Both offsets are multiples of
  // `direction`, so they are 0.2 units only if it has unit length.
  puff(vfx, p - 0.2f * direction, ramps::grey_smoke, 1, 0.5f, 0.25f, 0.4f);
  if (marksman) shock_ring(vfx, p + 0.2f * direction, arbalest_gold, 0.2f, 0.18f, 5.5f);
}

void catapult_launch(Vfx& vfx, std::uint8_t variant, vec3 p, vec3 direction) {
  puff(vfx, p - vec3(0.0f, 0.5f, 0.0f), ramps::dust, 3, 0.7f, 0.35f, 0.3f);
  // The other two catapults stop after the dust; only variant 4 throws flames.
  if (variant != 4) return;
  // Adding up_axis tilts the cone: a level unit direction becomes one that climbs at 45 degrees.
  vfx.emit_burst({.ramp = ramps::fire,
                  .lifetime = {0.2f, 0.35f},
                  .size = {0.25f, 0.45f},
                  .speed = {1.0f, 2.5f},
                  .count = 6,
                  .end_size = 0.3f,
                  .acceleration = {0.0f, 2.0f, 0.0f},
                  .drag = 2.0f,
                  .spin = 2.0f,
                  .shape = EmitShape::Cone,
                  .cone_angle = 0.8f,
                  .cell = 6},
                 p, direction + up_axis);
}

void frost_launch(Vfx& vfx, std::uint8_t, vec3 p, vec3 direction) {
  flash_glow(vfx, p, frost_blue, 0.65f, 0.12f);
  // Calls emit_burst rather than emit so that the crystals follow the shot instead of going
  // straight up.
  vfx.emit_burst({.ramp = ramps::ice,
                  .lifetime = {0.4f, 0.8f},
                  .size = {0.08f, 0.15f},
                  .speed = {1.0f, 3.0f},
                  .count = 8,
                  .end_size = 0.5f,
                  .drag = 3.0f,
                  .spin = 4.0f,
                  .shape = EmitShape::Cone,
                  .cone_angle = 0.7f,
                  .cell = 8},
                 p, direction);
  puff(vfx, p, ramps::frost_mist, 2, 0.5f, 0.3f, 0.2f);
}

// The direction is unused, since the flash, ring and motes spread around the launch point. Variant
// 11 adds dark smoke on top.
void arcane_launch(Vfx& vfx, std::uint8_t variant, vec3 p, vec3) {
  flash_glow(vfx, p, arcane_violet, 0.9f, 0.1f);
  shock_ring(vfx, p, arcane_violet, 0.3f, 0.25f, 5.0f);
  motes(vfx, p, ramps::arcane, 10, 0.45f, 0.14f, {1.5f, 3.5f});
  if (variant == 11) puff(vfx, p, ramps::void_smoke, 3, 0.5f, 0.4f, 0.2f);
}

void skyhunter_launch(Vfx& vfx, std::uint8_t variant, vec3 p, vec3 direction) {
  flash_glow(vfx, p, flak_orange, variant == 14 ? 0.9f : 0.6f, 0.08f);
  sparks(vfx, p, ramps::orange_sparks, 7, 0.08f, {4.0f, 9.0f}, EmitShape::Cone, 0.3f, direction);
  puff(vfx, p - 0.3f * direction, ramps::grey_smoke, 2, 0.8f, 0.3f, 0.5f);
}

// The variant is unused, so the three plague towers share one launch look.
void plague_launch(Vfx& vfx, std::uint8_t, vec3 p, vec3) {
  flash_glow(vfx, p, plague_green, 0.5f, 0.1f);
  puff(vfx, p, ramps::green_fume, 3, 0.9f, 0.35f, 0.4f);
  motes(vfx, p, make_ramp({4, 5, 3, 1}, {1.35, 3, 0.75, 0.9}, 0.35f, {0.2, 0.6, 0.1, 0}), 5, 0.5f, 0.08f,
        {0.8f, 2.0f});
}

// ---- impact ----

void arbalest_impact(Vfx& vfx, std::uint8_t variant, vec3 p) {
  // Variant 1 replaces the ordinary hit instead of adding to it: its sparks fly in all directions
  // and there is no dust.
  if (variant == 1) {
    flash_glow(vfx, p, {6.0f, 5.1f, 3.3f}, 0.8f, 0.09f);
    shock_ring(vfx, p, arbalest_gold, 0.2f, 0.2f, 6.4999995f);
    sparks(vfx, p, ramps::gold_sparks, 14, 0.08f, {4.0f, 9.0f}, EmitShape::Sphere);
    add_debris(vfx, p, 3, 4.0f, 0.04f, 2);
    return;
  }
  flash_glow(vfx, p, arbalest_gold, 0.4f, 0.06f);
  // Variant 0 gives 7 sparks and some debris, variant 2 only 4 sparks and no debris.
  sparks(vfx, p, ramps::gold_sparks, variant == 0 ? 7 : 4, 0.06f, {2.5f, 6.0f}, EmitShape::Hemisphere);
  puff(vfx, p, ramps::dust, 1, 0.45f, 0.22f, 0.2f);
  if (variant == 0) add_debris(vfx, p, 2, 3.0f, 0.035f, 2);
}

void frost_impact(Vfx& vfx, std::uint8_t variant, vec3 p, float splash, bool airborne) {
  const bool frostbite = variant == 8;
  flash_glow(vfx, p, frost_blue, frostbite ? 0.9f : 0.55f, 0.1f);
  // Fast streaked splinters, gone within 0.45 s. The flakes after them are slower, fall far more
  // gently and last up to 1.3 s.
  emit(vfx,
       {.ramp = ramps::ice,
        .lifetime = {0.25f, 0.45f},
        .size = {0.12f, 0.2f},
        .speed = {3.0f, 6.5f},
        .count = frostbite ? 14u : 9u,
        .end_size = 0.4f,
        .acceleration = {0.0f, -6.0f, 0.0f},
        .drag = 2.5f,
        .stretch = 0.03f,
        .cell = 7,
        .kind = ParticleKind::Stretched},
       p);
  emit(vfx,
       {.ramp = ramps::ice,
        .lifetime = {0.8f, 1.3f},
        .size = {0.08f, 0.14f},
        .speed = {0.5f, 1.5f},
        .count = 5,
        .end_size = 0.4f,
        .acceleration = {0.0f, -0.8f, 0.0f},
        .drag = 2.0f,
        .spin = 3.0f,
        .shape = EmitShape::Hemisphere,
        .cell = 8},
       p);
  puff(vfx, p, ramps::frost_mist, 2, 0.7f, 0.35f, 0.1f);
  // Variant 8 ends here with a ring in the air, so `splash` and `airborne` have no effect on it.
  if (frostbite) {
    add_debris(vfx, p, 4, 3.5f, 0.05f, 1);
    shock_ring(vfx, p, frost_blue, 0.2f, 0.2f, 6.0f);
    return;
  }
  add_debris(vfx, p, 2, 3.5f, 0.05f, 1);
  // Only variant 7 goes on to mark the ground. An airborne hit stops too, because the ring and
  // decal would appear on the ground far below the target.
  if (variant != 7 || airborne) return;
  // The lower limit keeps the marks visible when there is no splash: with 0 the ring starts at 0.3
  // and grows to 2.1, and the decal is 1.6 to 2.0 in size.
  const float s = std::max(splash, 1.0f);
  ground_ring(vfx, p, frost_blue, 1.0f, 0.3f * s, 0.45f);
  ground_decal(vfx, p, {0.85f, 0.95f, 1.0f}, 0.75f, 11, 2.0f * s, 3.5f, true);
  // The mist rolls outward at a fixed height of 0.41, whatever the height of the hit.
  emit(vfx,
       {.ramp = ramps::frost_mist,
        .lifetime = {0.6f, 1.0f},
        .size = {0.4f, 0.6f},
        .speed = {2.0f, 3.5f},
        .count = 10,
        .end_size = 2.0f,
        .drag = 3.0f,
        .spin = 0.5f,
        .shape = EmitShape::Ring,
        .cell = 4,
        .blended = true},
       {p.x, 0.41f, p.z});
}

void arcane_impact(Vfx& vfx, std::uint8_t variant, vec3 p) {
  flash_glow(vfx, p, arcane_violet, 0.8f, 0.1f);
  shock_ring(vfx, p, arcane_violet, 0.2f, 0.25f, 7.5f);
  motes(vfx, p, ramps::arcane, 12, 0.55f, 0.13f, {2.0f, 5.0f});
  if (variant == 10) sparks(vfx, p, ramps::arcane, 8, 0.06f, {4.0f, 8.0f}, EmitShape::Sphere);
  vfx.push_light(p, Color::srgb(0.7f, 0.4f, 1.0f), 25000.0f, 3.5f, 0.15f);
}

// The ring goes from 1.8 down to 0.15 in 0.22 s while the flash and motes spread outward from the
// same point.
void void_lance_impact(Vfx& vfx, vec3 p, bool airborne) {
  // Shrinks to a twelfth: the lance's hit collapses inward.
  shock_ring(vfx, p, {3.0f, 1.25f, 5.0f}, 1.8f, 0.22f, 0.08333334f);
  flash_glow(vfx, p, {4.0f, 2.75f, 5.0f}, 1.0f, 0.14f);
  puff(vfx, p, ramps::void_smoke, 4, 0.8f, 0.5f, 0.3f);
  motes(vfx, p, ramps::arcane, 16, 0.6f, 0.15f, {3.0f, 6.0f});
  if (!airborne) {
    // Height 0.22 lies just above rings and decals, so the mark does not share their plane. Its
    // ramp keeps the colour and drops only alpha after the first quarter.
    lying_flat(vfx, {p.x, 0.22f, p.z},
               make_ramp({3.12, 1.56, 5.2, 1}, {2.4, 1.2, 4, 0.9}, 0.25f, {2.4, 1.2, 4, 0}), 9, 0.9f, 1.0f,
               1.5f, 1.5f);
  }
  vfx.push_light(p, Color::srgb(0.6f, 0.3f, 1.0f), 45000.0f, 4.0f, 0.25f);
}

void skyhunter_impact(Vfx& vfx, std::uint8_t variant, vec3 p, float splash, bool airborne) {
  const bool flak = variant == 13;
  // Scales the flash, the spawn radii and the ground marks, but not particle counts or sizes. A
  // splash of 0 still counts as 0.8, giving a scorch of up to 0.96.
  const float s = std::max(splash, 0.8f);
  vfx.push_light(p, Color::srgb(1.0f, 0.5f, 0.3f), 40000.0f, 3.0f * s, 0.22f);
  flash_glow(vfx, p, {3.5f, 2.275f, 1.4f}, 0.5f * s, 0.09f);
  if (variant == 14) shock_ring(vfx, p, flak_orange, 0.3f, 0.25f, 7.333333f);
  emit(vfx,
       {.ramp = ramps::fire,
        .lifetime = {0.25f, 0.45f},
        .size = {0.35f, 0.6f},
        .speed = {0.8f, 2.0f},
        .count = flak ? 7u : 5u,
        .end_size = 1.4f,
        .radius = 0.2f * s,
        .drag = 3.0f,
        .spin = 1.5f,
        .cell = 6},
       p);
  // Variant 13 swaps grey smoke for black and emits more of it. Smoke lives two to three times as
  // long as the fire, so it remains after the flames are gone.
  emit(vfx,
       {.ramp = flak ? ramps::black_smoke : ramps::grey_smoke,
        .lifetime = {0.9f, 1.4f},
        .size = {0.45f, 0.7f},
        .speed = {0.3f, 1.0f},
        .count = flak ? 6u : 4u,
        .end_size = 2.2f,
        .radius = 0.25f * s,
        .acceleration = {0.0f, 0.3f, 0.0f},
        .drag = 2.0f,
        .spin = 0.7f,
        .cell = 5,
        .blended = true},
       p);
  sparks(vfx, p, ramps::orange_sparks, flak ? 16 : 10, 0.07f, {5.0f, 10.0f}, EmitShape::Sphere);
  // Both helpers replace the height with that of the ground, so a burst in the air would otherwise
  // leave a scorch beneath it.
  if (!airborne) {
    ground_ring(vfx, p, {2.0f, 1.2f, 0.8f}, 0.8f, 0.3f * s, 0.3f);
    ground_decal(vfx, p, soot, 0.7f, 10, 1.2f * s, 4.0f, true);
  }
  // Added rather than assigned, so several hits close together shake harder than one.
  vfx.shake += 0.06f;
}

void plague_impact(Vfx& vfx, std::uint8_t variant, vec3 p) {
  const vec3 c = plague_color(variant);
  flash_glow(vfx, p, c, 0.6f, 0.1f);
  // Pale splinters with the same ramp for each variant; the drops emitted after them carry the
  // variant's colour.
  emit(vfx,
       {.ramp = make_ramp({3.6, 4, 3.6, 1}, {1.4, 1.8, 1.4, 0.8}, 0.4f, {0.5, 0.7, 0.5, 0}),
        .lifetime = {0.2f, 0.4f},
        .size = {0.06f, 0.1f},
        .speed = {2.5f, 5.0f},
        .count = 8,
        .end_size = 0.5f,
        .acceleration = {0.0f, -9.0f, 0.0f},
        .stretch = 0.03f,
        .bounce = 0.3f,
        .shape = EmitShape::Hemisphere,
        .cell = 7,
        .kind = ParticleKind::Stretched},
       p);
  emit(vfx,
       {.ramp = venom(c),
        .lifetime = {0.3f, 0.6f},
        .size = {0.06f, 0.1f},
        .speed = {2.0f, 4.5f},
        .count = 12,
        .end_size = 1.0f,
        .acceleration = {0.0f, -9.0f, 0.0f},
        .stretch = 0.04f,
        .bounce = 0.2f,
        .shape = EmitShape::Hemisphere,
        .cell = 2,
        .kind = ParticleKind::Stretched},
       p);
  // The fume starts at a fixed height of 0.51 above the hit's x and z, not at the hit itself.
  puff(vfx, {p.x, 0.51f, p.z}, ramps::green_fume, 5, 1.4f, 0.5f, 0.25f);
}

// A point of the disc of radius `reach` around `p`, drawn as angle then radius.
vec3 pool_point(Vfx& vfx, vec3 p, float reach, float height) {
  const float a = glm::two_pi<float>() * next_random(vfx.rng);
  // The square root spreads points evenly over the area; without it they would crowd the centre. A
  // draw of 0.25 gives half the reach, and a quarter of the disc's area does lie within that.
  const float rho = reach * std::sqrt(next_random(vfx.rng));
  return {p.x + rho * std::cos(a), height, p.z + rho * std::sin(a)};
}

}  // namespace

// `timer` belongs to the projectile and must survive between frames. Sprites last one frame and
// are added on each call, while puffs wait for the timer.
void projectile_flight(Vfx& vfx, std::uint8_t variant, vec3 position, vec3 velocity, float dt, float& timer) {
  timer += dt;
  // Guards the table lookup; the timer has advanced by then even for an unknown variant.
  if (variant >= flight_looks.size()) return;
  const FlightLook& look = flight_looks[variant];
  for (std::size_t i = 0; i < look.sprite_count; ++i) {
    add_sprite(vfx, position, look.sprites[i].color, look.sprites[i].size, look.sprites[i].cell);
  }
  // The interval test must stay: with an interval of 0 the timer would never be below it, and the
  // puff function would be called each frame.
  if (look.interval <= 0.0f || timer < look.interval) return;
  // The excess is dropped, so a call gives at most one group. At 60 frames a second an interval of
  // 0.02 is reached on every second frame, about 30 groups a second rather than 50.
  timer = 0.0f;
  look.puffs(vfx, variant, position, velocity);
}

// `direction` should have unit length, since launch functions use it for offsets as well as for
// aiming cones.
void projectile_launch(Vfx& vfx, std::uint8_t variant, vec3 position, vec3 direction) {
  switch (family_of(variant)) {
    case Family::Arbalest: arbalest_launch(vfx, variant, position, direction); break;
    case Family::Catapult: catapult_launch(vfx, variant, position, direction); break;
    case Family::Frost: frost_launch(vfx, variant, position, direction); break;
    case Family::Arcane: arcane_launch(vfx, variant, position, direction); break;
    case Family::Skyhunter: skyhunter_launch(vfx, variant, position, direction); break;
    case Family::Plague: plague_launch(vfx, variant, position, direction); break;
    case Family::Other: break;
  }
}

// `splash` and `airborne` reach only the families that use them; arbalest, plague and ordinary
// arcane hits look the same in the air and on the ground.
void projectile_impact(Vfx& vfx, std::uint8_t variant, vec3 position, float splash, bool airborne) {
  switch (family_of(variant)) {
    case Family::Arbalest: arbalest_impact(vfx, variant, position); break;
    // The lower limit is applied here because stone_impact_burst uses its scale as given.
    // `airborne` is not passed on, so a stone hit marks the ground in any case.
    case Family::Catapult: stone_impact_burst(vfx, variant, position, std::max(splash, 1.0f)); break;
    case Family::Frost: frost_impact(vfx, variant, position, splash, airborne); break;
    case Family::Arcane:
      // Variant 11 has its own impact, which replaces the arcane one entirely.
      if (variant == 11) {
        void_lance_impact(vfx, position, airborne);
      } else {
        arcane_impact(vfx, variant, position);
      }
      break;
    case Family::Skyhunter: skyhunter_impact(vfx, variant, position, splash, airborne); break;
    case Family::Plague: plague_impact(vfx, variant, position); break;
    case Family::Other: break;
  }
}

// `s` scales reach and the size of flash and marks and is not limited here, so pass a positive
// value. Any variant other than 4 or 5 gets the base look.
void stone_impact_burst(Vfx& vfx, std::uint8_t variant, vec3 p, float s) {
  const bool firestorm = variant == 4;
  const bool crusher = variant == 5;
  // Raised by half a unit so that the light falls on the ground from above instead of sitting in
  // it.
  vfx.push_light(p + vec3(0.0f, 0.5f, 0.0f), Color::srgb(1.0f, 0.55f, 0.25f), crusher ? 30000.0f : 60000.0f,
                 3.0f * s, 0.3f);
  flash_glow(vfx, p, {3.0f, 1.95f, 1.05f}, 0.5f * s, 0.1f);
  ground_ring(vfx, p, {2.0f, 1.5f, 0.9f}, 0.9f, 0.3f * s, 0.35f);
  // Variant 4 emits 16 flames, variant 5 only 2 and the rest 7.
  emit(vfx,
       {.ramp = ramps::fire,
        .lifetime = {0.35f, 0.6f},
        .size = {0.5f, 0.9f},
        .speed = {1.0f, 3.0f},
        .count = firestorm ? 16u : (crusher ? 2u : 7u),
        .end_size = 1.5f,
        .radius = 0.25f * s,
        .acceleration = {0.0f, 1.8f, 0.0f},
        .drag = 2.5f,
        .spin = 1.5f,
        .shape = EmitShape::Hemisphere,
        .cell = 6},
       p);
  puff(vfx, p, firestorm ? ramps::black_smoke : ramps::grey_smoke, crusher ? 4 : 7, 1.9f, 0.9f, 0.9f);
  // Only the speed grows with `s`, so a larger blast throws its dust farther with the same number
  // of particles: a scale of 2 gives speeds of 3.6 to 5.6.
  dust_ring(vfx, {p.x, 0.41f, p.z}, crusher ? 16u : 12u, {0.6f, 1.0f}, {0.5f, 0.8f}, {1.8f * s, 2.8f * s},
            2.2f, 3.5f, 0.6f);
  emit(vfx,
       {.ramp = ramps::ember,
        .lifetime = {0.6f, 1.2f},
        .size = {0.05f, 0.09f},
        .speed = {3.0f, 8.0f},
        .count = crusher ? 6u : 14u,
        .end_size = 1.0f,
        .acceleration = {0.0f, -9.0f, 0.0f},
        .drag = 1.0f,
        .stretch = 0.03f,
        .bounce = 0.25f,
        .shape = EmitShape::Hemisphere,
        .cell = 2,
        .kind = ParticleKind::Stretched},
       p);
  // Variant 5 trades fire for rubble: fewer flames and embers, but more, larger and faster pieces.
  if (crusher) {
    add_debris(vfx, p, 10, 6.0f, 0.11f, 0);
  } else {
    add_debris(vfx, p, 6, 5.0f, 0.08f, 0);
  }
  ground_decal(vfx, p, soot, 0.8f, crusher ? 14 : 10, 1.4f * s, 5.0f, true);
  if (firestorm) {
    // A ring of lingering flames for variant 4. They live 0.9 to 1.6 s, while the first burst is
    // gone after 0.6 s.
    emit(vfx,
         {.ramp = ramps::fire,
          .lifetime = {0.9f, 1.6f},
          .size = {0.3f, 0.5f},
          .count = 9,
          .end_size = 0.2f,
          .radius = 0.6f * s,
          .acceleration = {0.0f, 0.8f, 0.0f},
          .shape = EmitShape::Ring,
          .cell = 6},
         {p.x, 0.36f, p.z});
    vfx.shake += 0.16f;
  } else {
    vfx.shake += crusher ? 0.28f : 0.12f;
  }
}

void pool_splash(Vfx& vfx, std::uint8_t variant, vec3 position, float radius, float duration) {
  // A dark blended stain under a glow that is not blended. Both last `duration` and fade over its
  // final 35 percent, so a 4 s pool starts to fade at 2.6 s.
  ground_decal(vfx, position, {0.08f, 0.16f, 0.04f}, 0.8f, 10, 2.1f * radius, duration, true);
  // These are 0.12 of acid_yellow and plague_green, written out as numbers.
  const vec3 glow = variant == 17 ? vec3(0.306f, 0.36f, 0.072f) : vec3(0.162f, 0.36f, 0.09f);
  ground_decal(vfx, position, glow, 0.8f, 0, 2.0f * radius, duration, false);
}

void pool_bubbles(Vfx& vfx, vec3 position, float radius, float dt) {
  // The rate grows with the radius, not the area: a radius of 1.5 gives about 15 bubbles a second,
  // a chance of 0.25 per frame at 60 frames a second.
  if (chance(vfx, 10.0f * dt * radius)) {
    emit(vfx,
         {.ramp = venom(plague_green),
          .lifetime = {0.4f, 0.8f},
          .size = {0.06f, 0.12f},
          .speed = {0.2f, 0.5f},
          .count = 1,
          .end_size = 1.5f,
          .shape = EmitShape::Hemisphere,
          .cell = 13},
         pool_point(vfx, position, 0.8f * radius, 0.26f));
  }
  if (chance(vfx, 3.0f * dt * radius)) {
    // Points stay within 0.7 of the radius because a puff swells to 2.4 times its size and would
    // otherwise spill farther over the edge.
    puff(vfx, pool_point(vfx, position, 0.7f * radius, 0.36f), ramps::green_fume, 1, 1.2f, 0.35f, 0.15f);
  }
}

}  // namespace kestrune::visuals::vfx
