/*
 * Carries a level's world from request to finished scene without blocking the frames. A request is
 * turned into a pool task that owns copies of its inputs and reports through a shared atomic
 * counter; the finishing system polls it, stages the terrain images and then hands everything to
 * the assembly. A request number ties each build to its request, so only the newest is assembled.
 */
#include "visuals/environment/world_build.hpp"

#include <algorithm>

#include "engine/log.hpp"

#include "visuals/environment/assembly.hpp"
#include "visuals/environment/hills.hpp"
#include "visuals/environment/sky_liquid.hpp"
#include "visuals/mod/palette.hpp"

namespace kestrune::visuals::environment {

using namespace engine::prelude;

// Maps the counter's 0 to 1000 onto 0.02 to 0.90; 500 gives 0.46.
float build_progress(std::uint32_t counter) { return static_cast<float>(counter) * 0.88f / 1000.0f + 0.02f; }

// Runs off the frame's thread and touches no asset store. Only the terrain build receives the
// counter and the cancel token, so progress stands still during the remaining pieces.
std::optional<WorldPieces> environment_build_task(const terrain::TerrainShape& shape,
                                                  const kr_sim::config::LevelConfig& level,
                                                  const map::MapGrid& grid, std::atomic<std::uint32_t>& progress,
                                                  const std::filesystem::path& asset_root,
                                                  const engine::tasks::CancelToken& cancel) {
  const std::string& theme = level.map.theme;
  const ThemePalette palette = theme_palette(theme);
  auto built = terrain::build_terrain(shape, palette, theme, progress, asset_root, cancel);
  // An empty terrain result ends the task before the other pieces are made.
  if (!built) return std::nullopt;
  WorldPieces pieces{std::move(*built),
                     landmarks::landmark_textures(asset_root),
                     sky_dome_mesh(),
                     std::nullopt,
                     level_fx::level_fx_pieces(level, grid, shape, theme),
                     std::nullopt};
  if (const auto style = hill_style(theme)) pieces.hills = distant_hills_mesh(shape, palette, *style);
  if (palette.liquid) pieces.liquid = liquid_images(palette.liquid->kind);
  // The pieces made since the terrain do not watch the token, so a cancellation during them is
  // caught here.
  if (cancel.is_cancelled()) return std::nullopt;
  return pieces;
}

void start_environment_build(Commands commands, Query<Entity, const PendingEnvironment&> requests,
                             Res<state::LoadedConfig> config, Res<map::MapGrid> map_grid,
                             ResMut<engine::tasks::ComputeTaskPool> pool,
                             Res<engine::assets::AssetServer> server, ResMut<LevelLoading> loading,
                             ResMut<EnvironmentRequests> latest) {
  for (auto [entity, request] : requests) {
    // Despawned before the checks, so a request that cannot be served is dropped rather than
    // retried each frame.
    commands.entity(entity).despawn();
    // An empty level list must be skipped here, because the size minus one below would wrap
    // around.
    if (map_grid->width == 0 || (*config)->levels.empty()) continue;
    // With 10 levels, a request for 12 builds level 9.
    const std::size_t level = std::min(request.level, (*config)->levels.size() - 1);
    // The task's own copies of the level and the grid.
    kr_sim::config::LevelConfig level_config = (*config)->levels[level];
    map::MapGrid grid = *map_grid;
    terrain::TerrainShape shape =
        terrain::build_terrain_shape(grid, theme_palette(level_config.map.theme).blocked_relief);
    auto progress = std::make_shared<std::atomic<std::uint32_t>>(0);
    // The folder that holds the assets folder.
    std::filesystem::path asset_root = server->asset_folder().parent_path();
    // The shape is copied because the build resource keeps its own for the assembly. Capturing the
    // shared pointer keeps the counter alive even if that resource is replaced while the task
    // still runs.
    auto task = pool->spawn([shape, level_config = std::move(level_config), grid = std::move(grid), progress,
                             asset_root](const engine::tasks::CancelToken& cancel) {
      return environment_build_task(shape, level_config, grid, *progress, asset_root, cancel);
    });
    latest->latest += 1;
    commands.insert_resource(
        EnvironmentBuild{std::move(shape), std::move(task), progress, level, latest->latest, std::nullopt, {}});
    *loading = LevelLoading{level, 0.02f, true};
  }
}

void finish_environment_build(Commands commands, std::optional<ResMut<EnvironmentBuild>> build,
                              Res<state::LoadedConfig> config, Res<map::MapGrid> map_grid,
                              Res<save::GameSettings> settings,
                              std::optional<Res<tower_models::TowerParts>> parts,
                              ResMut<LevelLoading> loading, Res<EnvironmentRequests> latest,
                              Res<MaterialShaders> shaders, WorldStores stores) {
  // Until the tower parts exist nothing is polled, and a completed task simply waits.
  if (!build || !parts) return;
  EnvironmentBuild& running = **build;
  loading->progress = build_progress(running.progress->load());
  // Superseded in this frame: the queued insertion of the new build replaces this one.
  if (running.request != latest->latest) return;
  // The result is taken from the task once; later frames find it here and go on with the images.
  if (!running.finished) {
    auto result = running.task.poll();
    if (!result && running.task.is_pending()) return;
    // No result from a task that is no longer pending means an error, which is logged; an empty
    // result means it stopped early, which is not.
    if (!result || !*result) {
      commands.remove_resource<EnvironmentBuild>();
      if (!result) {
        engine::log::get("kestrune::visuals::environment")->error("World build failed: {}", running.task.error());
      }
      return;  // failed or cancelled
    }
    running.finished = std::move(**result);
  }
  // The baked images are large: their uploads fall one a frame before the assembly, not all in it.
  if (terrain::add_next_terrain_image(*stores.images, running.finished->terrain, running.staged)) return;
  // The removal is queued, so the reference to the build stays usable for the assembly below.
  commands.remove_resource<EnvironmentBuild>();
  const auto& level = (*config)->levels[std::min(running.level, (*config)->levels.size() - 1)];
  assemble_world(commands, stores, std::move(*running.finished), std::move(running.staged), running.shape, level,
                 *map_grid, *settings, **parts, shaders->terrain, running.level);
  // Just above the 0.90 that a full counter gives, so the figure does not step back.
  loading->progress = 0.92f;
  loading->active = false;
}

}  // namespace kestrune::visuals::environment
