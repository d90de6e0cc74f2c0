#pragma once
// The tower effects without a projectile: beams of beam towers, splashes and bubbles of ground
// pools, and the link beams and pulse rings of support towers.
#include "audio/sfx.hpp"
#include "enemies/components.hpp"
#include "sim_bridge/frame_events.hpp"
#include "towers/tower.hpp"
#include "visuals/tower_models/weapon_rig.hpp"
#include "visuals/vfx/mod/vfx.hpp"

#include "engine/prelude.hpp"
#include "kr_sim/sim/sim.hpp"

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace kestrune::visuals::tower_fx {

using TurretQuery = engine::prelude::Query<const towers::TurretTop&, const towers::Recoil&,
                                           const engine::prelude::Transform&, const tower_models::WeaponRig&>;

// A tower view's muzzle (following the turret's aim, not its recoil), rest point and variant.
struct ViewMuzzle {
  engine::prelude::Entity view;
  glm::vec3 point;
  glm::vec3 rest;
  std::uint8_t variant;
};

// The towers that beamed in the previous frame, sorted, and lists kept for the next frame.
struct BeamingTowers {
  std::vector<std::uint32_t> ids;
  std::vector<std::uint32_t> now;
  std::vector<ViewMuzzle> muzzles;
};

// Seconds until each support tower's next pulse ring, by simulation id.
struct PulseTimers {
  std::unordered_map<std::uint32_t, float> seconds;
  std::vector<ViewMuzzle> muzzles;
};

// The colour of a support tower's pulse ring by its model variant.
glm::vec4 pulse_color(std::uint8_t variant);

// The pulse ring of a support tower of effective range `range`, lying flat on the ground.
vfx::EmitterSpec pulse_ring(std::uint8_t variant, float range);

void draw_tower_beams(engine::prelude::Res<kr_sim::sim::Sim> sim, engine::prelude::Res<sim_bridge::SimEntities> entities,
                      TurretQuery turrets,
                      engine::prelude::Query<const engine::prelude::Transform&, const enemies::Enemy&> enemies,
                      engine::prelude::Res<engine::prelude::Time> time, engine::prelude::ResMut<vfx::Vfx> vfx,
                      engine::prelude::MessageWriter<audio::PlaySfxAt> sounds,
                      engine::prelude::Local<BeamingTowers> beaming);

void pool_fx(engine::prelude::Res<sim_bridge::FrameEvents> frame, engine::prelude::Res<kr_sim::sim::Sim> sim,
             engine::prelude::Res<engine::prelude::Time> time, engine::prelude::ResMut<vfx::Vfx> vfx);

void support_tower_fx(engine::prelude::Res<kr_sim::sim::Sim> sim, engine::prelude::Res<sim_bridge::SimEntities> entities,
                      TurretQuery turrets, engine::prelude::Res<engine::prelude::Time> time,
                      engine::prelude::ResMut<vfx::Vfx> vfx, engine::prelude::Local<PulseTimers> timers);

// After SimVisualsSet and before the effect meshes are built.
void register_tower_fx(engine::app::App& app);

}  // namespace kestrune::visuals::tower_fx
