#pragma once
// Palisade views of the barricade ability: raised out of the ground when placed, shaken while
// enemies wear them down, broken apart when the barricade goes.
#include "sim_bridge/frame_events.hpp"
#include "visuals/tower_models/tower_parts.hpp"
#include "visuals/vfx/mod/vfx.hpp"

#include "engine/prelude.hpp"
#include "kr_sim/sim/sim.hpp"

#include <cstdint>
#include <optional>

namespace kestrune::visuals::ability_fx {

struct BarricadeView {
  // Where the palisade settles, facing the oncoming enemies.
  engine::prelude::Transform rest;
  std::uint32_t barricade = 0;
  // The barricade's health as last seen.
  float health = 0.0f;
  // Seconds of wobble left.
  float shake = 0.0f;
  float age = 0.0f;
};

inline constexpr float barricade_rise = 0.35f;
inline constexpr float barricade_wobble = 0.18f;

// The upright turn from +Z onto the facing against the path direction (dx, dz); a zero
// direction faces +Z.
glm::quat barricade_facing(float dx, float dz);

// The view's transform `age` seconds after spawning with `shake` seconds of wobble left.
engine::prelude::Transform barricade_pose(const BarricadeView& view);

void barricade_views(engine::prelude::Res<engine::prelude::Time> time, engine::prelude::Res<sim_bridge::FrameEvents> frame,
                     engine::prelude::Res<kr_sim::sim::Sim> sim,
                     std::optional<engine::prelude::Res<tower_models::TowerParts>> parts,
                     engine::prelude::ResMut<vfx::Vfx> vfx,
                     engine::prelude::Query<engine::prelude::Entity, BarricadeView&, engine::prelude::Transform&> views,
                     engine::prelude::Commands commands);

}  // namespace kestrune::visuals::ability_fx
