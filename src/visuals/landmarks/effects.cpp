/*
 * Turns the simulation's events into what the landmarks show, through two timers that count down
 * in seconds. Each frame update_landmark_fx first reads the events and sets a gate's flash or the
 * keeps' hit, and only then runs gate_effects and keep_effects, which count those timers down and
 * emit particles, sprites and lights by what is left. The share of lives left, read from the HUD,
 * decides how much of the keep smokes and burns. Lights and banners need no such state: their pose
 * is worked out anew from the elapsed time and a phase kept on each.
 */
#include "visuals/landmarks/effects.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/geometric.hpp>

#include "engine/app/schedules.hpp"
#include "visuals/vfx/presets/patterns.hpp"

namespace kestrune::visuals::landmarks {

using namespace engine::prelude;
using vfx::ColorRamp;
using vfx::EmitterSpec;

namespace {

constexpr ColorRamp flame_ramp{{6.0f, 5.1f, 3.0f, 1.0f}, {3.0f, 1.35f, 0.3f, 0.85f}, {0.45f, 0.06f, 0.02f, 0.0f}, 0.3f};

// Sets the fields the presets share; the rest keep EmitterSpec's defaults until a preset sets its
// own spin, drag, radius or shape on the result.
EmitterSpec burst(ColorRamp ramp, std::uint32_t count, glm::vec2 lifetime, glm::vec2 size, float end_size,
                  glm::vec2 speed, std::uint8_t cell, bool blended) {
  EmitterSpec s;
  s.ramp = ramp;
  s.count = count;
  s.lifetime = lifetime;
  s.size = size;
  s.end_size = end_size;
  s.speed = speed;
  s.cell = cell;
  s.blended = blended;
  return s;
}

// The gate nearest to the ground point (x, z); the first found wins a tie.
GateFx* nearest_gate(const Query<GateFx&>& gates, glm::vec3 at) {
  // Stays null when there are no gates, so the caller has to check. The distance is taken in all
  // three axes, so a gate's height counts too.
  GateFx* best = nullptr;
  float best_distance = std::numeric_limits<float>::infinity();
  gates.for_each([&](Mut<GateFx> gate) {
    const float d = glm::distance(gate.get().position, at);
    if (d < best_distance) {
      best_distance = d;
      // The caller writes through this bare pointer after the loop, where change detection can't
      // see it, so the change is marked here by hand.
      best = &gate.bypass_change_detection();
      gate.set_changed();
    }
  });
  return best;
}

void gate_effects(vfx::Vfx& v, GateFx& gate, float t, float dt) {
  gate.flash = std::max(gate.flash - dt, 0.0f);
  // The glow never goes out: with no flash left its strength swings between 0.07 and 0.14 at size
  // 1.5. A fresh flash of 0.35 widens it to almost 2.9.
  vfx::add_sprite(v, gate.position,
                  {0.9f, 0.42f, 1.2f, (gate.flash + 0.14f) * (0.75f + 0.25f * std::sin(1.7f * t))}, 4.0f * gate.flash + 1.5f);
  // Scaling by dt ties the odds to time and not to frames: at 60 frames a second this passes about
  // every second frame, near 30 sparks a second.
  if (vfx::chance(v, 30.0f * dt)) v.emit_spark(gate.position, 1.4f, 13, 0.05f, {3.0f, 1.4f, 4.0f, 1.0f}, 0.8f);
  if (vfx::chance(v, 3.0f * dt))
    v.emit_burst(portal_mist(), gate.position + 0.4f * gate.facing + glm::vec3(0.0f, -0.9f, 0.0f), gate.facing);
  // The flash starts at 0.35, so this holds for its first 0.05 seconds and can fire on several
  // frames. With frames of 0.02 s the values 0.33 and 0.31 pass and 0.29 does not: two bursts.
  if (gate.flash > 0.3f) v.emit_burst(spawn_sparks(), gate.position, gate.facing);
}

void keep_effects(vfx::Vfx& v, KeepFx& keep, float f, float t, float dt) {
  keep.hit = std::max(keep.hit - dt, 0.0f);
  for (std::size_t i = 0; i < keep.fire_points.size(); ++i) {
    const glm::vec3 q = keep.fire_points[i];
    if (vfx::chance(v, 24.0f * dt)) v.emit_burst(brazier_flame(), q, vfx::up_axis);
    if (vfx::chance(v, 4.0f * dt)) v.emit_burst(brazier_ember(), q + glm::vec3(0.0f, 0.1f, 0.0f), vfx::up_axis);
    // Swings between 0.9 and 1.5. The index shifts the wave, so neighbouring braziers don't pulse
    // in step.
    const float s = 1.2f + 0.3f * std::sin(static_cast<float>(i) + 9.0f * t);
    vfx::add_sprite(v, q + glm::vec3(0.0f, 0.08f, 0.0f), {s, 0.55f * s, 0.2f * s, 0.5f}, 0.55f);
  }
  // The points are taken from the front of the list, so the order of damage_points decides which
  // ones smoke first.
  const std::size_t smoking = smoking_points(f, keep.damage_points.size());
  for (std::size_t i = 0; i < smoking; ++i) {
    const glm::vec3 q = keep.damage_points[i];
    if (vfx::chance(v, 5.0f * dt)) v.emit_burst(keep_smoke(), q, vfx::up_axis);
    // The same limit at which smoking_points returns every point: fire shows only once the whole
    // list smokes.
    if (f < 0.34f && vfx::chance(v, 14.0f * dt))
      v.emit_burst(damage_fire(), q + glm::vec3(0.0f, -0.15f, 0.0f), vfx::up_axis);
  }
  // A hit starts at 0.6, so light and dust come only in its first 0.05 seconds, again on each
  // frame within them.
  if (keep.hit > 0.55f) {
    v.push_light(keep.center, engine::render::Color::srgb(1.0f, 0.25f, 0.15f), 60000.0f, 6.0f, 0.35f);
    v.emit_burst(hit_dust(), keep.center + glm::vec3(0.0f, -0.9f, 0.0f), vfx::up_axis);
  }
}

}  // namespace

EmitterSpec portal_mist() {
  EmitterSpec s = burst({{0.35f, 0.15f, 0.55f, 0.0f}, {0.3f, 0.12f, 0.5f, 0.35f}, {0.2f, 0.08f, 0.35f, 0.0f}, 0.2f}, 1,
                        {2.0f, 3.0f}, {0.6f, 0.9f}, 2.0f, {0.2f, 0.4f}, 4, true);
  s.spin = 0.3f;
  return s;
}

EmitterSpec spawn_sparks() {
  EmitterSpec s = burst({{6.0f, 5.1f, 6.0f, 0.0f}, {3.0f, 1.4f, 4.0f, 0.9f}, {0.8f, 0.2f, 1.8f, 0.0f}, 0.3f}, 10,
                        {0.3f, 0.6f}, {0.03f, 0.05f}, 1.0f, {2.0f, 4.0f}, 2, false);
  s.drag = 2.0f;
  s.stretch = 0.06f;
  s.kind = vfx::ParticleKind::Stretched;
  return s;
}

EmitterSpec brazier_flame() {
  EmitterSpec s = burst(flame_ramp, 1, {0.35f, 0.6f}, {0.12f, 0.2f}, 0.3f, {0.5f, 0.9f}, 6, false);
  s.radius = 0.04f;
  s.spin = 1.5f;
  return s;
}

EmitterSpec brazier_ember() {
  EmitterSpec s = burst(flame_ramp, 1, {0.6f, 1.0f}, {0.015f, 0.025f}, 1.0f, {0.6f, 1.2f}, 2, false);
  s.acceleration = {0.0f, 0.4f, 0.0f};
  s.spin = 1.5f;
  return s;
}

EmitterSpec keep_smoke() {
  EmitterSpec s = burst({{0.25f, 0.23f, 0.22f, 0.0f}, {0.2f, 0.19f, 0.18f, 0.55f}, {0.16f, 0.15f, 0.15f, 0.0f}, 0.15f}, 1,
                        {2.0f, 3.0f}, {0.25f, 0.4f}, 3.0f, {0.5f, 0.8f}, 4, true);
  s.acceleration = {0.15f, 0.1f, 0.0f};
  s.spin = 0.4f;
  return s;
}

EmitterSpec damage_fire() {
  EmitterSpec s = burst(flame_ramp, 1, {0.3f, 0.55f}, {0.15f, 0.25f}, 0.4f, {0.6f, 1.0f}, 6, false);
  s.radius = 0.08f;
  s.spin = 1.5f;
  return s;
}

EmitterSpec hit_dust() {
  EmitterSpec s = burst({{0.55f, 0.5f, 0.45f, 0.0f}, {0.5f, 0.45f, 0.4f, 0.5f}, {0.45f, 0.4f, 0.36f, 0.0f}, 0.15f}, 6,
                        {0.6f, 1.0f}, {0.3f, 0.5f}, 2.0f, {0.6f, 1.4f}, 12, true);
  s.radius = 0.8f;
  s.drag = 2.0f;
  s.shape = vfx::EmitShape::Hemisphere;
  return s;
}

// With 20 lives at most, 14 left (0.7) gives no smoke, 13 (0.65) gives two points and 6 (0.3)
// gives all. The minimum covers a keep with fewer than two points.
std::size_t smoking_points(float f, std::size_t points) {
  if (f < 0.34f) return points;
  if (f < 0.67f) return std::min<std::size_t>(2, points);
  return 0;
}

// The three weights add up to 1, so the sum of sines stays within -1 and 1 and the factor within
// 0.82 plus or minus 0.18. Raising one weight alone would break the range the header promises.
float flicker_intensity(float base, float l, float t) {
  return base * (0.82f + 0.18f * (0.5f * std::sin(11.0f * t + l) + 0.3f * std::sin(2.3f * l + 23.0f * t) +
                                  0.2f * std::sin(l + 5.0f * t)));
}

// The yaw swings around 0.4 and stays between 0.05 and 0.75, so a banner never crosses to the
// other side. The nod takes no phase: all banners nod together.
glm::quat sway_rotation(float p, float t) {
  const float yaw = 0.4f + 0.25f * std::sin(2.2f * t + p) + 0.1f * std::sin(p + 3.7f * t);
  return glm::angleAxis(yaw, glm::vec3(0.0f, 1.0f, 0.0f)) *
         glm::angleAxis(0.06f * std::sin(1.3f * t), glm::vec3(1.0f, 0.0f, 0.0f));
}

void update_landmark_fx(Res<Time> time, Res<sim_bridge::FrameEvents> frame, Res<kr_sim::sim::Sim> sim,
                        Res<state::HudStats> hud, ResMut<vfx::Vfx> effects, Query<GateFx&> gates,
                        Query<KeepFx&> keeps) {
  vfx::Vfx& v = *effects;
  const float dt = time->delta_secs(), t = time->elapsed_secs();
  for (const kr_sim::sim::SimEvent& e : frame->events) {
    if (const auto spawned = e.get<kr_sim::sim::event::EnemySpawned>()) {
      // The event carries only an id, and the enemy may no longer be found under it; then no gate
      // flashes.
      const kr_sim::sim::SimEnemy* enemy = sim->enemy(spawned->enemy);
      if (!enemy) continue;
      // Sets the timer and doesn't add to it, so several spawns at one gate in a frame give a
      // single flash.
      if (GateFx* gate = nearest_gate(gates, {enemy->position.x, 0.0f, enemy->position.z})) gate->flash = 0.35f;
    } else if (e.is<kr_sim::sim::event::EnemyLeaked>()) {
      // The event isn't matched to a keep: every keep shows the hit.
      keeps.for_each([](Mut<KeepFx> keep) { keep->hit = 0.6f; });
    }
  }
  gates.for_each([&](Mut<GateFx> gate) { gate_effects(v, *gate, t, dt); });
  // Without a maximum the keep counts as whole, which also avoids a division by zero. Lives below
  // zero count as none.
  const float f = hud->max_lives > 0
                      ? static_cast<float>(std::max(hud->lives, 0)) / static_cast<float>(hud->max_lives)
                      : 1.0f;
  keeps.for_each([&](Mut<KeepFx> keep) { keep_effects(v, *keep, f, t, dt); });
}

// Both values are computed from the stored base and phase, not from last frame's result, so
// nothing drifts. Any other rotation given to a banner is overwritten here.
void animate_lights_and_banners(Res<Time> time, Query<engine::render::PointLight&, const Flicker&> lights,
                                Query<Transform&, const Sway&> banners) {
  const float t = time->elapsed_secs();
  lights.for_each([&](Mut<engine::render::PointLight> light, const Flicker& flicker) {
    light->intensity = flicker_intensity(flicker.base, flicker.phase, t);
  });
  banners.for_each([&](Mut<Transform> transform, const Sway& sway) { transform->rotation = sway_rotation(sway.phase, t); });
}

void register_landmarks(App& app) {
  app.add_systems(Update, system(update_landmark_fx, "update_landmark_fx").in_set(sim_bridge::SimVisualsSet{}));
  app.add_systems(Update, system(animate_lights_and_banners, "animate_lights_and_banners"));
}

}  // namespace kestrune::visuals::landmarks
