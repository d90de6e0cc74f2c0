/*
 * Spawns a throwaway instance for each known enemy id when the terrain shape changes, then watches
 * those instances through their WarmUp timers and despawns them. WarmUpHold carries the wait from
 * run to run: its timer bounds the whole wait, and its build number ties it to one LevelLoading
 * flag. While an instance is pending the flag stays up; the run that finds none pending ends the
 * hold and lowers it.
 */
#include "enemies/warm_up.hpp"

#include "map/map_grid.hpp"

#include <algorithm>

namespace kestrune::enemies {

std::vector<std::string> level_enemy_ids(const kr_sim::config::LevelConfig& level) {
  std::vector<std::string> ids;
  for (const auto& wave : level.waves)
    for (const auto& group : wave.groups) ids.push_back(group.enemy_id);
  // unique drops only neighbouring duplicates, so the sort must come first: wolf, bat, wolf
  // becomes bat, wolf.
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  return ids;
}

void warm_up_enemy_scenes(
    engine::ecs::Commands commands, std::optional<engine::ecs::Res<visuals::terrain::TerrainShape>> shape,
    engine::ecs::Res<state::LoadedConfig> config, engine::ecs::Res<state::LevelState> level,
    engine::ecs::Res<engine::assets::AssetServer> server, engine::ecs::ResMut<EnemyAnimations> animations,
    engine::ecs::ResMut<engine::assets::Assets<engine::animation::AnimationGraph>> graphs,
    std::optional<engine::ecs::ResMut<visuals::environment::LevelLoading>> loading,
    std::optional<engine::ecs::Res<visuals::environment::EnvironmentRequests>> requests,
    engine::ecs::ResMut<WarmUpHold> hold, engine::ecs::Res<engine::time::RealTime> real,
    engine::ecs::Query<engine::ecs::Entity, const engine::scene::SceneRoot&, WarmUp&> instances) {
  bool spawned = false;
  const std::uint64_t latest = requests ? (*requests)->latest : 0;
  if (shape && shape->is_changed()) {
    const auto& levels = (*config)->levels;
    const std::size_t index = std::min(level->level, levels.size() - 1);
    const auto ids = level_enemy_ids(levels[index]);
    for (std::size_t i = 0; i < ids.size(); ++i) {
      const auto type = std::find_if((*config)->enemies.begin(), (*config)->enemies.end(),
                                     [&](const auto& e) { return e.id == ids[i]; });
      if (type == (*config)->enemies.end()) continue;
      enemy_animation_set(*animations, *type, *server, *graphs);
      // The offset uses the id's position, so an id without a type leaves a gap: the third id
      // stands at x 1.0 either way.
      auto at = engine::transform::Transform::from_xyz(0.5f * static_cast<float>(i), -8.0f, 0.0f);
      at.scale = glm::vec3(type->model_scale);
      commands.spawn(engine::scene::SceneRoot{server->load<engine::scene::Scene>(scene_path(type->model))}, at,
                     engine::transform::Visibility::inherited, WarmUp{}, map::MapTile{});
      spawned = true;
    }
    // A changed shape restarts the wait even if an earlier one is still running, and ties it to
    // the newest build.
    hold->timer = 0.0f;
    hold->active = true;
    hold->build = latest;
  }
  if (!hold.get().active) return;
  const float dt = real->delta_secs();
  hold->timer += dt;
  // Instances spawned in this run reach the query only once the commands are applied, so without
  // this the hold would end at once.
  bool pending = spawned;
  instances.for_each([&](engine::ecs::Entity e, const engine::scene::SceneRoot& root, auto warm) {
    if (hold.get().timer > 10.0f) {
      warm->timer = 1.0f;
      commands.entity(e).despawn_recursive();
    } else if (server->load_state(root.scene) == engine::assets::LoadState::Failed) {
      commands.entity(e).despawn_recursive();
    } else if (server->is_loaded_with_dependencies(root.scene)) {
      // A loaded scene stays up a little longer: with runs of 0.25 seconds the timer reads 0.25,
      // 0.5, then 0.75, and the third run despawns it.
      warm->timer += dt;
      if (warm.get().timer > 0.6f)
        commands.entity(e).despawn_recursive();
      else
        pending = true;
    } else if (warm.get().timer > 0.6f) {
      commands.entity(e).despawn_recursive();
    } else {
      pending = true;
    }
  });
  if (!pending) hold->active = false;
  // A level started meanwhile is building its own world: its flag is not ours to lower.
  if (!loading || hold.get().build != latest) return;
  auto& shared = *loading;
  if (pending) {
    shared->active = true;
    // Progress never drops here: 0.4 becomes 0.95, while 0.98 stays.
    shared->progress = std::max(shared.get().progress, 0.95f);
  } else {
    shared->active = false;
  }
}

}  // namespace kestrune::enemies
