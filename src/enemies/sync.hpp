#pragma once
// Enemy views follow the simulation's enemies by its events: spawned with their bars, kicked and
// labelled when hit, turned into dying views when killed, removed with a burst when they leak.
#include "enemies/animation.hpp"
#include "enemies/components.hpp"
#include "enemies/health_bars.hpp"
#include "enemies/visual_assets.hpp"
#include "sim_bridge/frame_events.hpp"
#include "state/resources.hpp"
#include "visuals/environment/camera_shake.hpp"
#include "visuals/mod/glow_cache.hpp"

#include "engine/ecs/commands.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/transform/transform.hpp"

#include <cstdint>
#include <optional>
#include <unordered_map>

namespace kestrune::enemies {

// When "Miss" was last shown per enemy id (simulation seconds).
struct MissLog {
  std::unordered_map<std::uint32_t, float> shown;
};

using BarQuery = engine::ecs::Query<engine::ecs::Entity, const FloatingHealthBar&>;
using FillQuery = engine::ecs::Query<engine::ecs::Entity, const FloatingHealthBarFill&>;

// Queues the despawn of every bar, then every fill, that belongs to `view`: the two the view names
// when it names them (`enemy` is the view's, or null), else every one found by a search.
void despawn_linked(engine::ecs::Commands& commands, engine::ecs::Entity view, const Enemy* enemy,
                    const BarQuery& bars, const FillQuery& fills);

// The DyingEnemy of a view killed with this transform.
DyingEnemy dying_enemy(const Enemy& enemy, const engine::transform::Transform& transform);

void sync_enemies(engine::ecs::Commands commands, engine::ecs::Res<sim_bridge::FrameEvents> events,
                  engine::ecs::Res<kr_sim::sim::Sim> sim, engine::ecs::Res<state::LoadedConfig> config,
                  engine::ecs::Res<engine::assets::AssetServer> server,
                  engine::ecs::ResMut<sim_bridge::SimEntities> entities,
                  engine::ecs::ResMut<EnemyAnimations> animations,
                  engine::ecs::ResMut<engine::assets::Assets<engine::animation::AnimationGraph>> graphs,
                  std::optional<engine::ecs::Res<VisualAssets>> assets,
                  engine::ecs::ResMut<engine::assets::Assets<engine::render::StandardMaterial>> materials,
                  engine::ecs::ResMut<visuals::GlowCache> glow,
                  engine::ecs::ResMut<visuals::environment::CameraShake> shake,
                  engine::ecs::Query<const engine::transform::Transform&, Enemy&> views, BarQuery bars,
                  FillQuery fills, engine::ecs::Local<MissLog> misses);

}  // namespace kestrune::enemies
