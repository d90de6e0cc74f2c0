#pragma once
// The views that cast abilities and chain lightning get from their events: a meteor's warning
// and falling rock, its impact, jagged bolts between the enemies a chain jumps to, and the
// blizzard's shake and snow.
#include "enemies/components.hpp"
#include "enemies/visual_assets.hpp"
#include "input/main_camera.hpp"
#include "sim_bridge/frame_events.hpp"
#include "visuals/environment/camera_shake.hpp"
#include "visuals/mod/glow_cache.hpp"
#include "visuals/mod/wyrand.hpp"
#include "visuals/status_fx/status_fx.hpp"
#include "visuals/tower_models/tower_parts.hpp"
#include "visuals/vfx/mod/vfx.hpp"

#include "engine/prelude.hpp"
#include "kr_sim/sim/sim.hpp"

#include <array>
#include <cstdint>
#include <optional>

namespace kestrune::visuals::ability_fx {

struct FallingMeteor {
  glm::vec3 from{0.0f};
  glm::vec3 to{0.0f};
  float elapsed = 0.0f;
  // The meteor's delay: it lands when the simulation's strike does.
  float duration = 0.0f;
  std::uint32_t trail = 0;
  // Emission remainder of the fire puffs.
  float puffs = 0.0f;
};

struct BoltSegment {
  float life = 0.16f;
  float length = 0.0f;
};

inline constexpr float bolt_life = 0.16f;
inline constexpr float jump_fallback_height = 0.98f;

// The six points of a bolt from `a` to `b`: the ends and four inner points jittered sideways and
// up by two draws each.
std::array<glm::vec3, 6> bolt_points(glm::vec3 a, glm::vec3 b, Wyrand& rng);

// The segment entity's transform between `p` and `q`: centred, its -Z towards q, length on Z.
engine::prelude::Transform segment_transform(glm::vec3 p, glm::vec3 q);

// The rock's point at share t of its fall: it starts slowly and speeds up.
glm::vec3 meteor_point(const FallingMeteor& meteor, float t);

using EnemyPoseQuery = engine::prelude::Query<const engine::prelude::Transform&, const enemies::Enemy&>;

void ability_event_fx(engine::prelude::Res<sim_bridge::FrameEvents> frame, engine::prelude::Res<kr_sim::sim::Sim> sim,
                      engine::prelude::Res<sim_bridge::SimEntities> entities, EnemyPoseQuery enemies,
                      std::optional<engine::prelude::Res<status_fx::StatusFxAssets>> assets,
                      std::optional<engine::prelude::Res<tower_models::TowerParts>> parts,
                      engine::prelude::ResMut<vfx::Vfx> vfx, engine::prelude::ResMut<environment::CameraShake> shake,
                      engine::prelude::Commands commands, engine::prelude::Local<Wyrand> rng);

void update_falling_meteors(
    engine::prelude::Query<engine::prelude::Entity, FallingMeteor&, engine::prelude::Transform&> meteors,
    engine::prelude::Res<engine::prelude::Time> time, engine::prelude::ResMut<vfx::Vfx> vfx,
    engine::prelude::Commands commands);

void update_bolt_segments(
    engine::prelude::Query<engine::prelude::Entity, BoltSegment&, engine::prelude::Transform&> segments,
    engine::prelude::Res<engine::prelude::Time> time, engine::prelude::Commands commands);

void blizzard_snow(engine::prelude::Res<kr_sim::sim::Sim> sim, engine::prelude::Res<engine::prelude::Time> time,
                   engine::prelude::Query<const input::MainCamera&> cameras,
                   std::optional<engine::prelude::Res<enemies::VisualAssets>> visual,
                   engine::prelude::ResMut<GlowCache> glow,
                   engine::prelude::ResMut<engine::assets::Assets<engine::render::StandardMaterial>> materials,
                   engine::prelude::Commands commands, engine::prelude::Local<Wyrand> rng);

}  // namespace kestrune::visuals::ability_fx
