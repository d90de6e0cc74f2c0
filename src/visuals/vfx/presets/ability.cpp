/*
 * Composes the looks of the abilities, the barricade and the finale from layered bursts, sprites,
 * rings, trails, lights, debris and shake. Each function only adds to the Vfx it is given, and
 * later systems age, draw or drain what was added. Burst functions are one-shot, while those that
 * take dt are meant to be called again as time passes: they renew their one-frame sprites on each
 * call and use dt to limit how often particles join them. The only state kept between calls
 * outside Vfx is the timer that the caller of meteor_trail owns.
 */
#include "visuals/vfx/presets/ability.hpp"

#include "visuals/vfx/mod/rng.hpp"
#include "visuals/vfx/presets/patterns.hpp"

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include <array>
#include <cmath>

namespace kestrune::visuals::vfx {

using engine::render::Color;
using glm::vec3;
using glm::vec4;

namespace {

// Opaque for the first 70% of a life, then fading: at 0.85 the alpha is (1 - 0.85) / 0.3 = 0.5.
// Channels above 1 give an over-bright glow.
constexpr ColorRamp gold_coins =
    make_ramp({5, 4.25, 1.75, 1}, {3.5, 2.625, 0.875, 1}, 0.7f, {1.8, 1.2, 0.3, 0});
constexpr vec3 gold_flash{4.0f, 3.4f, 1.4f};

constexpr std::array<vec3, 4> firework_colors{{
    {6.0f, 4.5f, 1.8f},
    {6.0f, 1.8f, 1.32f},
    {2.7f, 4.2f, 6.0f},
    {3.0f, 5.0f, 2.5f},
}};

void coins(Vfx& vfx, vec3 p, std::uint32_t count, glm::vec2 speed) {
  // Designated initialisers must follow the order in which EmitterSpec declares its fields, here
  // and in the other specs; a field left out keeps its default.
  emit(vfx,
       {.ramp = gold_coins,
        .lifetime = {0.8f, 1.3f},
        .size = {0.09f, 0.14f},
        .speed = speed,
        .count = count,
        .end_size = 0.7f,
        .acceleration = {0.0f, -9.0f, 0.0f},
        .drag = 0.5f,
        .bounce = 0.4f,
        .shape = EmitShape::Hemisphere,
        .cell = 13},
       p);
}

// Shares the coins' ramp but lives 0.45 s at most, so the glints are gone before the
// shortest-lived coin starts to fade at 0.7 x 0.8 = 0.56 s.
void glints(Vfx& vfx, vec3 p, std::uint32_t count, glm::vec2 speed) {
  emit(vfx,
       {.ramp = gold_coins,
        .lifetime = {0.25f, 0.45f},
        .size = {0.05f, 0.08f},
        .speed = speed,
        .count = count,
        .end_size = 1.0f,
        .drag = 2.0f,
        .shape = EmitShape::Hemisphere,
        .cell = 2},
       p);
}

// Still points scattered in the rift.
void hanging(Vfx& vfx, vec3 p, const ColorRamp& ramp, std::uint8_t cell, std::uint32_t count, float lifetime,
             glm::vec2 size, float radius) {
  // Both ends of the lifetime range are equal, so the whole cloud fades and expires together.
  emit(vfx,
       {.ramp = ramp,
        .lifetime = {lifetime, lifetime},
        .size = size,
        .count = count,
        .end_size = 1.0f,
        .radius = radius,
        .cell = cell},
       p);
}

// Lays a whole trail at once and ends it in the same call. The points share one age, so the bolt
// fades evenly along its length and expires as a whole instead of shrinking from its tail.
// start_trail has already laid point 0, so the loop begins at 1.
void bolt_trail(Vfx& vfx, const std::array<vec3, 11>& points, const TrailStyle& style) {
  const std::uint32_t id = vfx.start_trail(style, points[0]);
  for (std::size_t i = 1; i < points.size(); ++i) vfx.extend_trail(id, points[i]);
  vfx.end_trail(id);
}

}  // namespace

void holy_strike_bolt(Vfx& vfx, vec3 p) {
  std::array<vec3, 11> points;
  const vec3 top{p.x + 0.6f, p.y + 16.0f, p.z - 0.4f};
  points[0] = top;
  // Only the nine inner points are jittered; the ends stay exact so that the bolt lands on p.
  for (int i = 1; i <= 9; ++i) {
    const float s = static_cast<float>(i) / 10.0f;
    const float a = glm::two_pi<float>() * next_random(vfx.rng);
    const float u = next_random(vfx.rng);
    // The square root spreads the offsets evenly over a disc instead of crowding its centre. The
    // disc narrows on the way down, from a radius of 0.285 at s = 0.1 to 0.165 at s = 0.9.
    const float j = 0.3f * (1.0f - 0.5f * s) * std::sqrt(u);
    // The jitter is horizontal, so the points stay 1.6 apart in height, far beyond the distance at
    // which extend_trail would merge them.
    points[i] = top + (p - top) * s + vec3(j * std::cos(a), 0.0f, j * std::sin(a));
  }
  points[10] = p;
  // A wide, dim halo and then a narrow, bright core over the same points, so the core runs inside
  // the halo.
  bolt_trail(vfx, points, {{3.0f, 2.4f, 1.05f, 0.7f}, {1.5f, 0.9f, 0.3f, 0.0f}, 0.32f, 0.16f, false});
  bolt_trail(vfx, points, {{8.0f, 8.0f, 7.6f, 1.0f}, {4.0f, 3.6f, 2.4f, 0.0f}, 0.07f, 0.16f, false});
  vfx.push_light(raised(p, 1.0f), Color::srgb(1.0f, 0.9f, 0.6f), 150000.0f, 7.0f, 0.2f);
  flash_glow(vfx, p, {6.0f, 5.52f, 3.9f}, 1.0f, 0.12f);
  ground_ring(vfx, p, {2.5f, 2.125f, 1.25f}, 1.0f, 0.33f, 0.3f);
  sparks(vfx, p, make_ramp({7, 7, 6.3, 1}, {4, 3.4, 1.8, 1}, 0.4f, {2, 1.2, 0.4, 0}), 16, 0.06f, {3.0f, 7.0f},
         EmitShape::Hemisphere);
  vfx.shake += 0.05f;
}

void meteor_warning(Vfx& vfx, vec3 p, float r, float d) {
  // Grows, turns and brightens until the impact.
  lying_flat(vfx, at_height(p, 0.23f),
             make_ramp({3, 1.35, 0.36, 0}, {1.8, 0.81, 0.216, 0.6}, 0.4f, {4.8, 2.16, 0.576, 1}), 9,
             d + 0.15f, 1.2f * r, 1.75f, 1.2f);
  // The darkening shadow has to be blended, because black adds nothing in an additive mesh. It
  // sits slightly lower than the ring and outlasts d by 0.1 s, so it does not vanish before the
  // impact.
  emit(vfx,
       {.ramp = make_ramp({0, 0, 0, 0}, {0, 0, 0, 0.35}, 0.5f, {0, 0, 0, 0.6}),
        .lifetime = {d + 0.1f, d + 0.1f},
        .size = {0.6f * r, 0.6f * r},
        .count = 1,
        .end_size = 2.6f,
        .cell = 0,
        .kind = ParticleKind::Ground,
        .blended = true},
       at_height(p, 0.225f));
  // The fmax keeps the upper lifetime above the lower one for a short warning: d = 0.2 gives 0.5
  // to 0.6 s.
  emit(vfx,
       {.ramp = ramps::ember,
        .lifetime = {0.5f, std::fmax(d, 0.6f)},
        .size = {0.06f, 0.12f},
        .speed = {0.4f, 1.2f},
        .count = 14,
        .end_size = 0.3f,
        .radius = 0.8f * r,
        .acceleration = {0.0f, 2.0f, 0.0f},
        .shape = EmitShape::Ring,
        .cell = 13},
       at_height(p, 0.31f));
}

// Call it every frame of the flight with the same `timer`. The two glow sprites last one frame and
// are added on each call; the particles below wait for the timer.
void meteor_trail(Vfx& vfx, vec3 p, vec3 v, float dt, float& timer) {
  add_sprite(vfx, p, {2.5f, 1.25f, 0.375f, 0.9f}, 2.6f, 0);
  add_sprite(vfx, p, {4.0f, 3.2f, 2.0f, 1.0f}, 1.4f, 1);
  timer += dt;
  if (timer < 0.016f) return;
  // Reset to zero rather than reduced by the interval, so a long frame emits one batch and no
  // backlog: a dt of 0.1 gives one batch, not six. At 144 frames a second every third call emits.
  timer = 0.0f;
  // The flames are given 12% of v backwards, while the embers further down carry 30% of it
  // forwards.
  emit(vfx,
       {.ramp = ramps::fire,
        .lifetime = {0.25f, 0.45f},
        .size = {0.6f, 1.0f},
        .speed = {0.3f, 1.2f},
        .count = 4,
        .end_size = 0.4f,
        .radius = 0.25f,
        .spin = 2.0f,
        .velocity = -0.12f * v,
        .cell = 6},
       p);
  // Smoke trails behind the meteor; a meteor at rest has no behind, so it goes above.
  const float inverse_speed = 1.0f / glm::length(v);
  // A zero v makes the inverse infinite, which isnormal rejects, as it does NaN. Otherwise the
  // smoke starts 0.4 behind: v = (0, -20, 0) gives an inverse of 0.05 and a point 0.4 above p.
  const vec3 smoke_at = std::isnormal(inverse_speed) ? p - 0.4f * v * inverse_speed : raised(p, 0.4f);
  emit(vfx,
       {.ramp = ramps::black_smoke,
        .lifetime = {0.9f, 1.5f},
        .size = {0.5f, 0.8f},
        .speed = {0.2f, 0.6f},
        .count = 2,
        .end_size = 2.5f,
        .radius = 0.3f,
        .acceleration = {0.0f, 0.4f, 0.0f},
        .drag = 1.5f,
        .spin = 0.6f,
        .cell = 4,
        .blended = true},
       smoke_at);
  emit(vfx,
       {.ramp = ramps::ember,
        .lifetime = {0.4f, 0.8f},
        .size = {0.06f, 0.1f},
        .speed = {1.0f, 4.0f},
        .count = 2,
        .end_size = 1.0f,
        .acceleration = {0.0f, -6.0f, 0.0f},
        .stretch = 0.04f,
        .velocity = 0.3f * v,
        .cell = 2,
        .kind = ParticleKind::Stretched},
       p);
}

// Layers that end one after another: flash, fire, smoke, then the marks on the ground. Sizes and
// spreads mostly follow r, but the particle counts are fixed, so a larger impact is sparser rather
// than more costly.
void meteor_impact_burst(Vfx& vfx, vec3 p, float r) {
  vfx.push_light(at_height(p, 1.71f), Color::srgb(1.0f, 0.5f, 0.2f), 220000.0f, 5.0f * r, 0.6f);
  flash_glow(vfx, at_height(p, 0.81f), {2.2f, 1.54f, 0.88f}, 0.9f * r, 0.14f);
  ground_ring(vfx, p, {3.0f, 2.4f, 1.5f}, 1.0f, 0.36f * r, 0.35f);
  ground_ring(vfx, p, {1.5f, 0.75f, 0.3f}, 0.7f, 0.54f * r, 0.8f);
  emit(vfx,
       {.ramp = ramps::blast_fire,
        .lifetime = {0.5f, 1.0f},
        .size = {0.9f, 1.5f},
        .speed = {1.5f, 4.5f},
        .count = 26,
        .end_size = 1.6f,
        .radius = 0.4f * r,
        .acceleration = {0.0f, 2.5f, 0.0f},
        .drag = 2.2f,
        .spin = 1.5f,
        .shape = EmitShape::Hemisphere,
        .cell = 6},
       at_height(p, 0.61f));
  // Dark smoke needs the blended pool, since additive drawing can only brighten. It lives at least
  // 2 s against the fire's 1 s at most, so it still hangs there when the fire is gone.
  emit(vfx,
       {.ramp = ramps::black_smoke,
        .lifetime = {2.0f, 3.2f},
        .size = {1.0f, 1.6f},
        .speed = {0.8f, 2.2f},
        .count = 16,
        .end_size = 2.6f,
        .radius = r,
        .acceleration = {0.0f, 1.3f, 0.0f},
        .drag = 1.2f,
        .spin = 0.5f,
        .shape = EmitShape::Hemisphere,
        .cell = 4,
        .blended = true},
       at_height(p, 0.81f));
  dust_ring(vfx, at_height(p, 0.46f), 26, {0.9f, 1.5f}, {0.8f, 1.2f}, {2.5f * r, 3.8f * r}, 2.4f, 3.0f, 0.5f);
  add_debris(vfx, at_height(p, 0.51f), 16, 8.0f, 0.14f, 0);
  emit(vfx,
       {.ramp = ramps::ember,
        .lifetime = {0.8f, 1.8f},
        .size = {0.06f, 0.11f},
        .speed = {4.0f, 11.0f},
        .count = 44,
        .end_size = 1.0f,
        .acceleration = {0.0f, -9.0f, 0.0f},
        .drag = 0.8f,
        .stretch = 0.035f,
        .bounce = 0.3f,
        .shape = EmitShape::Hemisphere,
        .cell = 2,
        .kind = ParticleKind::Stretched},
       at_height(p, 0.51f));
  // Two dark decals of 1.6 r and 2.4 r, which overlap in the middle.
  ground_decal(vfx, p, {0.04f, 0.03f, 0.03f}, 0.85f, 14, 1.6f * r, 8.0f, true);
  ground_decal(vfx, p, {0.03f, 0.025f, 0.02f}, 0.8f, 10, 2.4f * r, 9.0f, true);
  emit(vfx,
       {.ramp = ramps::fire,
        .lifetime = {1.5f, 3.0f},
        .size = {0.35f, 0.6f},
        .count = 16,
        .end_size = 0.2f,
        .radius = 0.9f * r,
        .acceleration = {0.0f, 0.9f, 0.0f},
        .shape = EmitShape::Ring,
        .cell = 6},
       at_height(p, 0.36f));
  // The glow on the ground lasts 3.5 s, longer than the rim flames, which end by 3 s.
  lying_flat(vfx, at_height(p, 0.24f),
             make_ramp({1.56, 0.546, 0.1248, 1}, {1.2, 0.42, 0.096, 0.8}, 0.25f, {1.2, 0.42, 0.096, 0}), 0,
             3.5f, 1.4f * r, 0.7f, 0.0f);
  // Added, not assigned, so that shakes within a frame sum up. tick_vfx passes on at most 0.6: one
  // impact gets through whole, while two in a frame make 1.0 and lose 0.4.
  vfx.shake += 0.5f;
}

void chain_bolt_spark(Vfx& vfx, vec3 p) {
  flash_glow(vfx, p, {5.1f, 4.5f, 6.0f}, 0.6f, 0.08f);
  // Sphere lets the sparks fly downwards too, unlike the Hemisphere used for the strikes on the
  // ground.
  sparks(vfx, p, ramps::arcane, 6, 0.05f, {3.0f, 7.0f}, EmitShape::Sphere);
}

// Takes two points: the ring spreads at `base`, while the flash and the sparks start from `q`.
void war_horn_burst(Vfx& vfx, vec3 base, vec3 q) {
  flash_glow(vfx, q, {4.0f, 2.4f, 1.2f}, 1.4f, 0.25f);
  ground_ring(vfx, base, {2.0f, 1.3f, 0.6f}, 0.9f, 0.9f, 0.7f);
  sparks(vfx, q, ramps::ember, 10, 0.05f, {2.0f, 4.5f}, EmitShape::Hemisphere);
}

void war_horn_glow(Vfx& vfx, vec3 p, float dt) {
  add_sprite(vfx, p, {1.2f, 0.6f, 0.24f, 0.6f}, 1.2f, 0);
  // Scaling by dt keeps the rate near 12 embers a second at any usual frame rate: 1/60 s gives a
  // chance of 0.2. A call emits one burst at most.
  if (!chance(vfx, 12.0f * dt)) return;
  emit(vfx,
       {.ramp = ramps::ember,
        .lifetime = {0.5f, 0.9f},
        .size = {0.05f, 0.07f},
        .speed = {0.8f, 1.6f},
        .count = 1,
        .end_size = 1.0f,
        .radius = 0.45f,
        .acceleration = {0.0f, 1.2f, 0.0f},
        .stretch = 0.05f,
        .shape = EmitShape::Hemisphere,
        .cell = 2,
        .kind = ParticleKind::Stretched},
       p);
}

// Each point costs 9 particles at full density, and an empty span adds nothing. The glints take
// half the coins' count and half their lowest speed, as in gold_rush_coins.
void gold_rush_burst(Vfx& vfx, std::span<const vec3> points) {
  for (const vec3& p : points) {
    flash_glow(vfx, p, gold_flash, 0.8f, 0.25f);
    coins(vfx, p, 6, {1.5f, 3.0f});
    glints(vfx, p, 3, {0.75f, 3.0f});
  }
}

void gold_rush_coins(Vfx& vfx, vec3 p) {
  flash_glow(vfx, p, gold_flash, 1.0f, 0.2f);
  coins(vfx, p, 14, {2.5f, 5.0f});
  glints(vfx, p, 7, {1.25f, 5.0f});
}

void gold_rush_glint(Vfx& vfx, vec3 p, float t, float phase, float dt) {
  // The sine swings the size between 0.275 and 0.55, about once every 1.26 s; different phases
  // keep neighbouring glints out of step.
  add_sprite(vfx, p, {3.0f, 2.46f, 1.05f, 0.9f}, 0.55f * (0.75f + 0.25f * std::sin(5.0f * t + phase)), 1);
  add_sprite(vfx, p, {1.0f, 0.7f, 0.25f, 0.5f}, 0.7f, 0);
  if (chance(vfx, 2.5f * dt)) coins(vfx, p, 1, {0.5f, 1.2f});
}

void time_rift_field(Vfx& vfx, vec3 p, float r, float d) {
  // Alpha climbs from 0 to 0.85 in the first 8% of the life and then falls slowly to 0, so with d
  // = 5 the field is at its strongest after 0.4 s.
  const ColorRamp outer =
      make_ramp({1.364, 0.836, 2.2, 0}, {1.116, 0.684, 1.8, 0.85}, 0.08f, {0.7, 0.42, 1.4, 0});
  // The flat layers lie 0.01 to 0.02 apart in height so that they do not share a plane. The first
  // two have turning values of opposite sign, 0.35 and -0.9.
  lying_flat(vfx, at_height(p, 0.34f), outer, 9, d, 2.1f * r, 1.0f, 0.35f);
  lying_flat(vfx, at_height(p, 0.35f),
             make_ramp({1.92, 1.488, 2.4, 0}, {1.5, 1.1, 2, 0.75}, 0.08f, {0.9, 0.6, 1.5, 0}), 9, d, 1.1f * r,
             1.0f, -0.9f);
  lying_flat(vfx, at_height(p, 0.36f), outer, 3, d, 2.25f * r, 1.0f, 0.0f);
  lying_flat(vfx, at_height(p, 0.38f),
             make_ramp({0.36, 0.2, 0.8, 0}, {0.315, 0.175, 0.7, 0.3}, 0.1f, {0.315, 0.175, 0.7, 0}), 0, d,
             2.4f * r, 1.0f, 0.0f);
  constexpr vec3 rift_violet{2.16f, 1.5f, 3.0f};
  flash_glow(vfx, raised(p, 0.8f), rift_violet, 0.5f * r, 0.2f);
  // Grows to 1.4 x r.
  shock_ring(vfx, raised(p, 0.6f), rift_violet, 0.3f, 0.35f, 1.4f * r / 0.3f);
  const ColorRamp hang = make_ramp({2.8, 2.275, 3.5, 0}, {2.25, 1.8, 3, 1}, 0.08f, {2.25, 1.8, 3, 0});
  // Both clouds last d, like the flat layers, so the whole field ends together.
  hanging(vfx, raised(p, 1.0f), hang, 13, 48, d, {0.1f, 0.2f}, 0.85f * r);
  hanging(vfx, raised(p, 1.2f), hang, 2, 20, d, {0.03f, 0.05f}, 0.8f * r);
}

void barricade_raise(Vfx& vfx, vec3 p) {
  dust_ring(vfx, at_height(p, 0.41f), 12, {0.6f, 1.0f}, {0.4f, 0.7f}, {2.0f, 3.5f}, 2.0f, 3.0f, 0.5f);
  // Kind 0 throws stone chunks; the chips and the break below use kind 2, wood splinters.
  add_debris(vfx, at_height(p, 0.41f), 5, 3.5f, 0.05f, 0);
  vfx.shake += 0.08f;
}

void barricade_chips(Vfx& vfx, vec3 p) {
  add_debris(vfx, p, 1, 2.5f, 0.03f, 2);
  puff(vfx, p, ramps::dust, 1, 0.5f, 0.25f, 0.2f);
}

void barricade_break_burst(Vfx& vfx, vec3 p) {
  add_debris(vfx, at_height(p, 0.71f), 14, 5.0f, 0.05f, 2);
  dust_ring(vfx, at_height(p, 0.46f), 14, {0.7f, 1.2f}, {0.5f, 0.8f}, {2.5f, 4.5f}, 2.2f, 3.0f, 0.5f);
  puff(vfx, at_height(p, 0.71f), ramps::grey_smoke, 4, 1.2f, 0.6f, 0.4f);
  // Nearly twice the shake of raising a barricade.
  vfx.shake += 0.15f;
}

void finale_keep_smoke(Vfx& vfx, vec3 p) {
  puff(vfx, raised(p, 1.6f), ramps::black_smoke, 3, 3.0f, 1.0f, 1.6f);
  // Calls emit_burst directly because a Cone needs a direction, and the emit calls elsewhere pass
  // none.
  vfx.emit_burst({.ramp = ramps::fire,
                  .lifetime = {0.5f, 0.9f},
                  .size = {0.6f, 1.0f},
                  .speed = {0.6f, 1.4f},
                  .count = 3,
                  .end_size = 0.4f,
                  .radius = 0.9f,
                  .shape = EmitShape::Cone,
                  .cone_angle = 0.4f,
                  .cell = 6},
                 raised(p, 0.9f), up_axis);
  // The embers start higher, in a wider cone, and live at least 1.2 s, so they rise on after the
  // flames end by 0.9 s.
  vfx.emit_burst({.ramp = ramps::ember,
                  .lifetime = {1.2f, 2.0f},
                  .size = {0.03f, 0.05f},
                  .speed = {1.0f, 2.5f},
                  .count = 4,
                  .end_size = 1.0f,
                  .radius = 0.8f,
                  .acceleration = {0.0f, 0.6f, 0.0f},
                  .stretch = 0.04f,
                  .shape = EmitShape::Cone,
                  .cone_angle = 0.6f,
                  .cell = 2,
                  .kind = ParticleKind::Stretched},
                 raised(p, 1.2f), up_axis);
}

void finale_firework(Vfx& vfx, vec3 p, std::uint32_t color_index) {
  // The modulo accepts any index: 6 picks entry 2, the blue one.
  const vec3 c = firework_colors[color_index % firework_colors.size()];
  // Each star starts white, reaches its colour at a quarter of its life and fades out towards half
  // that colour.
  emit(vfx,
       {.ramp = make_ramp({8, 8, 8, 1}, vec4(c, 1.0f), 0.25f, vec4(0.5f * c, 0.0f)),
        .lifetime = {1.0f, 1.6f},
        .size = {0.06f, 0.1f},
        .speed = {4.0f, 6.0f},
        .count = 70,
        .end_size = 1.0f,
        .acceleration = {0.0f, -2.5f, 0.0f},
        .drag = 1.4f,
        .stretch = 0.06f,
        .cell = 2,
        .kind = ParticleKind::Stretched},
       p);
  // Slower glitter that starts invisible and peaks at half its life, 0.3 to 0.6 s after the burst,
  // about when the stars have taken their colour.
  emit(vfx,
       {.ramp = make_ramp({6, 6, 5.4, 0}, {5, 4.75, 4, 1}, 0.5f, {3, 2.7, 2.1, 0}),
        .lifetime = {0.6f, 1.2f},
        .size = {0.05f, 0.08f},
        .speed = {1.0f, 3.5f},
        .count = 30,
        .end_size = 1.0f,
        .acceleration = {0.0f, -1.5f, 0.0f},
        .drag = 1.0f,
        .cell = 13},
       p);
  flash_glow(vfx, p, c, 2.4f, 0.25f);
  // The factor brings the over-bright colour below 1 (6.0 becomes 0.9); the intensity carries the
  // brightness.
  vfx.push_light(p, Color::linear(0.15f * c.r, 0.15f * c.g, 0.15f * c.b, 0.15f), 80000.0f, 14.0f, 0.5f);
}

}  // namespace kestrune::visuals::vfx
