#pragma once
// Start-up: the tower part library, from its texture sets to its projectile styles.
#include "visuals/tower_models/tower_parts.hpp"

#include "engine/assets/server.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/system_param.hpp"
#include "kr_sim/config/game_config.hpp"
#include "state/resources.hpp"

namespace kestrune::visuals::tower_models {

struct PartStores {
  engine::assets::Assets<engine::render::Mesh>& meshes;
  engine::assets::Assets<engine::render::StandardMaterial>& materials;
  engine::assets::Assets<engine::render::Image>& images;
};

// The whole library: texture sets read below the server's asset root (painted when missing),
// materials, one accent per configured tower (icons loaded through `server`), the 76 part
// meshes and the projectile styles.
TowerParts make_tower_parts(const kr_sim::config::GameConfig& config, const engine::assets::AssetServer& server,
                            PartStores stores);

// The start-up system: queues the TowerParts resource.
void build_tower_parts(engine::ecs::Commands commands, engine::ecs::Res<state::LoadedConfig> config,
                       engine::ecs::ResMut<engine::assets::Assets<engine::render::Mesh>> meshes,
                       engine::ecs::ResMut<engine::assets::Assets<engine::render::StandardMaterial>> materials,
                       engine::ecs::ResMut<engine::assets::Assets<engine::render::Image>> images,
                       engine::ecs::Res<engine::assets::AssetServer> server);

}  // namespace kestrune::visuals::tower_models
