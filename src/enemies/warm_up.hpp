#pragma once
// Once a level's world stands, its enemy models are instanced out of sight so their files load
// while the loading screen still shows; the screen is held until they have loaded (or failed, or
// ten seconds passed).
#include "enemies/animation.hpp"
#include "state/resources.hpp"
#include "visuals/environment/pending.hpp"
#include "visuals/environment/world_build.hpp"
#include "visuals/terrain/shape.hpp"

#include "engine/ecs/commands.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/scene/components.hpp"
#include "engine/time/time.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kestrune::enemies {

// On a warm-up instance: seconds since its scene finished loading.
struct WarmUp {
  float timer = 0.0f;
};

struct WarmUpHold {
  float timer = 0.0f;  // seconds since the warm-up began
  bool active = false;
  // The world build whose loading flag the hold keeps up; a newer build owns the flag.
  std::uint64_t build = 0;
};

// The level's enemy ids in byte order, each once.
std::vector<std::string> level_enemy_ids(const kr_sim::config::LevelConfig& level);

void warm_up_enemy_scenes(
    engine::ecs::Commands commands, std::optional<engine::ecs::Res<visuals::terrain::TerrainShape>> shape,
    engine::ecs::Res<state::LoadedConfig> config, engine::ecs::Res<state::LevelState> level,
    engine::ecs::Res<engine::assets::AssetServer> server, engine::ecs::ResMut<EnemyAnimations> animations,
    engine::ecs::ResMut<engine::assets::Assets<engine::animation::AnimationGraph>> graphs,
    std::optional<engine::ecs::ResMut<visuals::environment::LevelLoading>> loading,
    std::optional<engine::ecs::Res<visuals::environment::EnvironmentRequests>> requests,
    engine::ecs::ResMut<WarmUpHold> hold, engine::ecs::Res<engine::time::RealTime> real,
    engine::ecs::Query<engine::ecs::Entity, const engine::scene::SceneRoot&, WarmUp&> instances);

}  // namespace kestrune::enemies
