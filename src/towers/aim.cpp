/*
 * Points turret tops at what their towers shoot and plays the kick of a shot. aim_on_fire reads
 * the frame's launch events, sets the turret's rotation at once and starts either its throw arm or
 * its Recoil. aim_turrets moves the same rotation by a limited step toward the current target, and
 * decay_recoil turns the amount a shot left behind into an offset along that rotation.
 */
#include "towers/aim.hpp"

#include "towers/tower_view.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace kestrune::towers {
namespace {

using engine::ecs::Entity;
using engine::ecs::Mut;
using engine::transform::Transform;

// The ground direction of a shot: from its launch point to its target point, or else from the
// tower to its current target; none when neither is known or it has no length.
std::optional<glm::vec2> shot_direction(const kr_sim::sim::Sim& sim, std::uint32_t tower_id, std::uint32_t projectile_id) {
  glm::vec2 d{0.0f};
  bool found = false;
  for (const auto& p : sim.projectiles) {
    if (p.id != projectile_id) continue;
    d = {p.target_position.x - p.origin.x, p.target_position.z - p.origin.z};
    found = true;
    break;
  }
  // The event names its projectile by id, and the list may hold no such id; the tower's present
  // target then stands in.
  if (!found) {
    const kr_sim::sim::SimTower* tower = sim.tower(tower_id);
    const kr_sim::sim::SimEnemy* enemy = tower && tower->target ? sim.enemy(*tower->target) : nullptr;
    if (!enemy) return std::nullopt;
    d = {enemy->position.x - tower->position.x, enemy->position.z - tower->position.z};
  }
  // atan2(0, 0) would give angle 0 and swing the turret to +z.
  if (d.x == 0.0f && d.y == 0.0f) return std::nullopt;
  return d;
}

}  // namespace

glm::quat yaw_toward(glm::vec2 direction) {
  // direction.y holds world z, and the quaternion takes w first. For (1, 0) theta is pi/2, so w
  // and y are about 0.707, which turns +z onto +x.
  const float theta = std::atan2(direction.x, direction.y);
  return {std::cos(theta / 2.0f), 0.0f, std::sin(theta / 2.0f), 0.0f};
}

float turn_rate(std::string_view kind) {
  if (kind == "skyhunter") return 10.0f;
  if (kind == "catapult") return 7.0f;
  return 16.0f;
}

glm::quat turn_toward(glm::quat from, glm::quat to, float max_angle) {
  float dot = glm::dot(from, to);
  // The dot product is the cosine of half the angle. Its sign is dropped because q and -q are the
  // same rotation, and the cap at 1 keeps rounding from making acos return NaN.
  const float angle = 2.0f * std::acos(std::min(std::abs(dot), 1.0f));
  // Returning `to` itself ends the turn on exact bits, which lets the memcmp in aim_turrets
  // settle, and keeps a zero angle out of the division below.
  if (angle <= 0.0001f) return to;
  const float t = std::clamp(max_angle / angle, -1.0f, 1.0f);
  if (dot < 0.0f) {
    to = -to;
    dot = -dot;
  }
  if (dot > 0.9999999f) return glm::normalize(from + (to - from) * t);
  return glm::slerp(from, to, t);
}

