#pragma once
// A level's world is built on a background task while the frames go on: the request becomes a
// task, the task builds the terrain, and its result is assembled on the frame's thread.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/assets/assets.hpp"
#include "engine/assets/server.hpp"
#include "engine/ecs/param_bundle.hpp"
#include "engine/prelude.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "map/map_grid.hpp"
#include "save/save_data.hpp"
#include "state/resources.hpp"
#include "visuals/environment/pending.hpp"
#include "visuals/environment/sky_liquid.hpp"
#include "visuals/landmarks/build.hpp"
#include "visuals/level_fx/setup.hpp"
#include "visuals/terrain/build.hpp"
#include "visuals/terrain/material.hpp"
#include "visuals/tower_models/tower_parts.hpp"

namespace kestrune::visuals::environment {

// What the build task hands to the assembly: the terrain, and every mesh and image of the world
// that needs neither a store nor the frame, made here so that the assembly frame only adds and
// spawns.
struct WorldPieces {
  terrain::EnvironmentResult terrain;
  landmarks::LandmarkTextures landmark_textures;
  engine::render::Mesh sky_dome;
  std::optional<engine::render::Mesh> hills;  // none for "sky"
  level_fx::LevelFxPieces level_fx;
  std::optional<LiquidImages> liquid;  // with the palette's liquid
};

// Present only while a build runs; replacing it drops (and so cancels) the running task.
struct EnvironmentBuild {
  terrain::TerrainShape shape;
  engine::tasks::Task<std::optional<WorldPieces>> task;
  std::shared_ptr<std::atomic<std::uint32_t>> progress;  // 0 to 1000
  std::size_t level = 0;
  std::uint64_t request = 0;  // the request it serves
  // The task's pieces while the baked ground's images go to the store, one a frame.
  std::optional<WorldPieces> finished;
  terrain::TerrainImages staged;
};

// The latest request's number, written at once (not through the command queue), so that a
// result whose build has been superseded in this very frame is never assembled.
struct EnvironmentRequests {
  std::uint64_t latest = 0;
};

inline constexpr const char* terrain_shader_path = "shaders/terrain.glsl";
inline constexpr const char* prop_shader_path = "shaders/prop.glsl";

// The two material shaders, asked for at start-up.
struct MaterialShaders {
  engine::render::Handle<engine::render::Shader> terrain;
  engine::render::Handle<engine::render::Shader> prop;
};

// The stores the assembly adds to.
struct WorldStores {
  engine::prelude::ResMut<engine::assets::Assets<engine::render::Mesh>> meshes;
  engine::prelude::ResMut<engine::assets::Assets<engine::render::StandardMaterial>> materials;
  engine::prelude::ResMut<engine::assets::Assets<engine::render::Image>> images;
  engine::prelude::ResMut<engine::assets::Assets<engine::render::ExtensionMaterial>> extension_materials;
};

// 0.02 at the start, the counter times 0.88 / 1000 plus 0.02 while it runs.
float build_progress(std::uint32_t counter);

// Consumes every request; starts a build for each while a map exists (the last one stands).
void start_environment_build(
    engine::prelude::Commands commands,
    engine::prelude::Query<engine::prelude::Entity, const PendingEnvironment&> requests,
    engine::prelude::Res<state::LoadedConfig> config, engine::prelude::Res<map::MapGrid> map_grid,
    engine::prelude::ResMut<engine::tasks::ComputeTaskPool> pool,
    engine::prelude::Res<engine::assets::AssetServer> server, engine::prelude::ResMut<LevelLoading> loading,
    engine::prelude::ResMut<EnvironmentRequests> latest);

// The task's body: the theme's palette, the terrain build and the other pieces of the level,
// stopping when cancelled.
std::optional<WorldPieces> environment_build_task(const terrain::TerrainShape& shape,
                                                  const kr_sim::config::LevelConfig& level,
                                                  const map::MapGrid& grid, std::atomic<std::uint32_t>& progress,
                                                  const std::filesystem::path& asset_root,
                                                  const engine::tasks::CancelToken& cancel);

// Every frame while a build exists and the tower parts are made: the progress; once the task is
// done, one of the baked ground's images into the store a frame, then the world assembled.
void finish_environment_build(engine::prelude::Commands commands,
                              std::optional<engine::prelude::ResMut<EnvironmentBuild>> build,
                              engine::prelude::Res<state::LoadedConfig> config,
                              engine::prelude::Res<map::MapGrid> map_grid,
                              engine::prelude::Res<save::GameSettings> settings,
                              std::optional<engine::prelude::Res<tower_models::TowerParts>> parts,
                              engine::prelude::ResMut<LevelLoading> loading,
                              engine::prelude::Res<EnvironmentRequests> latest,
                              engine::prelude::Res<MaterialShaders> shaders, WorldStores stores);

}  // namespace kestrune::visuals::environment

template <>
struct engine::ecs::SystemParam<kestrune::visuals::environment::WorldStores>
    : engine::ecs::ParamBundle<
          kestrune::visuals::environment::WorldStores,
          engine::ecs::ResMut<engine::assets::Assets<engine::render::Mesh>>,
          engine::ecs::ResMut<engine::assets::Assets<engine::render::StandardMaterial>>,
          engine::ecs::ResMut<engine::assets::Assets<engine::render::Image>>,
          engine::ecs::ResMut<engine::assets::Assets<engine::render::ExtensionMaterial>>> {};
