#pragma once
// The pose of one target under a player: every active clip that animates the target, sampled
// at its time and blended by its weight; properties no clip animates keep the base pose.
#include "engine/animation/player.hpp"
#include "engine/assets/assets.hpp"

namespace engine::animation {

struct Pose {
  glm::vec3 translation{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 scale{1.0f};
};

Pose evaluate(const AnimationPlayer& player, const AnimationGraph& graph,
              const assets::Assets<AnimationClip>& clips, TargetId target, const Pose& base);

// Advances every active clip of the player by `dt` (clips not yet loaded keep their time).
void advance(AnimationPlayer& player, const AnimationGraph& graph, const assets::Assets<AnimationClip>& clips,
             float dt);

}  // namespace engine::animation
