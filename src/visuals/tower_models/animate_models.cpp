/*
 * Three per-frame systems advance timers held in components and turn them into transforms,
 * visibility and particle effects. Growing models lose their Grow component when finished, while
 * throw arms and weapon rigs only count up here, so a smaller timer value is what starts their
 * motion again. The weapon system first ages the shot timers of every rig, then poses ammunition
 * and charge parts from them, so the pieces see this frame's times. The curves themselves are
 * plain functions of elapsed time.
 */
#include "visuals/tower_models/animate_models.hpp"

#include "visuals/vfx/presets/tower.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kestrune::visuals::tower_models {
namespace {

// Bounds the idle timers, which are added to every frame however long a weapon stays quiet.
constexpr float timer_cap = 1000000.0f;

void show(engine::ecs::Mut<Visibility>& visibility, Visibility wanted) {
  if (*visibility != wanted) *visibility = wanted;
}

// A piece at rest gets the value it has every frame: written again, it would be placed anew.
void put(engine::ecs::Mut<Transform>& transform, glm::vec3 Transform::*field, glm::vec3 value) {
  // Reads through get() and takes the mutable path only on a difference. The test is on bits, so 0
  // and -0 count as different, which costs no more than an extra write.
  if (std::memcmp(&(transform.get().*field), &value, sizeof value) != 0) (*transform).*field = value;
}

// A frost spark: a small cold flake drifting off the crystal.
vfx::EmitterSpec frost_spark() {
  vfx::EmitterSpec s;
  s.ramp = {{5.4f, 6.0f, 6.0f, 1.0f}, {1.5f, 2.64f, 3.0f, 0.9f}, {0.45f, 0.9f, 1.5f, 0.0f}, 0.35f};
  s.lifetime = {0.6f, 0.9f};
  s.size = {0.06f, 0.1f};
  s.end_size = 0.3f;
  s.speed = {0.2f, 0.5f};
  s.count = 1;
  s.radius = 0.45f;
  s.spin = 3.0f;
  s.shape = vfx::EmitShape::Sphere;
  s.cell = 8;
  return s;
}

}  // namespace

glm::vec3 grow_scale(const Grow& grow) {
  const float p = std::clamp((grow.elapsed - grow.delay) * 2.0f, 0.0f, 1.0f);
  if (p >= 1.0f) return glm::vec3(1.0f);
  const float u = p - 1.0f;
  // Cubic with an overshoot: p = 0 gives 0, p = 0.5 gives about 1.09, the peak is about 1.1, and p
  // = 1 gives 1. The floor of 0.02 keeps the scale from reaching zero.
  const float g = std::max(1.0f + 2.70158f * u * u * u + 1.70158f * u * u, 0.02f);
  const float h = grow.rise ? 0.8f + 0.2f * g : g;
  return {h, g, h};
}

void animate_grow(Commands commands, Res<Time> time, Query<Entity, Grow&, Transform&> growing) {
  const float dt = time->delta_secs();
  growing.for_each([&](Entity e, engine::ecs::Mut<Grow> grow, engine::ecs::Mut<Transform> transform) {
    grow->elapsed += dt;
    transform->scale = grow_scale(*grow);
    // Same expression as in grow_scale, so the scale written just above is exactly one when the
    // component goes.
    if ((grow->elapsed - grow->delay) * 2.0f >= 1.0f) commands.entity(e).remove<Grow>();
  });
}

float throw_angle(float progress, float cycle) {
  float e;
  if (progress < 0.16f) {
    const float k = 1.0f - progress / 0.16f;
    e = k * k;
  } else {
    // The swing out takes 0.16 s, then a smoothstep brings the arm back over 0.7 of the cycle.
    // With a 2 s cycle the angle is 2.1 at 0.16 s, 1.05 at 0.86 s and 0 from 1.56 s on. The 0.1
    // floor prevents a division by zero.
    const float s = std::clamp((progress - 0.16f) / std::max(0.7f * cycle, 0.1f), 0.0f, 1.0f);
    e = s * s * (3.0f - 2.0f * s);
  }
  return (1.0f - e) * 2.1f;
}

void animate_throw_arm(Res<Time> time, Query<Entity, ThrowArm&, Transform&> arms,
                       Query<const Parent&, Visibility&, With<ArmBall>> balls) {
  const float dt = time->delta_secs();
  arms.for_each([&](Entity arm, engine::ecs::Mut<ThrowArm> t, engine::ecs::Mut<Transform> transform) {
    t->progress = std::min(t->progress + dt, timer_cap);
    transform->rotation = glm::angleAxis(throw_angle(t->progress, t->cycle), glm::vec3(1.0f, 0.0f, 0.0f));
    const bool loaded = t->progress > 0.75f * t->cycle;
    balls.for_each([&](const Parent& parent, engine::ecs::Mut<Visibility> visibility) {
      if (parent.entity == arm) show(visibility, loaded ? Visibility::inherited : Visibility::hidden);
    });
  });
}

