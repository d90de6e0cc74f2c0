/*
 * Turns the simulation's launch and hit events into visible shots and keeps those shots on their
 * simulated positions. A launch fires the turret's rig, starts the trail, spawns the view and
 * records its entity under the simulation id; a hit looks that entity up, ends the trail, removes
 * the view and plays the impact. In between, the per-frame update finds the simulated shot by the
 * id stored in the view and derives height, velocity and rotation from it. Spawns go through
 * commands, so a view's components cannot be read back in the pass that creates it.
 */
#include "projectiles/projectile.hpp"

#include "visuals/mod/wyrand.hpp"
#include "visuals/tower_models/tower_variant.hpp"
#include "visuals/vfx/presets/projectile.hpp"

#include "engine/app/schedules.hpp"
#include "engine/render/components.hpp"
#include "engine/render/light.hpp"

#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace kestrune::projectiles {
namespace {

using engine::ecs::Entity;
using engine::ecs::Mut;
using engine::transform::Transform;
using visuals::tower_models::WeaponRig;

// The alpha applies at the head of the trail only; projectile_trail fades the same colour to 0 at
// the tail.
struct TrailRow {
  glm::vec3 color;
  float alpha;
  float width;
  float lifetime;
};

// By variant 0 to 17; a width of 0 means no trail.
constexpr TrailRow trail_rows[18] = {
    {{4.0f, 2.88f, 1.28f}, 1.0f, 0.07f, 0.09f},   {{6.0f, 5.1f, 3.3f}, 1.0f, 0.13f, 0.16f},
    {{4.0f, 2.88f, 1.28f}, 1.0f, 0.05f, 0.07f},   {{0.0f, 0.0f, 0.0f}, 0.0f, 0.0f, 0.0f},
    {{3.0f, 1.35f, 0.3f}, 0.9f, 0.28f, 0.14f},    {{0.0f, 0.0f, 0.0f}, 0.0f, 0.0f, 0.0f},
    {{1.925f, 3.15f, 3.5f}, 1.0f, 0.14f, 0.18f},  {{1.925f, 3.15f, 3.5f}, 1.0f, 0.14f, 0.18f},
    {{2.25f, 4.0f, 5.0f}, 1.0f, 0.18f, 0.22f},    {{2.88f, 1.6f, 4.0f}, 1.0f, 0.18f, 0.2f},
    {{4.25f, 3.5f, 5.0f}, 1.0f, 0.16f, 0.18f},    {{2.75f, 0.9f, 5.0f}, 1.0f, 0.3f, 0.26f},
    {{4.0f, 1.2f, 0.88f}, 1.0f, 0.1f, 0.22f},     {{3.5f, 1.925f, 0.7f}, 1.0f, 0.1f, 0.18f},
    {{5.0f, 2.5f, 1.25f}, 1.0f, 0.15f, 0.28f},    {{0.945f, 2.1f, 0.525f}, 0.8f, 0.1f, 0.2f},
    {{0.945f, 2.1f, 0.525f}, 0.8f, 0.1f, 0.2f},   {{1.785f, 2.1f, 0.42f}, 0.8f, 0.1f, 0.2f},
};

// Variants 11 and 14 have colours of their own and the others share the orange one. Shadows stay
// off, since each lit shot in flight carries one of these lights.
engine::render::PointLight shot_light(std::uint8_t variant) {
  engine::render::PointLight light;
  light.color = variant == 11   ? engine::render::Color::srgb(0.6f, 0.3f, 1.0f)
                : variant == 14 ? engine::render::Color::srgb(1.0f, 0.4f, 0.3f)
                                : engine::render::Color::srgb(1.0f, 0.5f, 0.2f);
  light.intensity = 40000.0f;
  light.range = 4.0f;
  light.radius = 0.0f;
  light.shadows_enabled = false;
  return light;
}

// The z part is fixed at 1 before normalising, so the vector can never have zero length. The
// generator is kept per thread with a constant seed, so each call continues one repeatable
// sequence instead of restarting it.
glm::vec3 tumble_axis() {
  thread_local visuals::Wyrand random{0x70776572u};
  const float a = random.next_f32(), b = random.next_f32();
  return glm::normalize(glm::vec3(a - 0.5f, b - 0.5f, 1.0f));
}

// Gives none for a tower that is gone, has no branch, or holds a branch index outside the kind's
// list; the caller then gets the variant of the unbranched kind.
std::optional<std::string_view> chosen_branch(const kr_sim::config::TowerConfig& kind, const kr_sim::sim::SimTower* tower) {
  if (!tower || !tower->branch || *tower->branch >= kind.branches.size()) return std::nullopt;
  return kind.branches[*tower->branch].id;
}

// Fires the first turret top of `view` that has a rig: takes its next slot and returns the
// launch offset of that slot in the turret's space and the turret's rest point.
std::optional<std::pair<glm::vec3, glm::vec3>> fire_rig(
    engine::prelude::Query<const towers::TurretTop&, const towers::Recoil&, WeaponRig&>& turrets, Entity view,
    float cycle) {
  std::optional<std::pair<glm::vec3, glm::vec3>> fired;
  turrets.for_each([&](const towers::TurretTop& top, const towers::Recoil& recoil, Mut<WeaponRig> rig) {
    // The loop cannot be left early, so once one rig has fired the remaining turrets are passed
    // over.
    if (fired || top.tower != view) return;
    // The slots take turns, wrapping at the size of since_fired, which must not be 0. With two
    // slots a stored 2 gives slot 0 and stores 1, so the next shot uses slot 1. A slot without a
    // muzzle entry launches from the turret's rest point.
    const std::size_t slot = rig->next_muzzle % rig->since_fired.size();
    rig->next_muzzle = slot + 1;
    rig->since_fired[slot] = 0.0f;
    rig->reload_time = cycle;
    fired.emplace(slot < rig->muzzles.size() ? rig->muzzles[slot] : glm::vec3(0.0f), recoil.rest);
  });
  return fired;
}

}  // namespace

