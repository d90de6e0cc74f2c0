#pragma once
// Turret aim and recoil: turrets snap to each shot and kick back (a catapult restarts its arm
// instead), turn smoothly toward their tower's target, and spring back to rest.
#include "sim_bridge/frame_events.hpp"
#include "towers/tower.hpp"
#include "visuals/tower_models/weapon_rig.hpp"

#include "engine/prelude.hpp"
#include "kr_sim/sim/sim.hpp"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>

#include <string_view>
#include <vector>

namespace kestrune::towers {

// The turn about +y that faces local +z along the ground direction (dx, dz).
glm::quat yaw_toward(glm::vec2 direction);

// Radians per second a turret of kind `kind` turns.
float turn_rate(std::string_view kind);

// `from` turned toward `to` by at most `max_angle` radians, the short way.
glm::quat turn_toward(glm::quat from, glm::quat to, float max_angle);

void aim_on_fire(engine::prelude::Res<sim_bridge::FrameEvents> frame, engine::prelude::Res<sim_bridge::SimEntities> entities,
                 engine::prelude::Res<kr_sim::sim::Sim> sim, engine::prelude::Query<const Tower&> towers,
                 engine::prelude::Query<engine::prelude::Entity, const TurretTop&, engine::prelude::Transform&, Recoil&> turrets,
                 engine::prelude::Query<const engine::prelude::Parent&, visuals::tower_models::ThrowArm&> arms);

// Where a tower's turret turns this frame; kept between frames so the list is not reallocated.
struct TowerAim {
  engine::prelude::Entity view;
  glm::vec2 direction;
  float rate;
};

// Refreshes every Tower first, then turns every turret top toward its tower's living target.
void aim_turrets(engine::prelude::Res<kr_sim::sim::Sim> sim, engine::prelude::Res<engine::prelude::Time> time,
                 engine::prelude::Query<engine::prelude::Entity, Tower&> towers,
                 engine::prelude::Query<const TurretTop&, engine::prelude::Transform&> turrets,
                 engine::prelude::Local<std::vector<TowerAim>> aims);

void decay_recoil(engine::prelude::Res<engine::prelude::Time> time,
                  engine::prelude::Query<engine::prelude::Transform&, Recoil&> turrets);

}  // namespace kestrune::towers
