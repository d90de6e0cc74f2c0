#include "engine/animation/animation_plugin.hpp"

#include "engine/assets/plugin.hpp"
#include "engine/ecs/schedule.hpp"
#include "engine/time/time.hpp"
#include "engine/transform/transform.hpp"
#include "engine/transform/transform_plugin.hpp"

#include <vector>

namespace engine::animation {

void AnimationPlugin::build(app::App& app) {
  assets::init_asset<AnimationClip>(app);
  assets::init_asset<AnimationGraph>(app);
  app.add_systems(app::PostUpdate, ecs::system(&animate_targets, "animate_targets")
                                       .in_set(AnimationSystems::animate)
                                       .before(transform::TransformSystems::propagate));
}

void animate_targets(ecs::World& world) {
  const auto* clips = world.find_resource<assets::Assets<AnimationClip>>();
  const auto* graphs = world.find_resource<assets::Assets<AnimationGraph>>();
  const auto* time = world.find_resource<time::Time>();
  if (!clips || !graphs) return;
  const float dt = time ? time->delta_secs() : 0.0f;

  if (auto* players = world.find_storage<AnimationPlayer>()) {
    const std::vector<ecs::Entity> entities(players->entities().begin(), players->entities().end());
    for (ecs::Entity e : entities) {
      const auto* gh = world.get<AnimationGraphHandle>(e);
      const AnimationGraph* graph = gh ? graphs->get(gh->graph) : nullptr;
      if (!graph) continue;
      auto player = world.get_mut<AnimationPlayer>(e);
      if (auto transitions = world.get_mut<AnimationTransitions>(e)) transitions->update(*player, dt);
      advance(*player, *graph, *clips, dt);
    }
  }

  auto* targets = world.find_storage<AnimationTarget>();
  if (!targets) return;
  const std::vector<ecs::Entity> entities(targets->entities().begin(), targets->entities().end());
  for (ecs::Entity e : entities) {
    const AnimationTarget* target = world.get<AnimationTarget>(e);
    const auto* player = world.get<AnimationPlayer>(target->player);
    const auto* gh = world.get<AnimationGraphHandle>(target->player);
    const AnimationGraph* graph = gh ? graphs->get(gh->graph) : nullptr;
    const auto* current = world.get<transform::Transform>(e);
    if (!player || !graph || !current || player->playing().empty()) continue;
    const Pose pose = evaluate(*player, *graph, *clips, target->id,
                               Pose{current->translation, current->rotation, current->scale});
    world.get_mut<transform::Transform>(e).set_if_neq(
        transform::Transform{pose.translation, pose.rotation, pose.scale});
  }
}

}  // namespace engine::animation
