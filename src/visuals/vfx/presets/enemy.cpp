/*
 * Turns what happens to enemies, and to towers they disable, into sprites, particles, trails,
 * lights and camera shake on one shared Vfx. The burst functions are one-shot: a call lays down
 * the complete effect and keeps nothing. The aura and the disabled-tower loop run every frame and
 * are paced by an accumulator the caller owns, which has to survive between frames and belong to a
 * single effect. An aura call adds dt, picks a function from a table by kind number, and that
 * function decides whether an emission is due. The fading corpse is paced by random chance instead
 * and needs no accumulator.
 */
#include "visuals/vfx/presets/enemy.hpp"

#include "visuals/vfx/mod/rng.hpp"
#include "visuals/vfx/presets/patterns.hpp"
#include "visuals/vfx/presets/projectile.hpp"

namespace kestrune::visuals::vfx {

using engine::render::Color;
using glm::vec3;
using glm::vec4;

namespace {

// The frost sprites below repeat this colour scaled down: x 0.2 gives the 0.385, 0.63, 0.7 of
// frost_aura and x 0.15 the 0.28875, 0.4725, 0.525 of frozen_loop. They are typed out, so a new
// hue has to be carried over by hand.
constexpr vec3 frost_blue{1.925f, 3.15f, 3.5f};
// Scaled in the same way by hand: x 0.3 in the sprite of void_aura, x 0.2 in that of
// void_bind_loop.
constexpr vec4 void_cyan{0.525f, 2.975f, 3.325f, 1.0f};

// True once `acc` has reached `interval`, which starts it again from 0.
bool paced(float& acc, float interval) {
  // The caller adds dt beforehand; this only compares. The overshoot is dropped on reset, so
  // `interval` is a minimum: with 0.05 and frames of 0.016 s it fires on the fourth frame, at
  // 0.064 s. One call yields at most one emission, so a long frame does not cause a burst of
  // catching up.
  if (acc < interval) return false;
  acc = 0.0f;
  return true;
}

// Rising stretched embers.
void rising_embers(Vfx& vfx, vec3 p, std::uint32_t count, glm::vec2 lifetime, glm::vec2 speed, float radius,
                   float rise) {
  // The upward acceleration makes the embers rise faster as they age. A `radius` of 0, as
  // ember_aura passes, starts them all from `p` itself.
  emit(vfx,
       {.ramp = ramps::ember,
        .lifetime = lifetime,
        .size = {0.03f, 0.05f},
        .speed = speed,
        .count = count,
        .end_size = 1.0f,
        .radius = radius,
        .acceleration = {0.0f, rise, 0.0f},
        .stretch = 0.04f,
        .shape = EmitShape::Hemisphere,
        .cell = 2,
        .kind = ParticleKind::Stretched},
       p);
}

// A flat ring of flames licking upward.
void fire_ring(Vfx& vfx, vec3 p, glm::vec2 lifetime, glm::vec2 speed, float radius, float rise) {
  emit(vfx,
       {.ramp = ramps::fire,
        .lifetime = lifetime,
        .size = {0.3f, 0.5f},
        .speed = speed,
        .count = 3,
        .end_size = 0.3f,
        .radius = radius,
        .acceleration = {0.0f, rise, 0.0f},
        .spin = 2.0f,
        .shape = EmitShape::Ring,
        .cell = 6},
       p);
}

// ---- auras: each draws its every-frame sprite, then its paced emissions ----

struct Aura {
  // The enemy's feet; runes and dust are placed from here, body glows mostly from `q`.
  vec3 p;
  // Half the effect height above the feet: where the glow sits.
  vec3 q;
  // Effect height. The glow sprites and the spawn radii written as multiples of it grow with the
  // enemy, while particle lifetimes and speeds stay the same for all sizes.
  float h;
  // The aura_* bits from the header, combined with OR.
  std::uint32_t flags;