// The range test has to come first, because it keeps the table lookup inside its 18 rows.
std::optional<visuals::vfx::TrailStyle> projectile_trail(std::uint8_t variant) {
  if (variant >= 18 || trail_rows[variant].width == 0.0f) return std::nullopt;
  const TrailRow& r = trail_rows[variant];
  visuals::vfx::TrailStyle style;
  style.head_color = glm::vec4(r.color, r.alpha);
  style.tail_color = glm::vec4(r.color, 0.0f);
  style.width = r.width;
  style.lifetime = r.lifetime;
  style.blended = false;
  return style;
}

// Builds an orthonormal basis with z along the direction and x level with the ground. The
// direction must not be zero, as it is normalised unchecked. Straight up or down the cross product
// with +y vanishes, so x falls back to the world's +x.
glm::quat facing(glm::vec3 direction) {
  const glm::vec3 z = glm::normalize(direction);
  glm::vec3 x = glm::cross(glm::vec3(0.0f, 1.0f, 0.0f), z);
  x = glm::dot(x, x) > 1e-12f ? glm::normalize(x) : glm::vec3(1.0f, 0.0f, 0.0f);
  return glm::quat_cast(glm::mat3(x, glm::cross(z, x), z));
}

// Adds a parabola to the straight line between both heights; it is 0 at u = 0 and u = 1, so the
// shot still starts and ends at the given heights. The peak is 0.35 times the distance, held
// between 1 and 4: a flight of 10 rises 3.5 at u = 0.5, one of 20 rises 4.
float flight_height(float start, float end, float u, float distance, bool lobbed) {
  float h = start + (end - start) * u;
  if (lobbed) h += (1.0f - u) * (std::min(4.0f, std::max(1.0f, 0.35f * distance)) * 4.0f * u);
  return h;
}

