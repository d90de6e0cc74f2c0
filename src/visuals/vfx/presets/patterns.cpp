/*
 * Builds the particle bursts that the presets share. The burst helpers fill an EmitterSpec from a
 * few arguments and pass it to emit, which fixes the direction to +Y; sparks goes to emit_burst
 * itself because it takes an axis. Sprites and debris bypass the emitter and are appended straight
 * to the lists in Vfx. Random draws made here come from the generator in Vfx, so adding, dropping
 * or reordering one changes the values later effects receive.
 */
#include "visuals/vfx/presets/patterns.hpp"

#include "visuals/vfx/mod/rng.hpp"

#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>

namespace kestrune::visuals::vfx {

using glm::vec3;
using glm::vec4;

namespace {

// Floor height sent with each debris request, just under the rings at 0.21 and the decals at
// 0.215.
constexpr float debris_floor = 0.2f;

}  // namespace

// Starts at 1.3 times the colour, reaches the colour itself at 0.25, then keeps it while only
// alpha falls to 0.
ColorRamp venom(vec3 c) { return make_ramp(vec4(1.3f * c, 1.0f), vec4(c, 0.9f), 0.25f, vec4(c, 0.0f)); }

void emit(Vfx& vfx, const EmitterSpec& spec, vec3 position) { vfx.emit_burst(spec, position, up_axis); }

void flash_glow(Vfx& vfx, vec3 position, vec3 c, float size, float lifetime) {
  emit(vfx,
       {.ramp = make_ramp(vec4(c, 1.0f), vec4(0.7f * c, 1.0f), 0.3f, vec4(c, 0.0f)),
        .lifetime = {lifetime, lifetime},
        .size = {size, size},
        .count = 1,
        .end_size = 1.4f,
        .cell = 1},
       position);
  // The glow outlives and outgrows the flash: size 0.9 for 0.07 s gives a glow of 1.35 for 0.112
  // s.
  const float glow_lifetime = 1.6f * lifetime;
  const float glow_size = 1.5f * size;
  // Alpha climbs from 0.25 to 0.7 before it fades, so the glow comes up while the flash is already
  // dying.
  emit(vfx,
       {.ramp = make_ramp(vec4(0.325f * c, 0.25f), vec4(0.25f * c, 0.7f), 0.25f, vec4(0.25f * c, 0.0f)),
        .lifetime = {glow_lifetime, glow_lifetime},
        .size = {glow_size, glow_size},
        .count = 1,
        .end_size = 1.2f,
        .cell = 0},
       position);
}

// `end_size` multiplies `size`, so a value below 1 makes the ring collapse instead of grow.
void shock_ring(Vfx& vfx, vec3 position, vec3 c, float size, float lifetime, float end_size) {
  emit(vfx,
       {.ramp = make_ramp(vec4(c, 1.0f), vec4(0.7f * c, 0.7f), 0.35f, vec4(c, 0.0f)),
        .lifetime = {lifetime, lifetime},
        .size = {size, size},
        .count = 1,
        .end_size = end_size,
        .cell = 3},
       position);
}

// Only x and z of `position` count. A hit high in the air would still draw its ring on the ground,
// so callers must skip this when that is unwanted.
void ground_ring(Vfx& vfx, vec3 position, vec3 c, float alpha, float size, float lifetime) {
  emit(vfx,
       {.ramp = make_ramp(vec4(c, alpha), vec4(0.6f * c, 0.6f * alpha), 0.3f, vec4(c, 0.0f)),
        .lifetime = {lifetime, lifetime},
        .size = {size, size},
        .count = 1,
        .end_size = 7.0f,
        .cell = 3,
        .kind = ParticleKind::Ground},
       at_height(position, ground_height));
}

void ground_decal(Vfx& vfx, vec3 position, vec3 c, float alpha, std::uint8_t cell, float size, float lifetime,
                  bool blended) {
  // The first two ramp colours are equal, so the mark holds steady until 0.65 of its life: with 5
  // s it starts to fade at 3.25 s.
  emit(vfx,
       {.ramp = make_ramp(vec4(c, alpha), vec4(c, alpha), 0.65f, vec4(c, 0.0f)),
        .lifetime = {lifetime, lifetime},
        .size = {0.8f * size, size},
        .count = 1,
        .end_size = 1.08f,
        .cell = cell,
        .kind = ParticleKind::Ground,
        .blended = blended},
       at_height(position, decal_height));
}

// `lifetime` and `size` are upper bounds, the lower ones being 0.7 of them. `rise` is an
// acceleration, so 0 gives smoke that only spreads.
void puff(Vfx& vfx, vec3 position, const ColorRamp& ramp, std::uint32_t count, float lifetime, float size,
          float rise) {
  emit(vfx,
       {.ramp = ramp,
        .lifetime = {0.7f * lifetime, lifetime},
        .size = {0.7f * size, size},
        .speed = {0.3f, 0.9f},
        .count = count,
        .end_size = 2.4f,
        .radius = 0.3f * size,
        .acceleration = {0.0f, rise, 0.0f},
        .drag = 2.0f,
        .spin = 0.8f,
        .shape = EmitShape::Hemisphere,
        .cell = 4,
        .blended = true},
       position);
}

void motes(Vfx& vfx, vec3 position, const ColorRamp& ramp, std::uint32_t count, float lifetime, float size,
           glm::vec2 speed) {
  emit(vfx,
       {.ramp = ramp,
        .lifetime = {0.6f * lifetime, lifetime},
        .size = {0.6f * size, size},
        .speed = speed,
        .count = count,
        .end_size = 0.2f,
        .drag = 3.0f,
        .cell = 13},
       position);
}

// Keeps the height it is given, unlike ground_ring, so the caller passes a position already at
// dust level.
void dust_ring(Vfx& vfx, vec3 position, std::uint32_t count, glm::vec2 lifetime, glm::vec2 size,
               glm::vec2 speed, float end_size, float drag, float spin) {
  emit(vfx,
       {.ramp = ramps::dust,
        .lifetime = lifetime,
        .size = size,
        .speed = speed,
        .count = count,
        .end_size = end_size,
        .drag = drag,
        .spin = spin,
        .shape = EmitShape::Ring,
        .cell = 12,
        .blended = true},
       position);
}

// Also keeps the given height; pick one apart from 0.21 and 0.215 so it does not share a plane
// with rings or decals.
void lying_flat(Vfx& vfx, vec3 position, const ColorRamp& ramp, std::uint8_t cell, float lifetime, float size,
                float end_size, float spin) {
  emit(vfx,
       {.ramp = ramp,
        .lifetime = {lifetime, lifetime},
        .size = {size, size},
        .count = 1,
        .end_size = end_size,
        .spin = spin,
        .cell = cell,
        .kind = ParticleKind::Ground},
       position);
}

void sparks(Vfx& vfx, vec3 position, const ColorRamp& ramp, std::uint32_t count, float size, glm::vec2 speed,
            EmitShape shape, float cone_angle, vec3 axis) {
  // Here `size` is the lower bound and 1.4 times it the upper, the reverse of puff and motes.
  vfx.emit_burst({.ramp = ramp,
                  .lifetime = {0.15f, 0.35f},
                  .size = {size, 1.4f * size},
                  .speed = speed,
                  .count = count,
                  .end_size = 0.6f,
                  .acceleration = {0.0f, -9.0f, 0.0f},
                  .drag = 2.5f,
                  .stretch = 0.045f,
                  .bounce = 0.35f,
                  .shape = shape,
                  .cone_angle = cone_angle,
                  .cell = 2,
                  .kind = ParticleKind::Stretched},
                 position, axis);
}

// Uses one draw whatever the probability. It yields at most one emission a call, so a probability
// above 1 gains nothing; a rate of 10 at 60 frames a second gives about 0.167.
bool chance(Vfx& vfx, float probability) { return next_random(vfx.rng) < probability; }

void add_sprite(Vfx& vfx, vec3 position, vec4 color, float size, std::uint8_t cell) {
  const float rotation = glm::two_pi<float>() * next_random(vfx.rng);
  vfx.additive_sprites.push_back(make_sprite(position, cell, size, color, rotation, ParticleKind::Billboard));
}

void add_debris(Vfx& vfx, vec3 position, std::uint32_t count, float speed, float size, std::uint8_t look) {
  // Density is 1 or 0.5, so the product stays far inside u32; a broken density still asks for one.
  const float scaled = std::round(static_cast<float>(count) * vfx.density);
  // The test sends zero, negative and NaN products to 1. The cap is the largest float below 2^32,
  // which keeps the cast defined. At density 0.5, a count of 3 gives 1.5 and rounds to 2.
  const std::uint32_t n = scaled >= 1.0f ? static_cast<std::uint32_t>(std::min(scaled, 4294967040.0f)) : 1u;
  vfx.debris.push_back({position, n, speed, size, debris_floor, look});
}

}  // namespace kestrune::visuals::vfx