void animate_weapon_rigs(Res<Time> time, Query<WeaponRig&> rigs,
                         Query<const Parent&, const Ammo&, Transform&, Visibility&, Without<Charge>> ammo,
                         Query<const Parent&, Charge&, Transform&, const GlobalTransform&, Without<Ammo>> charges,
                         Query<const Parent&> links, ResMut<vfx::Vfx> vfx) {
  const float dt = time->delta_secs();
  rigs.for_each([&](engine::ecs::Mut<WeaponRig> rig) {
    for (float& t : rig->since_fired) t = std::min(t + dt, timer_cap);
  });
  // The rig of the nearest ancestor that has one, or none.
  auto rig_above = [&](Entity parent) -> const WeaponRig* {
    // The bound ends the walk even if the parent links were to form a loop.
    for (int depth = 0; depth < 16; ++depth) {
      if (auto rig = rigs.get(parent)) return &rig.bypass_change_detection();
      const Parent* up = links.get(parent);
      if (!up) return nullptr;
      parent = up->entity;
    }
    return nullptr;
  };
  ammo.for_each([&](const Parent& parent, const Ammo& piece, engine::ecs::Mut<Transform> transform,
                    engine::ecs::Mut<Visibility> visibility) {
    const WeaponRig* rig = rig_above(parent.entity);
    if (!rig) return;
    const float t = piece.muzzle < rig->since_fired.size() ? rig->since_fired[piece.muzzle] : never_fired;
    // Hidden for half of muzzle count times reload time, at most 1.5 s: two muzzles at 0.6 s give
    // 0.6 s, four at 1 s are cut from 2 s.
    const float window = std::min(static_cast<float>(rig->since_fired.size()) * rig->reload_time * 0.5f, 1.5f);
    if (t < window) {
      show(visibility, Visibility::hidden);
      return;
    }
    show(visibility, Visibility::inherited);
    // The piece then slides in over 0.18 s from 0.3 behind its rest, slowing down: halfway in time
    // it is 0.075 short.
    const float q = std::clamp((t - window) / 0.18f, 0.0f, 1.0f);
    const float e = (1.0f - q) * (1.0f - q);
    put(transform, &Transform::translation, piece.rest - glm::vec3(0.0f, 0.0f, 0.3f * e));
  });
  charges.for_each([&](const Parent& parent, engine::ecs::Mut<Charge> charge, engine::ecs::Mut<Transform> transform,
                       const GlobalTransform& world) {
    const WeaponRig* rig = rig_above(parent.entity);
    if (!rig) return;
    // The smallest time belongs to the latest shot of any muzzle.
    const float m = rig->since_fired.empty() ? never_fired : *std::min_element(rig->since_fired.begin(), rig->since_fired.end());
    const float p = std::clamp(m / std::max(rig->reload_time, 0.01f), 0.0f, 1.0f);
    const float flash = rig->since_fired.empty() ? 0.0f : std::exp(-9.0f * m);
    put(transform, &Transform::scale, charge.get().base_scale * (0.9f + 0.12f * p * p + 0.35f * flash));
    const glm::vec3 at = world.translation();
    const std::uint8_t v = rig->variant;
    if (v >= 6 && v <= 11 && p >= 0.35f) {
      charge->spark_timer += dt;
      if (charge->spark_timer >= 0.09f - 0.05f * p) {
        // Reset rather than reduced, so a long frame gives one spark, not several.
        charge->spark_timer = 0.0f;
        if (v <= 8) {
          vfx->emit_burst(frost_spark(), at, {0.0f, 1.0f, 0.0f});
        } else {
          const glm::vec4 color = v == 11 ? glm::vec4(2.2f, 0.8f, 4.0f, 1.0f) : glm::vec4(2.88f, 1.6f, 4.0f, 1.0f);
          vfx->emit_spark(at, 0.8f, 13, 0.11f, color, 0.35f);
        }
      }
    }
    const glm::vec3 b = charge.get().base_scale;
    vfx::weapon_charge_glow(*vfx, v, at, std::max({b.x, b.y, b.z}), p);
  });
}

}  // namespace kestrune::visuals::tower_models