void aim_on_fire(engine::prelude::Res<sim_bridge::FrameEvents> frame, engine::prelude::Res<sim_bridge::SimEntities> entities,
                 engine::prelude::Res<kr_sim::sim::Sim> sim, engine::prelude::Query<const Tower&> towers,
                 engine::prelude::Query<Entity, const TurretTop&, Transform&, Recoil&> turrets,
                 engine::prelude::Query<const engine::prelude::Parent&, visuals::tower_models::ThrowArm&> arms) {
  for (const kr_sim::sim::SimEvent& e : frame->events) {
    const auto launched = e.get<kr_sim::sim::event::ProjectileLaunched>();
    if (!launched) continue;
    const auto view = entities->towers.find(launched->tower);
    if (view == entities->towers.end()) continue;
    const Tower* tower = towers.get(view->second);
    // Seconds between shots: a fire rate of 2 gives 0.5, and the floor of 0.01 limits the cycle to
    // 100.
    const float cycle = tower ? 1.0f / std::max(tower->fire_rate, 0.01f) : 1.0f;
    const auto direction = shot_direction(*sim, launched->tower, launched->projectile);
    turrets.for_each([&](Entity turret, const TurretTop& top, Mut<Transform> transform, Mut<Recoil> recoil) {
      if (top.tower != view->second) return;
      if (direction) transform->rotation = yaw_toward(*direction);
      bool armed = false;
      arms.for_each([&](const engine::prelude::Parent& parent, Mut<visuals::tower_models::ThrowArm> arm) {
        if (parent.entity != turret) return;
        arm->progress = 0.0f;
        arm->cycle = cycle;
        armed = true;
      });
      // A turret with an arm shows the shot by the throw, so its Recoil is left as it was.
      if (!armed) recoil->amount = 1.0f;
    });
  }
}

void aim_turrets(engine::prelude::Res<kr_sim::sim::Sim> sim, engine::prelude::Res<engine::prelude::Time> time,
                 engine::prelude::Query<engine::prelude::Entity, Tower&> towers,
                 engine::prelude::Query<const TurretTop&, Transform&> turrets,
                 engine::prelude::Local<std::vector<TowerAim>> aims) {
  refresh_towers(towers, *sim);
  aims->clear();
  towers.for_each([&](Entity view, Mut<Tower> tower) {
    const kr_sim::sim::SimTower* s = sim->tower(tower.bypass_change_detection().sim_id);
    if (!s || !s->target) return;
    const kr_sim::sim::SimEnemy* enemy = sim->enemy(*s->target);
    if (!enemy) return;
    aims->push_back({view, {enemy->position.x - s->position.x, enemy->position.z - s->position.z},
                     turn_rate(tower.bypass_change_detection().id)});
  });
  const auto by_view = [](const TowerAim& a, const TowerAim& b) { return a.view < b.view; };
  std::sort(aims->begin(), aims->end(), by_view);
  const float dt = time->delta_secs();
  turrets.for_each([&](const TurretTop& top, Mut<Transform> transform) {
    const auto aim = std::lower_bound(aims->begin(), aims->end(), TowerAim{top.tower, {}, 0.0f}, by_view);
    // lower_bound finds the first view not less than top.tower, which may be another tower's, so
    // the entity is compared as well.
    if (aim == aims->end() || aim->view != top.tower || (aim->direction.x == 0.0f && aim->direction.y == 0.0f))
      return;
    // At a rate of 16 and a frame of 1/60 s the step is at most about 0.27 radians.
    const glm::quat next = turn_toward(transform.get().rotation, yaw_toward(aim->direction), aim->rate * dt);
    // A turret already facing a still target keeps its rotation and is not placed again.
    if (std::memcmp(&transform.get().rotation, &next, sizeof next) != 0) transform->rotation = next;
  });
}

void decay_recoil(engine::prelude::Res<engine::prelude::Time> time,
                  engine::prelude::Query<Transform&, Recoil&> turrets) {
  const float dt = time->delta_secs();
  turrets.for_each([&](Mut<Transform> transform, Mut<Recoil> recoil) {
    // The step that brings amount to 0 still writes the translation, exactly at rest; later frames
    // leave the turret alone.
    if (recoil->amount <= 0.0f) return;
    // A full kick lasts 1/6 s. The offset falls with the square: 0.12 back at amount 1, 0.03 at
    // 0.5.
    recoil->amount = std::max(recoil->amount - 6.0f * dt, 0.0f);
    transform->translation =
        recoil->rest + (transform->rotation * glm::vec3(0.0f, 0.0f, -1.0f)) * (0.12f * recoil->amount * recoil->amount);
  });
}

}  // namespace kestrune::towers
