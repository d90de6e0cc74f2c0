#pragma once
// The effects of abilities that act over time or on many things at once: holy-strike bolts, the
// time-rift field, the gold rush's bursts, glints and coins, and the war horn at every tower.
#include "visuals/ability_fx/event_fx.hpp"

#include "towers/tower.hpp"

#include <unordered_map>
#include <utility>
#include <vector>

namespace kestrune::visuals::ability_fx {

// Where the enemies killed this frame stood, caught before their ids leave SimEntities.
struct KillPoints {
  std::unordered_map<std::uint32_t, glm::vec3> points;
};

// An enemy's point for effects: its view raised by 0.85 of its bar height; none without a view.
std::optional<glm::vec3> enemy_point(std::uint32_t id, const sim_bridge::SimEntities& entities,
                                     const EnemyPoseQuery& enemies);

struct TowerPoint {
  glm::vec3 ground{0.0f};
  glm::vec3 turret{0.0f};
};

using TurretRestQuery = engine::prelude::Query<const towers::TurretTop&, const towers::Recoil&>;

// Each simulation tower with a view and a turret top, in the simulation's order.
std::vector<TowerPoint> tower_points(const kr_sim::sim::Sim& sim, const sim_bridge::SimEntities& entities,
                                     const TurretRestQuery& turrets);

// Before the enemy views are unmapped.
void record_kill_points(engine::prelude::Res<sim_bridge::FrameEvents> frame,
                        engine::prelude::Res<sim_bridge::SimEntities> entities, EnemyPoseQuery enemies,
                        engine::prelude::ResMut<KillPoints> kills);

void ability_fx_tick(engine::prelude::Res<engine::prelude::Time> time, engine::prelude::Res<sim_bridge::FrameEvents> frame,
                     engine::prelude::Res<kr_sim::sim::Sim> sim, engine::prelude::Res<sim_bridge::SimEntities> entities,
                     TurretRestQuery turrets, EnemyPoseQuery enemies, engine::prelude::Res<KillPoints> kills,
                     engine::prelude::ResMut<vfx::Vfx> vfx);

}  // namespace kestrune::visuals::ability_fx
