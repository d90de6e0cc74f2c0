#pragma once
// Projectile views: a shot leaves its turret's muzzle with its style's mesh, a trail, a light and
// a launch burst, follows its simulation projectile (lobbed shots arc and tumble) and ends in an
// impact when it hits.
#include "save/save_data.hpp"
#include "sim_bridge/frame_events.hpp"
#include "towers/tower.hpp"
#include "visuals/tower_models/tower_parts.hpp"
#include "visuals/tower_models/weapon_rig.hpp"
#include "visuals/vfx/mod/trail.hpp"
#include "visuals/vfx/mod/vfx.hpp"

#include "engine/prelude.hpp"
#include "kr_sim/sim/sim.hpp"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <optional>

namespace kestrune::projectiles {

struct Projectile {
  std::optional<std::uint32_t> trail;
  std::uint32_t sim_id = 0;
  float start_height = 0.0f;
  float end_height = 0.0f;  // 2.78 at a flying target, 0.78 at one on the ground
  float puff_timer = 0.0f;
  glm::vec3 tumble_axis{0.0f, 0.0f, 1.0f};
  bool target_flying = false;
  bool tumbles = false;
  std::uint8_t variant = 0;
};

inline constexpr float flying_aim_height = 2.78f;
inline constexpr float ground_aim_height = 0.78f;

// The trail of a model variant's shots; none for the plain and crusher stones and from 18 on.
std::optional<visuals::vfx::TrailStyle> projectile_trail(std::uint8_t variant);

// The rotation that points local +z along `direction` with +y kept up.
glm::quat facing(glm::vec3 direction);

// The height of a shot at progress `u` (0 at launch, 1 at the target) over a flight of
// `distance`; lobbed shots rise on an arc of up to 4.
float flight_height(float start, float end, float u, float distance, bool lobbed);

// Launches on ProjectileLaunched (spawning the view, firing the turret's rig) and impacts on
// ProjectileHit. Does nothing until the part library exists.
void sync_projectile_events(
    engine::prelude::Commands commands, engine::prelude::Res<sim_bridge::FrameEvents> frame,
    engine::prelude::Res<kr_sim::sim::Sim> sim,
    std::optional<engine::prelude::Res<visuals::tower_models::TowerParts>> parts,
    engine::prelude::Res<save::GameSettings> settings, engine::prelude::ResMut<sim_bridge::SimEntities> entities,
    engine::prelude::ResMut<visuals::vfx::Vfx> vfx,
    engine::prelude::Query<const towers::TurretTop&, const towers::Recoil&, visuals::tower_models::WeaponRig&> turrets,
    engine::prelude::Query<const Projectile&> projectiles);

// Moves every projectile view to its simulation projectile and extends its trail.
void sync_projectiles(engine::prelude::Res<engine::prelude::Time> time, engine::prelude::Res<kr_sim::sim::Sim> sim,
                      engine::prelude::ResMut<visuals::vfx::Vfx> vfx,
                      engine::prelude::Query<engine::prelude::Transform&, Projectile&> projectiles);

// In SimVisualsSet: sync_projectile_events (first group), sync_projectiles (second group).
void register_projectiles(engine::app::App& app);

}  // namespace kestrune::projectiles
