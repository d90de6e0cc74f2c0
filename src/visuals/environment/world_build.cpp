#include "visuals/environment/world_build.hpp"

#include <algorithm>

#include "engine/log.hpp"

#include "visuals/environment/assembly.hpp"
#include "visuals/environment/hills.hpp"
#include "visuals/environment/sky_liquid.hpp"
#include "visuals/mod/palette.hpp"

namespace kestrune::visuals::environment {

using namespace engine::prelude;

float build_progress(std::uint32_t counter) { return static_cast<float>(counter) * 0.88f / 1000.0f + 0.02f; }

std::optional<WorldPieces> environment_build_task(const terrain::TerrainShape& shape, const std::string& theme,
                                                  std::atomic<std::uint32_t>& progress,
                                                  const std::filesystem::path& asset_root,
                                                  const engine::tasks::CancelToken& cancel) {
  const ThemePalette palette = theme_palette(theme);
  auto built = terrain::build_terrain(shape, palette, theme, progress, asset_root, cancel);
  if (!built) return std::nullopt;
  WorldPieces pieces{std::move(*built), landmarks::landmark_textures(asset_root), sky_dome_mesh(), std::nullopt};
  if (const auto style = hill_style(theme)) pieces.hills = distant_hills_mesh(shape, palette, *style);
  if (cancel.is_cancelled()) return std::nullopt;
  return pieces;
}

void start_environment_build(Commands commands, Query<Entity, const PendingEnvironment&> requests,
                             Res<state::LoadedConfig> config, Res<map::MapGrid> map_grid,
                             ResMut<engine::tasks::ComputeTaskPool> pool,
                             Res<engine::assets::AssetServer> server, ResMut<LevelLoading> loading,
                             ResMut<EnvironmentRequests> latest) {
  for (auto [entity, request] : requests) {
    commands.entity(entity).despawn();
    if (map_grid->width == 0 || (*config)->levels.empty()) continue;
    const std::size_t level = std::min(request.level, (*config)->levels.size() - 1);
    std::string theme = (*config)->levels[level].map.theme;
    terrain::TerrainShape shape =
        terrain::build_terrain_shape(*map_grid, theme_palette(theme).blocked_relief);
    auto progress = std::make_shared<std::atomic<std::uint32_t>>(0);
    // The folder that holds the assets folder.
    std::filesystem::path asset_root = server->asset_folder().parent_path();
    auto task = pool->spawn([shape, theme, progress, asset_root](const engine::tasks::CancelToken& cancel) {
      return environment_build_task(shape, theme, *progress, asset_root, cancel);
    });
    latest->latest += 1;
    commands.insert_resource(EnvironmentBuild{std::move(shape), std::move(task), progress, level, latest->latest});
    *loading = LevelLoading{level, 0.02f, true};
  }
}

void finish_environment_build(Commands commands, std::optional<ResMut<EnvironmentBuild>> build,
                              Res<state::LoadedConfig> config, Res<map::MapGrid> map_grid,
                              Res<save::GameSettings> settings,
                              std::optional<Res<tower_models::TowerParts>> parts,
                              ResMut<LevelLoading> loading, Res<EnvironmentRequests> latest,
                              Res<MaterialShaders> shaders, WorldStores stores) {
  if (!build || !parts) return;
  EnvironmentBuild& running = **build;
  loading->progress = build_progress(running.progress->load());
  auto result = running.task.poll();
  if (!result && running.task.is_pending()) return;
  // Superseded in this frame: the queued insertion of the new build replaces this one.
  if (running.request != latest->latest) return;
  commands.remove_resource<EnvironmentBuild>();
  if (!result) {
    engine::log::get("kestrune::visuals::environment")->error("World build failed: {}", running.task.error());
    return;
  }
  if (!*result) return;  // cancelled
  const auto& level = (*config)->levels[std::min(running.level, (*config)->levels.size() - 1)];
  assemble_world(commands, stores, std::move(**result), running.shape, level, *map_grid, *settings, **parts,
                 shaders->terrain, running.level);
  loading->progress = 0.92f;
  loading->active = false;
}

}  // namespace kestrune::visuals::environment
