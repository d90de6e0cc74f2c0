/*
 * Turns tower events and per-frame states into particles, sprites, beams, decals and lights added
 * to the caller's Vfx. The build and upgrade effects are one-shot bursts, while the charge glow,
 * beam and link are queued anew on each call and take their animation from the arguments. No state
 * is kept here between calls, so time, ramp and phase have to come from the caller. Beam and link
 * share one colour table, which keeps a variant's core and glow consistent.
 */
#include "visuals/vfx/presets/tower.hpp"

#include "visuals/vfx/presets/patterns.hpp"

#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>

namespace kestrune::visuals::vfx {

using engine::render::Color;
using glm::vec3;
using glm::vec4;

namespace {

constexpr vec3 upgrade_gold{4.0f, 2.88f, 1.28f};

}  // namespace

// The default also serves variant 18, so an unlisted variant gets a usable colour pair rather than
// an error.
BeamColors beam_colors(std::uint8_t variant) {
  switch (variant) {
    case 19: return {{7.0f, 6.65f, 5.95f, 1.0f}, {2.375f, 2.0f, 2.5f, 0.8f}};
    case 20: return {{9.0f, 8.1f, 6.75f, 1.0f}, {3.5f, 1.575f, 0.35f, 0.9f}};
    case 21:
    case 22:
    case 23: return {{0.72f, 1.2f, 1.6f, 0.5f}, {0.24f, 0.48f, 0.8f, 0.2f}};
    default: return {{8.0f, 7.6f, 6.4f, 1.0f}, {3.0f, 2.16f, 0.75f, 0.9f}};
  }
}

void tower_build_dust(Vfx& vfx, vec3 p) {
  ground_ring(vfx, p, {1.5f, 1.38f, 1.125f}, 0.55f, 0.33f, 0.5f);
  dust_ring(vfx, {p.x, 0.36f, p.z}, 16, {0.9f, 1.5f}, {0.3f, 0.5f}, {1.8f, 3.2f}, 2.4f, 3.2f, 0.6f);
  add_debris(vfx, {p.x, p.y + 0.25f, p.z}, 6, 3.0f, 0.05f, 0);
  // Added rather than assigned, so towers built close together in time add up their shake.
  vfx.shake += 0.1f;
}

// The burst is spread over the model: ring and decal at the base, motes around half of `h`, flash
// and light at the top. A wrong `h` therefore misplaces the upper parts but not the fountain.
void tower_upgrade_burst(Vfx& vfx, vec3 p, float h) {
  ground_ring(vfx, p, upgrade_gold, 1.0f, 0.39f, 0.6f);
  ground_decal(vfx, p, {3.0f, 2.34f, 1.05f}, 0.9f, 9, 2.4f, 1.3f, false);
  // A fountain that rises and does not bounce.
  emit(vfx,
       {.ramp = ramps::gold_sparks,
        .lifetime = {0.6f, 1.1f},
        .size = {0.05f, 0.08f},
        .speed = {2.0f, 4.0f},
        .count = 28,
        .end_size = 1.0f,
        .radius = 0.55f,
        .acceleration = {0.0f, 2.0f, 0.0f},
        .drag = 1.2f,
        .stretch = 0.05f,
        .shape = EmitShape::Cone,
        .cone_angle = 0.35f,
        .cell = 2,
        .kind = ParticleKind::Stretched},
       {p.x, 0.41f, p.z});
  motes(vfx, {p.x, p.y + 0.5f * h, p.z}, ramps::gold_sparks, 14, 1.0f, 0.09f, {0.6f, 1.4f});
  const vec3 top{p.x, p.y + h, p.z};
  flash_glow(vfx, top, upgrade_gold, 1.5f, 0.3f);
  vfx.push_light(top, Color::srgb(1.0f, 0.8f, 0.4f), 40000.0f, 5.0f, 0.4f);
}

void weapon_charge_glow(Vfx& vfx, std::uint8_t variant, vec3 position, float size, float charge) {
  // Left unset here: each branch below either assigns it or returns before it is read.
  vec3 c;
  if (variant >= 6 && variant <= 8) {
    c = {1.925f, 3.15f, 3.5f};  // frost
  } else if (variant == 9 || variant == 10) {
    c = {2.88f, 1.6f, 4.0f};  // arcane
  } else if (variant == 11) {
    c = {2.2f, 0.8f, 4.0f};
  } else if (variant >= 18 && variant <= 20) {
    c = {4.0f, 3.2f, 1.6f};
  } else if (variant >= 21 && variant <= 23) {
    c = {1.2f, 2.25f, 3.0f};
  } else {
    return;
  }
  // Charge scales the colour and not the alpha: the factor is 0.08 at charge 0 and 0.22 at charge
  // 1. It is not clamped here.
  add_sprite(vfx, position, vec4((0.08f + 0.14f * charge) * c, 0.8f), 1.1f * size);
}

void tower_beam(Vfx& vfx, std::uint8_t variant, vec3 from, vec3 to, float ramp, float t, float dt) {
  const BeamColors colors = beam_colors(variant);
  const vec4 k = colors.core;
  const vec4 g = colors.glow;
  // fmin/fmax: a ramp that is not a number counts as 1.
  const float m = std::fmin(std::fmax(ramp, 1.0f), 4.0f);
  const float flicker = 0.9f + 0.1f * std::sin(23.0f * t);
  // Before flicker, the core is 0.075 wide at ramp 1 and 0.15 at ramp 4. Flicker then scales it by
  // 0.8 to 1.0, and the glow follows because its width is a multiple of `w`.
  const float w = (0.05f + 0.025f * m) * flicker * (variant == 20 ? 1.3f : 1.0f);
  const float a = 0.25f + 0.1f * m;
  vfx.beams.push_back({vec4(a * vec3(g), 0.8f * g.a), from, to, 3.2f * w});
  vfx.beams.push_back({vec4(0.45f * vec3(k), k.a), from, to, w});
  add_sprite(vfx, from, k, 0.35f + 0.12f * m, 1);
  add_sprite(vfx, to, g, 0.5f + 0.2f * m, 0);
  add_sprite(vfx, to, vec4(0.6f * vec3(k), k.a), 0.3f + 0.12f * m, 1);
  // The odds scale with dt so that the spark rate does not hang on the frame rate. At ramp 1 and
  // dt 1/60 this is 12/60 = 0.2 per frame, and at ramp 4 it is 0.5.
  if (chance(vfx, (6.0f + 6.0f * m) * dt)) {
    emit(vfx,
         {.ramp = ramps::ember,
          .lifetime = {0.3f, 0.6f},
          .size = {0.04f, 0.07f},
          .speed = {1.5f, 3.5f},
          .count = 2,
          .end_size = 1.0f,
          .acceleration = {0.0f, -6.0f, 0.0f},
          .stretch = 0.04f,
          .shape = EmitShape::Hemisphere,
          .cell = 2,
          .kind = ParticleKind::Stretched},
         to);
  }
  if (chance(vfx, 3.0f * dt)) puff(vfx, to, ramps::grey_smoke, 1, 0.6f, 0.2f, 0.6f);
}

void tower_link_beam(Vfx& vfx, std::uint8_t variant, vec3 from, vec3 to, float t, float phase) {
  const BeamColors colors = beam_colors(variant);
  // Clamping the negative half of the sine makes the link rest at its base level for half of each
  // 1.25 s cycle. `phase` counts in cycles, so 0.5 shifts a link by half a pulse.
  const float s = std::max(std::sin(glm::two_pi<float>() * (0.8f * t + phase)), 0.0f);
  const float pulse = 0.35f + 0.65f * s * s;
  vfx.beams.push_back({pulse * colors.core, from, to, 0.025f});
  vfx.beams.push_back({pulse * colors.glow, from, to, 0.1f});
  add_sprite(vfx, to, pulse * colors.glow, 0.45f, 0);
}

}  // namespace kestrune::visuals::vfx
