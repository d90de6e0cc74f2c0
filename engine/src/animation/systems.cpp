#include "engine/animation/animation_plugin.hpp"

#include "engine/assets/plugin.hpp"
#include "engine/ecs/schedule.hpp"
#include "engine/time/time.hpp"
#include "engine/transform/transform.hpp"
#include "engine/transform/transform_plugin.hpp"

#include <optional>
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
  auto* transforms = world.find_storage<transform::Transform>();
  if (!targets || !transforms) return;
  // The targets of one player were spawned together and sit side by side, so its clips are
  // resolved once for the run of them.
  thread_local std::vector<PlayingClip> playing;
  std::optional<ecs::Entity> resolved_for;
  const ecs::Tick tick = world.change_tick();
  for (std::uint32_t k = 0; k < targets->size(); ++k) {
    const AnimationTarget& target = targets->value(k);
    if (resolved_for != target.player) {
      resolved_for = target.player;
      playing.clear();
      const auto* player = world.get<AnimationPlayer>(target.player);
      const auto* gh = world.get<AnimationGraphHandle>(target.player);
      const AnimationGraph* graph = gh ? graphs->get(gh->graph) : nullptr;
      if (player && graph) resolve_playing(*player, *graph, *clips, playing);
    }
    if (playing.empty()) continue;
    const std::uint32_t i = transforms->index_of(targets->entities()[k]);
    if (i == ecs::SparseSet::npos) continue;
    transform::Transform& current = transforms->value(i);
    const Pose pose = evaluate(playing, target.id, Pose{current.translation, current.rotation, current.scale});
    const transform::Transform next{pose.translation, pose.rotation, pose.scale};
    if (current == next) continue;
    current = next;
    transforms->set_changed(i, tick);
  }
}

}  // namespace engine::animation
