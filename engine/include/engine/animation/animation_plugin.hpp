#pragma once
// Animation in the app: the player's clips advance by the virtual clock and their poses are
// written to the targets' transforms in PostUpdate, in AnimationSystems::animate, before
// transform propagation. A system ordered after that set and before TransformSystems::propagate
// may override a joint for the frame.
#include "engine/animation/evaluate.hpp"
#include "engine/app/app.hpp"
#include "engine/ecs/entity.hpp"

namespace engine::animation {

// On the player's entity: the graph its node indices refer to.
struct AnimationGraphHandle {
  assets::Handle<AnimationGraph> graph;
};

// On an animated node: its id in the clips and the entity of its player.
struct AnimationTarget {
  TargetId id = 0;
  ecs::Entity player;
};

enum class AnimationSystems { animate };

class AnimationPlugin final : public app::Plugin {
 public:
  void build(app::App& app) override;
};

// Advances transitions and clips of every player with a graph, then poses every target.
void animate_targets(ecs::World& world);

}  // namespace engine::animation
