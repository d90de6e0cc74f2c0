/*
 * Moves enemy views and their health bars to match the simulation once per frame. The views pass
 * reads the simulation enemy behind a view, sets the view's transform and visibility, and leaves a
 * BarRecord under the view's entity. The bars pass and the fills pass then look that record up, so
 * the views pass has to run first. Transforms and visibility for all three passes go through the
 * one `placed` query. step_squash advances the hit spring kept in the Enemy component, which
 * sync_enemies kicks.
 */
#include "enemies/placement.hpp"

#include "visuals/particles/particle.hpp"
#include "visuals/vfx/mod/rng.hpp"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace kestrune::enemies {

using engine::ecs::Entity;
using engine::transform::Transform;
using engine::transform::Visibility;

namespace {

constexpr float ground_lift = 0.18f;

// Apart from the effect generator, so puffs never shift the effects' random sequence.
std::uint64_t& thread_generator() {
  // The state outlives the call, so the sequence carries on from frame to frame; a thread that
  // uses it first starts from the same seed.
  thread_local std::uint64_t state = 0xbb67ae8584caa73bull;
  return state;
}

}  // namespace

void step_squash(float& squash, float& velocity, float dt) {
  // Exact zero is a safe test for rest because the end of this function snaps small values to it.
  if (squash == 0.0f && velocity == 0.0f) return;
  // A 16.7 ms frame gives ceil(4.17) = 5 steps of about 3.3 ms. Above 64 ms the count stays at 16
  // and the steps grow longer. A dt of zero still gives one step, which avoids dividing by zero.
  const int n = std::clamp(static_cast<int>(std::ceil(dt / 0.004f)), 1, 16);
  const float h = dt / static_cast<float>(n);
  for (int i = 0; i < n; ++i) {
    // Velocity is updated before squash uses it, which keeps a stiff spring steadier than the
    // reverse order. Stiffness 676 and damping 28.6 give a damping ratio of 0.55, so the model
    // overshoots a little before it settles.
    velocity += (-676.0f * squash - 28.6f * velocity) * h;
    squash = std::clamp(squash + velocity * h, -0.07f, 0.07f);
  }
  if (std::abs(squash) < 0.0001f && std::abs(velocity) < 0.001f) {
    squash = 0.0f;
    velocity = 0.0f;
  }
}