  bool has(std::uint32_t flag) const { return (flags & flag) != 0; }
};

// Two looks share one accumulator: enraged gives a glow every frame and two flames per 0.05 s,
// calm gives one ember per 0.3 s and no glow. When an enemy turns enraged with, say, 0.2 s already
// saved up, that exceeds 0.05 and the flames start on the same frame.
void rage_aura(Vfx& vfx, const Aura& a, float& acc) {
  if (a.has(aura_enraged)) {
    add_sprite(vfx, a.q, {1.6f, 0.32f, 0.08f, 0.7f}, 1.4f * a.h);
    if (!paced(acc, 0.05f)) return;
    emit(vfx,
         {.ramp = ramps::fire,
          .lifetime = {0.3f, 0.5f},
          .size = {0.18f, 0.3f},
          .speed = {0.4f, 1.2f},
          .count = 2,
          .end_size = 0.2f,
          .radius = 0.35f * a.h,
          .acceleration = {0.0f, 2.0f, 0.0f},
          .spin = 2.0f,
          .shape = EmitShape::Hemisphere,
          .cell = 6},
         a.q);
    return;
  }
  if (!paced(acc, 0.3f)) return;
  emit(vfx,
       {.ramp = ramps::ember,
        .lifetime = {0.5f, 0.8f},
        .size = {0.05f, 0.08f},
        .speed = {0.3f, 0.6f},
        .count = 1,
        .end_size = 1.0f,
        .radius = 0.3f * a.h,
        .shape = EmitShape::Hemisphere,
        .cell = 13},
       a.q);
}

// The glow is the mote colour 1.5, 2.5, 0.75 at a quarter strength. It sits at 0.35 of the height,
// lower than the half height used by the other glows.
void brood_aura(Vfx& vfx, const Aura& a, float& acc) {
  add_sprite(vfx, raised(a.p, 0.35f * a.h), {0.375f, 0.625f, 0.1875f, 0.6f}, 1.1f * a.h);
  if (!paced(acc, 0.2f)) return;
  emit(vfx,
       {.ramp = venom({1.5f, 2.5f, 0.75f}),
        .lifetime = {0.6f, 1.0f},
        .size = {0.05f, 0.09f},
        .speed = {0.1f, 0.3f},
        .count = 1,
        .end_size = 1.0f,
        .radius = 0.4f * a.h,
        .acceleration = {0.0f, 0.4f, 0.0f},
        .shape = EmitShape::Hemisphere,
        .cell = 13},
       raised(a.p, 0.3f * a.h));
}

// One gate drives both emissions, so every flame comes with exactly one ember. Calling `paced` a
// second time for the ember would find the accumulator just reset and fail.
void ember_aura(Vfx& vfx, const Aura& a, float& acc) {
  add_sprite(vfx, a.q, {1.4f, 0.56f, 0.112f, 0.7f}, 1.3f * a.h);
  if (!paced(acc, 0.04f)) return;
  emit(vfx,
       {.ramp = ramps::fire,
        .lifetime = {0.25f, 0.45f},
        .size = {0.15f, 0.25f},
        .speed = {0.3f, 0.8f},
        .count = 1,
        .end_size = 0.2f,
        .radius = 0.3f * a.h,
        .acceleration = {0.0f, 2.2f, 0.0f},
        .spin = 2.0f,
        .shape = EmitShape::Hemisphere,
        .cell = 6},
       a.q);
  rising_embers(vfx, a.q, 1, {0.4f, 0.7f}, {0.8f, 1.8f}, 0.0f, 1.5f);
}

void ghost_aura(Vfx& vfx, const Aura& a, float& acc) {
  const bool ethereal = a.has(aura_ethereal);
  // Outside the ethereal state both the glow colour and the peak alpha of the puff are halved,
  // 0.28 to 0.14, and the interval grows from 0.04 to 0.1 s. The enemy thus stays faintly ghostly
  // instead of losing its aura.
  const float k = ethereal ? 1.0f : 0.5f;
  add_sprite(vfx, a.q, {0.2475f * k, 0.4675f * k, 0.55f * k, 0.6f}, 1.6f * a.h);
  if (!paced(acc, ethereal ? 0.04f : 0.1f)) return;
  emit(vfx,
       {.ramp = make_ramp({0.7, 0.9, 1, 0}, {0.7f, 0.9f, 1.0f, 0.28f * k}, 0.3f, {0.7, 0.9, 1, 0}),
        .lifetime = {0.6f, 1.0f},
        .size = {0.3f, 0.5f},
        .speed = {0.1f, 0.4f},
        .count = 1,
        .end_size = 2.0f,
        .radius = 0.3f * a.h,
        .acceleration = {0.0f, 0.3f, 0.0f},
        .spin = 0.8f,
        .shape = EmitShape::Hemisphere,
        .cell = 5,
        .blended = true},
       raised(a.p, 0.3f * a.h));
}

// There is no every-frame sprite here: the rune on the ground and the two motes both wait for the
// 0.35 s gate and appear together.
void shaman_aura(Vfx& vfx, const Aura& a, float& acc) {
  if (!paced(acc, 0.35f)) return;
  lying_flat(vfx, raised(a.p, 0.03f),
             make_ramp({0.6825, 1.95, 1.17, 1}, {0.525, 1.5, 0.9, 0.7}, 0.25f, {0.525, 1.5, 0.9, 0}), 9,
             0.45f, 1.3f, 1.05f, 1.2f);
  motes(vfx, a.q, venom({1.05f, 3.0f, 1.8f}), 2, 0.7f, 0.08f, {0.3f, 0.8f});
}

void dust_aura(Vfx& vfx, const Aura& a, float& acc) {
  // A burrower only throws up dust while it digs along.
  if (!a.has(aura_burrowed) || !a.has(aura_moving)) return;
  // Because the state test comes before this one, the accumulator keeps growing while the enemy
  // stands still or walks above ground. The first frame of digging therefore throws dust at once.
  if (!paced(acc, 0.04f)) return;
  puff(vfx, a.p, ramps::dust, 1, 0.8f, 0.45f, 0.2f);
  dust_ring(vfx, raised(a.p, 0.1f), 1, {0.5f, 0.8f}, {0.25f, 0.4f}, {0.5f, 1.2f}, 1.6f, 2.5f, 0.0f);
}

// The acceleration points down, so these flakes sink, whereas the other auras that set one let
// their particles rise.
void frost_aura(Vfx& vfx, const Aura& a, float& acc) {
  add_sprite(vfx, a.q, {0.385f, 0.63f, 0.7f, 0.6f}, 1.4f * a.h);
  if (!paced(acc, 0.07f)) return;
  emit(vfx,
       {.ramp = ramps::ice,
        .lifetime = {0.6f, 1.0f},
        .size = {0.05f, 0.09f},
        .speed = {0.2f, 0.5f},
        .count = 1,
        .end_size = 0.4f,
        .radius = 0.4f * a.h,
        .acceleration = {0.0f, -0.6f, 0.0f},
        .spin = 3.0f,
        .cell = 8},
       a.q);
}

void void_aura(Vfx& vfx, const Aura& a, float& acc) {
  add_sprite(vfx, a.q, {0.1575f, 0.8925f, 0.9975f, 0.7f}, 0.9f * a.h);
  if (!paced(acc, 0.06f)) return;
  vfx.emit_spark(a.q, 0.9f * a.h, 13, 0.09f, void_cyan, 0.45f);
}

// Shared by both boss auras, which differ in the ramp they pass. The 0.03 lift keeps the rune off
// the plane of the feet, and its size follows the height.
void boss_rune(Vfx& vfx, const Aura& a, const ColorRamp& ramp) {
  lying_flat(vfx, raised(a.p, 0.03f), ramp, 9, 0.9f, 1.1f * a.h, 1.3f, 0.6f);
}

// The ramp starts at 1.3 times the colour it settles on (0.49 x 1.3 = 0.637), so each new rune
// flares briefly before it fades.
void boss_aura(Vfx& vfx, const Aura& a, float& acc) {
  if (!paced(acc, 0.25f)) return;
  boss_rune(vfx, a,
            make_ramp({0.637, 1.82, 1.274, 0.6}, {0.49, 1.4, 0.98, 0.6}, 0.25f, {0.49, 1.4, 0.98, 0}));
}

// Same rune and same 0.25 s gate as boss_aura, with three flames in a ring added per pass, so at
// most twelve flames a second.
void boss_fire_aura(Vfx& vfx, const Aura& a, float& acc) {
  if (!paced(acc, 0.25f)) return;
  boss_rune(vfx, a,
            make_ramp({2.34, 0.819, 0.1872, 0.7}, {1.8, 0.63, 0.144, 0.6}, 0.25f, {1.8, 0.63, 0.144, 0}));
  fire_ring(vfx, raised(a.p, 0.1f), {0.4f, 0.7f}, {0.3f, 1.0f}, 0.4f * a.h, 2.5f);
}

// The glow is the spark colour 1.2, 2.85, 3.0 at a quarter strength; change both together to keep
// them matched.
void runes_aura(Vfx& vfx, const Aura& a, float& acc) {
  add_sprite(vfx, a.q, {0.3f, 0.7125f, 0.75f, 0.45f}, 0.8f * a.h);
  if (!paced(acc, 0.09f)) return;
  vfx.emit_spark(a.q, 0.7f * a.h, 2, 0.07f, {1.2f, 2.85f, 3.0f, 1.0f}, 0.5f);
}

using AuraFn = void (*)(Vfx&, const Aura&, float&);
// Indexed directly by the kind number, so the order must match AuraKind in the header: entry 5 is
// dust_aura because Dust is 5. The compiler does not check this; a new kind goes at the same
// position in both.
constexpr AuraFn auras[] = {rage_aura,  brood_aura, ember_aura, ghost_aura,     shaman_aura, dust_aura,
                            frost_aura, void_aura,  boss_aura,  boss_fire_aura, runes_aura};

// ---- disabled towers ----

void bind_ribbon(Vfx& vfx, vec3 from, vec3 to, vec4 head, vec4 tail) {
  // The whole ribbon is laid within this call, so it appears at full length at once. Going from x
  // = 0 to x = 4, the loop adds points at 0.5, 1.0 and so on up to 4.0.
  const std::uint32_t id = vfx.start_trail({head, tail, 0.35f, 0.35f, false}, from);
  for (int i = 1; i <= 8; ++i) {
    // The last point lands exactly on the tower, not a rounding step short of it.
    vfx.extend_trail(id, i == 8 ? to : from + (to - from) * (static_cast<float>(i) / 8.0f));
  }
  // The id is local and lost on return, so the trail has to be ended here; no later call could do
  // it.
  vfx.end_trail(id);
}

void frozen_loop(Vfx& vfx, vec3 p) {
  add_sprite(vfx, p, {0.28875f, 0.4725f, 0.525f, 0.7f}, 2.2f);
  emit(vfx,
       {.ramp = ramps::ice,
        .lifetime = {0.4f, 0.7f},
        .size = {0.15f, 0.3f},
        .count = 2,
        .end_size = 0.6f,
        .radius = 0.7f,
        .cell = 7},
       p);
  puff(vfx, p, ramps::frost_mist, 1, 0.8f, 0.4f, 0.0f);
}

// The rune's ramp uses void_cyan at half strength, again starting 1.3 times brighter.
void void_bind_loop(Vfx& vfx, vec3 p) {
  add_sprite(vfx, p, {0.105f, 0.595f, 0.665f, 0.7f}, 2.0f);
  lying_flat(vfx, at_height(p, 0.56f),
             make_ramp({0.34125, 1.93375, 2.16125, 1}, {0.2625, 1.4875, 1.6625, 0.7}, 0.25f,
                       {0.2625, 1.4875, 1.6625, 0}),
             9, 0.3f, 1.6f, 1.0f, 2.5f);
  vfx.emit_spark(p, 1.1f, 13, 0.1f, void_cyan, 0.4f);
}

// Reached at most every 0.08 s through tower_disabled_loop, so the three flames per call come to
// no more than about 37 a second.
void burning_loop(Vfx& vfx, vec3 p) {
  fire_ring(vfx, at_height(p, 0.51f), {0.3f, 0.6f}, {0.3f, 0.8f}, 0.6f, 2.0f);
  puff(vfx, p, ramps::black_smoke, 1, 1.0f, 0.4f, 0.8f);
}

void embers_loop(Vfx& vfx, vec3 p) {
  rising_embers(vfx, p, 2, {0.5f, 0.9f}, {0.5f, 1.2f}, 0.5f, 1.0f);
  puff(vfx, p, ramps::grey_smoke, 1, 0.9f, 0.3f, 0.6f);
}

}  // namespace

// Everything is centred at half the effect height and the flash and ring grow with `h`; the ten
// sparks keep their size and speed.
void enrage_burst(Vfx& vfx, vec3 p, float h) {
  const vec3 q = raised(p, 0.5f * h);
  flash_glow(vfx, q, {3.0f, 0.9f, 0.3f}, 0.9f * h, 0.15f);
  shock_ring(vfx, q, {3.0f, 0.75f, 0.15f}, 0.3f, 0.3f, 2.2f * h / 0.3f);
  sparks(vfx, q, ramps::ember, 10, 0.06f, {3.0f, 6.0f}, EmitShape::Hemisphere);
}

// `fiery` chooses two colours that must agree: `c` for the flash and both rings, and a separate
// sRGB colour for the light. The light, flash and shock ring sit at mid-body, the ground ring at
// the feet.
void boss_phase_burst(Vfx& vfx, vec3 p, float h, bool fiery) {
  const vec3 c = fiery ? vec3(3.0f, 1.2f, 0.3f) : vec3(1.2f, 3.0f, 2.1f);
  const vec3 q = raised(p, 0.5f * h);
  vfx.push_light(q, fiery ? Color::srgb(1.0f, 0.45f, 0.2f) : Color::srgb(0.4f, 1.0f, 0.7f), 250000.0f, 14.0f,
                 0.6f);
  flash_glow(vfx, q, c, 1.4f * h, 0.2f);
  ground_ring(vfx, p, c, 1.0f, 0.66f * h, 0.6f);
  shock_ring(vfx, q, c, 0.5f, 0.45f, 8.0f * h);
  dust_ring(vfx, at_height(p, 0.41f), 20, {0.8f, 1.3f}, {0.6f, 1.0f}, {5.0f, 8.0f}, 2.4f, 3.0f, 0.5f);
  // Shake is added rather than assigned, so bursts in the same frame build on each other: two
  // bosses changing phase together add 0.9.
  vfx.shake += 0.45f;
}

void shield_pulse_ring(Vfx& vfx, vec3 p, float r) {
  ground_ring(vfx, p, {0.735f, 2.1f, 1.26f}, 1.0f, 0.27f * r, 0.5f);
  // end_size is a multiple of the starting size, hence the division by 0.3. With r = 3 the factor
  // is 14 and the ring ends at 0.3 x 14 = 4.2, which is 1.4 r. Equal ends in the lifetime and size
  // ranges leave no random spread.
  emit(vfx,
       {.ramp = make_ramp({1.25, 2.125, 2.5, 0.8}, {0.875, 1.4875, 1.75, 0.56}, 0.35f, {1.25, 2.125, 2.5, 0}),
        .lifetime = {0.4f, 0.4f},
        .size = {0.3f, 0.3f},
        .count = 1,
        .end_size = 1.4f * r / 0.3f,
        .cell = 3},
       raised(p, 0.8f));
}

// The flash, the ring and the spawn area scale with `r`, but the twelve fire puffs keep their own
// size and speed. A wide blast is therefore more thinly filled than a small one.
void death_blast_burst(Vfx& vfx, vec3 p, float r) {
  flash_glow(vfx, p, {4.0f, 3.4f, 2.0f}, 0.7f * r, 0.12f);
  ground_ring(vfx, p, {2.5f, 1.875f, 0.875f}, 1.0f, 0.3f * r, 0.35f);
  emit(vfx,
       {.ramp = ramps::blast_fire,
        .lifetime = {0.3f, 0.55f},
        .size = {0.5f, 0.8f},
        .speed = {1.5f, 3.5f},
        .count = 12,
        .end_size = 1.4f,
        .radius = 0.2f * r,
        .drag = 2.5f,
        .spin = 1.5f,
        .cell = 6},
       p);
  vfx.shake += 0.1f;
}

void tower_disable_burst(Vfx& vfx, std::uint8_t style, vec3 from, vec3 tower) {
  // DisableStyle has a fixed underlying type, so casting any byte to it is well defined. Without a
  // default case, a number that names no style falls through the switch and draws nothing.
  switch (static_cast<DisableStyle>(style)) {
    case DisableStyle::Frozen:
      flash_glow(vfx, tower, frost_blue, 1.0f, 0.15f);
      add_debris(vfx, tower, 5, 3.0f, 0.07f, 1);
      break;
    case DisableStyle::VoidBind:
      // The tail colour has alpha 0, so the ribbon fades out towards its tail.
      bind_ribbon(vfx, from, tower, void_cyan, {0.1f, 0.4f, 0.9f, 0.0f});
      flash_glow(vfx, tower, vec3(void_cyan), 1.2f, 0.2f);
      break;
    // The braces are required: C++ does not let a jump to a later case label pass over the
    // initialisation of `smash` in the same scope.
    case DisableStyle::BossSmash: {
      constexpr vec3 smash{5.0f, 2.5f, 0.75f};
      bind_ribbon(vfx, from, tower, vec4(smash, 1.0f), {0.8f, 0.1f, 0.02f, 0.0f});
      flash_glow(vfx, tower, smash, 1.2f, 0.2f);
      break;
    }
    case DisableStyle::Eruption: stone_impact_burst(vfx, 4, at_height(tower, 0.51f), 1.0f); break;
    case DisableStyle::Embers: puff(vfx, tower, ramps::black_smoke, 3, 0.9f, 0.4f, 0.6f); break;
  }
}

void enemy_aura(Vfx& vfx, std::uint8_t kind, vec3 p, float h, std::uint32_t flags, float dt, float& acc) {
  // Added here once for all auras, so the aura functions must not add dt again.
  acc += dt;
  // Must stay ahead of the table lookup. The table has eleven entries, so kind 10 is the last to
  // draw and 11 would read past the end.
  if (kind >= std::size(auras)) return;
  auras[kind](vfx, {p, raised(p, 0.5f * h), h, flags}, acc);
}

// `s` scales the size and speed of the dust as well as the shake, so s = 1.5 shakes by 0.06. The
// five pieces of debris are the same for every corpse.
void corpse_landing_dust(Vfx& vfx, vec3 p, float s) {
  dust_ring(vfx, raised(p, 0.05f), 14, {0.7f, 1.2f}, {0.5f * s, 0.9f * s}, {2.0f * s, 4.0f * s}, 2.2f, 3.0f,
            0.5f);
  add_debris(vfx, raised(p, 0.15f), 5, 3.5f, 0.05f, 0);
  vfx.shake += 0.04f * s;
}

// Three layers: dark smoke that swells to 2.4 times its size, ten embers rising out of it, and one
// pale glow that shrinks to 0.4. The smoke starts and ends at alpha 0, so it neither pops in nor
// cuts off.
void death_dissolve_burst(Vfx& vfx, vec3 p, float s) {
  const vec3 q = raised(p, 0.3f * s);
  emit(vfx,
       {.ramp = make_ramp({0.16, 0.14, 0.13, 0}, {0.13, 0.12, 0.11, 0.7}, 0.2f, {0.2, 0.19, 0.18, 0}),
        .lifetime = {1.0f, 1.6f},
        .size = {0.5f * s, 0.8f * s},
        .speed = {0.3f, 0.9f},
        .count = 6,
        .end_size = 2.4f,
        .radius = 0.4f * s,
        .acceleration = {0.0f, 0.8f, 0.0f},
        .drag = 1.2f,
        .spin = 0.4f,
        .shape = EmitShape::Hemisphere,
        .cell = 4,
        .blended = true},
       q);
  rising_embers(vfx, q, 10, {0.6f, 1.2f}, {0.6f, 1.8f}, 0.4f * s, 1.5f);
  emit(vfx,
       {.ramp = make_ramp({1.2, 1.275, 1.5, 0}, {0.9, 0.96, 1.2, 0.5}, 0.3f, {0.7, 0.75, 1, 0}),
        .lifetime = {1.0f, 1.4f},
        .size = {0.4f * s, 0.5f * s},
        .speed = {1.2f, 1.6f},
        .count = 1,
        .end_size = 0.4f,
        .cell = 0},
       raised(p, 0.5f * s));
}

void death_fade_wisps(Vfx& vfx, vec3 p, float s, float dt) {
  // A rate turned into a per-frame probability: at 60 frames a second it is 14 / 60, about 0.23. A
  // call gives one wisp at most, so frames longer than 1/14 s bring fewer than fourteen a second.
  if (!chance(vfx, 14.0f * dt)) return;
  const vec3 o = random_in_disc(vfx, 0.35f * s);
  emit(vfx,
       {.ramp = make_ramp({0.15, 0.13, 0.12, 0}, {0.15, 0.13, 0.12, 0.9}, 0.2f, {0.2, 0.18, 0.16, 0}),
        .lifetime = {0.8f, 1.4f},
        .size = {0.04f, 0.08f},
        .speed = {0.4f, 0.9f},
        .count = 1,
        .end_size = 1.0f,
        .acceleration = {0.2f, 0.6f, 0.1f},
        .cell = 13,
        .blended = true},
       {p.x + o.x, p.y + 0.2f * s, p.z + o.z});
}

// Sharing one `acc` between two towers would advance it twice per frame and let one tower use up
// the other's turn.
void tower_disabled_loop(Vfx& vfx, std::uint8_t style, vec3 p, float dt, float& acc) {
  acc += dt;
  // The same rule as `paced`: the overshoot is dropped and a long frame still gives one pass. An
  // unknown style also resets the accumulator but draws nothing.
  if (acc < 0.08f) return;
  acc = 0.0f;
  switch (static_cast<DisableStyle>(style)) {
    case DisableStyle::Frozen: frozen_loop(vfx, p); break;
    case DisableStyle::VoidBind: void_bind_loop(vfx, p); break;
    // These two styles have different bursts but leave the same fire and black smoke behind.
    case DisableStyle::BossSmash:
    case DisableStyle::Eruption: burning_loop(vfx, p); break;
    case DisableStyle::Embers: embers_loop(vfx, p); break;
  }
}

}  // namespace kestrune::visuals::vfx