void sync_projectile_events(
    engine::prelude::Commands commands, engine::prelude::Res<sim_bridge::FrameEvents> frame,
    engine::prelude::Res<kr_sim::sim::Sim> sim,
    std::optional<engine::prelude::Res<visuals::tower_models::TowerParts>> parts,
    engine::prelude::Res<save::GameSettings> settings, engine::prelude::ResMut<sim_bridge::SimEntities> entities,
    engine::prelude::ResMut<visuals::vfx::Vfx> vfx,
    engine::prelude::Query<const towers::TurretTop&, const towers::Recoil&, WeaponRig&> turrets,
    engine::prelude::Query<const Projectile&> projectiles) {
  // Without the part library there is no mesh or material to spawn, so this frame's launches and
  // hits pass without any effect.
  if (!parts) return;
  // Trails of this frame's launches: a shot that also hits in this frame has no view yet to end
  // its trail through.
  std::unordered_map<std::uint32_t, std::uint32_t> new_trails;
  for (const kr_sim::sim::SimEvent& e : frame->events) {
    if (const auto launched = e.get<kr_sim::sim::event::ProjectileLaunched>()) {
      const auto shot = std::find_if(sim->projectiles.begin(), sim->projectiles.end(),
                                     [&](const kr_sim::sim::SimProjectile& p) { return p.id == launched->projectile; });
      // The event carries only ids, and the origin, target and tower type come from the simulated
      // shot. When that shot is no longer in the list, the launch gets no view, trail or rig
      // firing.
      if (shot == sim->projectiles.end()) continue;
      const kr_sim::config::TowerConfig& kind = sim->config->towers.at(shot->tower_type);
      const kr_sim::sim::SimTower* tower = sim->tower(launched->tower);
      const std::uint8_t variant = visuals::tower_models::tower_variant(kind.id, chosen_branch(kind, tower));
      const visuals::tower_models::ProjectileStyle& style = projectile_style(**parts, variant);
      // The time between two shots, handed to the rig as its reload time: a fire rate of 2 gives
      // 0.5. The floor of 0.01 limits it to 100 and prevents a division by zero.
      const float cycle = tower ? 1.0f / std::max(tower->fire_rate, 0.01f) : 1.0f;
      const float aim_height = shot->target_flying ? flying_aim_height : ground_aim_height;
      const glm::vec3 aim{shot->target_position.x, aim_height, shot->target_position.z};
      // The yaw is measured from +z, the forward axis of the models: a target straight along +x
      // gives a quarter turn, which carries +z onto +x.
      const float yaw = std::atan2(shot->target_position.x - shot->origin.x, shot->target_position.z - shot->origin.z);
      const glm::quat q = glm::angleAxis(yaw, glm::vec3(0.0f, 1.0f, 0.0f));
      // This point at height 1.5 serves when the tower has no view or no rig. Otherwise the muzzle
      // offset is turned by the yaw towards the target and added to the turret's rest point.
      glm::vec3 launch{shot->position.x, 1.5f, shot->position.z};
      if (const auto view = entities->towers.find(launched->tower); view != entities->towers.end()) {
        if (const auto fired = fire_rig(turrets, view->second, cycle)) launch = fired->second + q * fired->first;
      }
      const glm::vec3 to_aim = aim - launch;
      const float length = glm::length(to_aim);
      // A launch point exactly on the aim point has no direction; +z stands in, so that facing
      // never receives a zero vector.
      const glm::vec3 d = length > 0.0f && std::isfinite(length) ? to_aim / length : glm::vec3(0.0f, 0.0f, 1.0f);
      // For tumbling shots the burst points 45 degrees upwards, level forward plus up, to suit the
      // lobbed arc. The view itself is still spawned facing the aim point.
      const glm::vec3 direction = style.tumbles ? glm::normalize(q * glm::vec3(0.0f, 0.0f, 1.0f) + glm::vec3(0.0f, 1.0f, 0.0f)) : d;
      visuals::vfx::projectile_launch(*vfx, variant, launch, direction);
      std::optional<std::uint32_t> trail;
      if (const auto style_of_trail = projectile_trail(variant)) {
        trail = vfx->start_trail(*style_of_trail, launch);
        new_trails[launched->projectile] = *trail;
      }
      // The Projectile values are given by position and must follow the order of its fields. The
      // launch height and aim height stored here are the two ends that flight_height later runs
      // between.
      auto view = commands.spawn(Transform{launch, facing(d), style.scale}, engine::transform::Visibility::inherited,
                                 engine::render::Mesh3d{style.mesh}, engine::render::MeshMaterial3d{style.material},
                                 engine::render::NotShadowCaster{},
                                 Projectile{trail, shot->id, launch.y, aim_height, 0.0f, tumble_axis(), shot->target_flying,
                                            style.tumbles, variant});
      // The light is a child with an identity transform, so it moves with the shot and goes away
      // when the hit despawns the view recursively.
      if (style.lit && !settings->disable_bullet_lights) {
        commands.spawn(Transform{}, engine::transform::Visibility::inherited, shot_light(variant)).set_parent(view.id());
      }
      entities->projectiles.insert_or_assign(shot->id, view.id());
    } else if (const auto hit = e.get<kr_sim::sim::event::ProjectileHit>()) {
      // These are the values for a hit whose view cannot be read: the kind's unbranched variant at
      // ground height. A readable view replaces them with what was fixed at launch.
      std::uint8_t variant = visuals::tower_models::tower_variant(sim->config->towers.at(hit->tower_type).id, std::nullopt);
      float height = ground_aim_height;
      bool flying = false;
      if (const auto found = entities->projectiles.find(hit->projectile); found != entities->projectiles.end()) {
        const Entity view = found->second;
        // The record goes as soon as the hit is handled, so a second hit with the same id plays
        // its impact but cannot despawn the view twice.
        entities->projectiles.erase(found);
        if (const Projectile* p = projectiles.get(view)) {
          if (p->trail) vfx->end_trail(*p->trail);
          variant = p->variant;
          height = p->end_height;
          flying = p->target_flying;
        } else if (const auto fresh = new_trails.find(hit->projectile); fresh != new_trails.end()) {
          vfx->end_trail(fresh->second);
        }
        commands.entity(view).despawn_recursive();
      }
      visuals::vfx::projectile_impact(*vfx, variant, {hit->position.x, height, hit->position.z}, hit->splash, flying);
    }
  }
}

