#pragma once
// Status markers on enemy views: a spinning ring over the stunned, a breathing ring on the ground
// around healers, a halo around the shielded and motes rising from the burning and vulnerable.
#include "enemies/components.hpp"
#include "enemies/visual_assets.hpp"
#include "visuals/mod/glow_cache.hpp"
#include "visuals/vfx/mod/vfx.hpp"

#include "engine/assets/assets.hpp"
#include "engine/prelude.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "kr_sim/sim/sim.hpp"

#include <cstdint>
#include <optional>

namespace kestrune::visuals::status_fx {

// Made once at start-up, never changed.
struct StatusFxAssets {
  // A torus in the ground plane: ring radius 0.95, tube 0.05.
  engine::render::Handle<engine::render::Mesh> ring_mesh;
  engine::render::Handle<engine::render::StandardMaterial> stun_material;
  engine::render::Handle<engine::render::StandardMaterial> heal_material;
  // 0.07 x 0.07 across, 1 long on Z: one segment of a chain-lightning bolt.
  engine::render::Handle<engine::render::Mesh> bolt_mesh;
  engine::render::Handle<engine::render::StandardMaterial> bolt_material;
};

inline constexpr std::uint8_t stun_ring = 0;
inline constexpr std::uint8_t heal_ring = 1;

struct StatusMarker {
  engine::ecs::Entity enemy;
  std::uint8_t kind = stun_ring;
};

// Seconds gathered towards the next puff tick.
struct PuffClock {
  float accumulated = 0.0f;
};

// The halo's alpha factor: the shield's share, never below a quarter so a worn shield still shows.
float shield_share(float shield, float max_shield);

// The two camera-facing halo sprites of a shielded enemy of bar height `h` standing at `p`.
void push_shield_halo(vfx::Vfx& vfx, glm::vec3 p, float h, float share, float pulse);

void build_status_fx_assets(engine::prelude::Commands commands,
                            engine::prelude::ResMut<engine::assets::Assets<engine::render::Mesh>> meshes,
                            engine::prelude::ResMut<engine::assets::Assets<engine::render::StandardMaterial>> materials);

using MarkerQuery = engine::prelude::Query<engine::prelude::Entity, const StatusMarker&>;
using EnemyViewQuery = engine::prelude::Query<engine::prelude::Entity, const enemies::Enemy&>;
// The transforms of both: enemy views are only read through it.
using MarkerPoseQuery = engine::prelude::Query<engine::prelude::Transform&>;

void update_status_markers(engine::prelude::Res<kr_sim::sim::Sim> sim, engine::prelude::Res<engine::prelude::Time> time,
                           std::optional<engine::prelude::Res<StatusFxAssets>> assets,
                           std::optional<engine::prelude::Res<enemies::VisualAssets>> visual,
                           engine::prelude::ResMut<GlowCache> glow,
                           engine::prelude::ResMut<engine::assets::Assets<engine::render::StandardMaterial>> materials,
                           engine::prelude::ResMut<vfx::Vfx> vfx, EnemyViewQuery views, MarkerQuery markers,
                           MarkerPoseQuery poses, engine::prelude::Commands commands, engine::prelude::Local<PuffClock> clock);

// The start-up assets, and the markers last in the presentation set.
void register_status_fx(engine::app::App& app);

}  // namespace kestrune::visuals::status_fx