void place_enemies(
    engine::ecs::Commands commands, engine::ecs::Res<engine::time::Time> time, engine::ecs::Res<kr_sim::sim::Sim> sim,
    std::optional<engine::ecs::Res<VisualAssets>> assets,
    engine::ecs::ResMut<engine::assets::Assets<engine::render::StandardMaterial>> materials,
    engine::ecs::ResMut<visuals::GlowCache> glow,
    engine::ecs::Query<const engine::transform::GlobalTransform&, engine::ecs::With<input::MainCamera>> cameras,
    engine::ecs::Query<Entity, Enemy&> views, engine::ecs::Query<Entity, const FloatingHealthBar&> bars,
    engine::ecs::Query<Entity, const FloatingHealthBarFill&, engine::render::MeshMaterial3d&> fills,
    PlacedQuery placed, engine::ecs::Local<BarRecords> records) {
  if (!assets) return;
  if (sim->enemies.empty()) return;
  // Identity (w comes first), used when there is no main camera.
  glm::quat camera_rotation(1.0f, 0.0f, 0.0f, 0.0f);
  for (const auto& camera : cameras) {
    glm::vec3 scale, translation;
    camera.to_scale_rotation_translation(scale, camera_rotation, translation);
    break;
  }
  const glm::vec3 right = camera_rotation * glm::vec3(1.0f, 0.0f, 0.0f);
  const glm::vec3 back = camera_rotation * glm::vec3(0.0f, 0.0f, 1.0f);
  const float dt = time->delta_secs();
  // Share of the remaining lane distance covered this frame: about 0.083 at 60 frames per second.
  // The cap at 1 stops a frame longer than 0.2 s from overshooting the target.
  const float k = std::min(5.0f * dt, 1.0f);
  std::optional<engine::render::Handle<engine::render::StandardMaterial>> frost;

  records->clear();
  views.for_each([&](Entity entity, auto enemy_ref) {
    const kr_sim::sim::SimEnemy* found = sim->enemy(enemy_ref.get().sim_id);
    // Without a record, this view's bars are left as they were.
    if (!found) return;
    auto spot = placed.get(entity);
    if (!spot) return;
    auto& [transform, visibility] = *spot;
    const kr_sim::sim::SimEnemy& sim_enemy = *found;
    Enemy& enemy = *enemy_ref;
    visibility.set_if_neq(sim_enemy.is_burrowed ? Visibility::hidden : Visibility::inherited);
    const float dx = sim_enemy.direction.x, dz = sim_enemy.direction.z;
    const float s = enemy.lane * (enemy.is_flying ? 0.9f : 0.38f);
    // The heading turned a quarter circle in the ground plane: heading +Z (0, 1) with s = 0.38
    // gives (-0.38, 0, 0). A zero heading eases the view back to the middle of the path.
    const glm::vec3 target{-dz * s, 0.0f, dx * s};
    enemy.lane_offset = enemy.lane_offset * (1.0f - k) + target * k;
    Transform& t = *transform;
    t.translation = {sim_enemy.position.x + enemy.lane_offset.x, enemy.y_offset + ground_lift + enemy.lane_offset.y,
                     sim_enemy.position.z + enemy.lane_offset.z};
    // Models face +Z, so heading +X gives atan2(1, 0), a quarter turn. A zero heading keeps the
    // last rotation.
    if (dx != 0.0f || dz != 0.0f) t.rotation = glm::angleAxis(std::atan2(dx, dz), glm::vec3(0.0f, 1.0f, 0.0f));
    step_squash(enemy.squash, enemy.squash_velocity, dt);
    // Widening by half the squash roughly keeps the volume: 0.07 gives 0.93 high and 1.035 wide, a
    // product of about 0.996.
    t.scale = enemy.model_scale *
              glm::vec3(1.0f + 0.5f * enemy.squash, 1.0f - enemy.squash, 1.0f + 0.5f * enemy.squash);
    if (sim_enemy.slow_timer > 0.0f && sim_enemy.slow_amount > 0.0f) {
      enemy.slow_fx_timer += dt;
      if (enemy.slow_fx_timer >= 0.12f) {
        enemy.slow_fx_timer = 0.0f;
        if (!frost)
          frost = visuals::glow_material(*glow, *materials, engine::render::Color::srgb(0.6f, 0.92f, 1.0f), 2.5f);
        std::uint64_t& rng = thread_generator();
        // Drawn in separate statements because the order in which call arguments are evaluated is
        // unspecified.
        const float r1 = visuals::vfx::next_random(rng);
        const float r2 = visuals::vfx::next_random(rng);
        const float r3 = visuals::vfx::next_random(rng);
        visuals::particles::Particle puff;
        puff.velocity = {0.0f, 0.8f, 0.0f};
        puff.drag = 1.0f;
        puff.remaining = 0.6f;
        puff.lifetime = 0.6f;
        puff.size = 0.06f;
        const glm::vec3 at = t.translation + glm::vec3(r1 - 0.5f, r2 * 0.6f + 0.2f, r3 - 0.5f) * 0.8f;
        visuals::particles::spawn_particle(commands, assets->get().particle_mesh, *frost, at, puff);
      }
    }
    // The bar height is added unscaled, so squash does not make the bar bob.
    records->insert(entity, {t.translation + glm::vec3(0.0f, enemy.bar_height, 0.0f),
                  health_share(sim_enemy.health, sim_enemy.max_health), enemy.bar_width, sim_enemy.is_burrowed});
  });

  const auto bar_visibility = [](const BarRecord& r) {
    return r.share >= 0.999f || r.hidden ? Visibility::hidden : Visibility::inherited;
  };
  bars.for_each([&](Entity entity, const FloatingHealthBar& bar) {
    const BarRecord* record = records->find(bar.view);
    if (!record) return;
    auto spot = placed.get(entity);
    if (!spot) return;
    auto& [transform, visibility] = *spot;
    const Visibility shown = bar_visibility(*record);
    visibility.set_if_neq(shown);
    // A hidden bar is not drawn: it is placed again in the frame it shows, not marked moved
    // every frame while its enemy is unhurt.
    if (shown == Visibility::hidden) return;
    transform->translation = record->anchor;
    transform->rotation = camera_rotation;
    transform->scale = {record->width, 1.0f, 1.0f};
  });
  fills.for_each([&](Entity entity, const FloatingHealthBarFill& fill, auto material) {
    const BarRecord* record = records->find(fill.view);
    if (!record) return;
    auto spot = placed.get(entity);
    if (!spot) return;
    auto& [transform, visibility] = *spot;
    const BarRecord& r = *record;
    const Visibility shown = bar_visibility(r);
    visibility.set_if_neq(shown);
    if (shown == Visibility::hidden) return;
    transform->rotation = camera_rotation;
    transform->scale = {r.share * r.width, 1.0f, 1.0f};
    // The fill shrinks about its centre, so it is shifted to hold its left edge. With share 0.5
    // and width 1 the half width is 0.255 and the shift 0.255, leaving the edge at -0.51. The 0.01
    // towards the camera keeps it in front of the back quad.
    transform->translation = r.anchor - right * ((1.0f - r.share) * 0.51f * r.width) + back * 0.01f;
    const engine::render::MeshMaterial3d wanted{assets->get().fill_materials[fill_index(r.share)]};
    material.set_if_neq(wanted);
  });
}

}  // namespace kestrune::enemies