void sync_projectiles(engine::prelude::Res<engine::prelude::Time> time, engine::prelude::Res<kr_sim::sim::Sim> sim,
                      engine::prelude::ResMut<visuals::vfx::Vfx> vfx,
                      engine::prelude::Query<Transform&, Projectile&> projectiles) {
  if (sim->projectiles.empty()) return;
  const float dt = time->delta_secs();
  projectiles.for_each([&](Mut<Transform> transform, Mut<Projectile> projectile) {
    const kr_sim::sim::SimProjectile* found = sim->projectile(projectile->sim_id);
    if (!found) return;
    const kr_sim::sim::SimProjectile& s = *found;
    const glm::vec2 origin{s.origin.x, s.origin.z}, target{s.target_position.x, s.target_position.z},
        position{s.position.x, s.position.z};
    // Progress is the share of the origin-to-target distance already covered: with 10 in total and
    // 4 left, u is 0.6. The floor avoids dividing by zero when both points coincide, and the clamp
    // covers a shot farther from the target than its origin is.
    const float distance = std::max(glm::distance(origin, target), 0.001f);
    const float u = std::clamp(1.0f - glm::distance(position, target) / distance, 0.0f, 1.0f);
    // The ground position is two-dimensional, so its y is the world's z.
    const glm::vec3 next{position.x,
                         flight_height(projectile->start_height, projectile->end_height, u, distance, projectile->tumbles),
                         position.y};
    // Must be taken before the translation is overwritten, since it is the step from the last
    // shown position. A frame of zero length gives no velocity instead of a division by zero.
    const glm::vec3 velocity = dt > 0.0f ? (next - transform->translation) / dt : glm::vec3(0.0f);
    transform->translation = next;
    if (projectile->tumbles) {
      // Multiplying on the right spins the shot about its own local axis, at 7 radians per second.
      transform->rotation = transform->rotation * glm::angleAxis(7.0f * dt, projectile->tumble_axis);
    } else if (glm::dot(velocity, velocity) > 0.000001f) {
      // Below a speed of 0.001 the shot keeps its last rotation, because facing cannot take a zero
      // direction.
      transform->rotation = facing(velocity);
    }
    if (projectile->trail) vfx->extend_trail(*projectile->trail, next);
    visuals::vfx::projectile_flight(*vfx, projectile->variant, next, velocity, dt, projectile->puff_timer);
  });
}

// Both systems run in Update, events in the first visuals group and movement in the second.
void register_projectiles(engine::app::App& app) {
  using engine::ecs::system;
  using sim_bridge::SimVisualsGroup;
  app.add_systems(engine::app::Update,
                  system(sync_projectile_events, "sync_projectile_events").in_set(SimVisualsGroup::first));
  app.add_systems(engine::app::Update, system(sync_projectiles, "sync_projectiles").in_set(SimVisualsGroup::second));
}

}  // namespace kestrune::projectiles
