#pragma once
// Every frame the views stand where their simulation enemies are: in their lane, heading along
// the path, squashed by hits, puffing frost while slowed, with the bars facing the camera.
#include "enemies/components.hpp"
#include "enemies/health_bars.hpp"
#include "enemies/visual_assets.hpp"
#include "input/main_camera.hpp"
#include "kr_sim/sim/sim.hpp"
#include "visuals/mod/glow_cache.hpp"

#include "engine/ecs/commands.hpp"
#include "engine/ecs/entity_table.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/render/components.hpp"
#include "engine/time/time.hpp"
#include "engine/transform/transform.hpp"

#include <cstdint>
#include <optional>
#include <vector>

namespace kestrune::enemies {

// The hit squash spring over one frame: at most 16 sub-steps of 4 ms or less.
void step_squash(float& squash, float& velocity, float dt);

using PlacedQuery = engine::ecs::Query<engine::transform::Transform&, engine::transform::Visibility&>;

// Where a view's bars go this frame. Kept between frames so the table is not reallocated.
struct BarRecord {
  glm::vec3 anchor;
  float share;
  float width;
  bool hidden;
};
using BarRecords = engine::ecs::EntityTable<BarRecord>;

void place_enemies(
    engine::ecs::Commands commands, engine::ecs::Res<engine::time::Time> time, engine::ecs::Res<kr_sim::sim::Sim> sim,
    std::optional<engine::ecs::Res<VisualAssets>> assets,
    engine::ecs::ResMut<engine::assets::Assets<engine::render::StandardMaterial>> materials,
    engine::ecs::ResMut<visuals::GlowCache> glow,
    engine::ecs::Query<const engine::transform::GlobalTransform&, engine::ecs::With<input::MainCamera>> cameras,
    engine::ecs::Query<engine::ecs::Entity, Enemy&> views,
    engine::ecs::Query<engine::ecs::Entity, const FloatingHealthBar&> bars,
    engine::ecs::Query<engine::ecs::Entity, const FloatingHealthBarFill&, engine::render::MeshMaterial3d&> fills,
    PlacedQuery placed, engine::ecs::Local<BarRecords> records);

}  // namespace kestrune::enemies
