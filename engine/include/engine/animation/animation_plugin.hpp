#pragma once
// Animation in the app: the player's clips advance by the virtual clock and their poses are
// written to the targets' transforms in PostUpdate, in AnimationSystems::animate, before
// transform propagation. A system ordered after that set and before TransformSystems::propagate
// may override a joint for the frame.
#include "engine/animation/evaluate.hpp"
#include "engine/app/app.hpp"
#include "engine/ecs/entity.hpp"

#include <cstddef>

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
// The same with the targets posed over the cores in ranges of at least `min_range` (one range
// below twice that); the result does not depend on the split.
void animate_targets_in_ranges(ecs::World& world, std::size_t min_range);

}  // namespace engine::animation
