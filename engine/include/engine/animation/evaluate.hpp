#pragma once
// The pose of one target under a player: every active clip that animates the target, sampled
// at its time and blended by its weight; properties no clip animates keep the base pose.
#include "engine/animation/player.hpp"
#include "engine/assets/assets.hpp"

#include <span>
#include <vector>

namespace engine::animation {

struct Pose {
  glm::vec3 translation{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 scale{1.0f};
};

// A clip of a player as it is sampled this frame: loaded, with a weight above zero.
struct PlayingClip {
  const AnimationClip* clip = nullptr;
  float weight = 0.0f;  // the clip's own weight times its graph node's
  float seek_time = 0.0f;
};

// The player's clips that contribute a pose, in its playing order; the same for every target of
// the player, so it is resolved once for all of them.
void resolve_playing(const AnimationPlayer& player, const AnimationGraph& graph,
                     const assets::Assets<AnimationClip>& clips, std::vector<PlayingClip>& out);
Pose evaluate(std::span<const PlayingClip> playing, TargetId target, const Pose& base);
// The same with the target's curves already found: `curves[i]` is what `playing[i]` holds for
// it (null when that clip does not animate it).
Pose evaluate(std::span<const PlayingClip> playing, std::span<const TargetCurves* const> curves,
              const Pose& base);
// Where each of a target's curves in one clip was sampled last: the key span to try first, and
// the rotation span's slerp terms.
struct KeyHints {
  std::uint32_t translation = 0, rotation = 0, scale = 0;
  SlerpSpan rotation_span;
  // The rotation curve's slerp_spans, when someone made them; trusted as the kept terms are.
  const SlerpSpan* rotation_spans = nullptr;
};
// The same, with `hints[i]` the hints of `playing[i]` (clips past the hints' end search afresh).
// Hints are checked against the keys, but their slerp terms are trusted: drop the hints when
// the clip they were taken from may have changed.
Pose evaluate(std::span<const PlayingClip> playing, std::span<const TargetCurves* const> curves,
              std::span<KeyHints> hints, const Pose& base);
// The target's curves in the clip, or null.
const TargetCurves* find_curves(const AnimationClip& clip, TargetId target);

Pose evaluate(const AnimationPlayer& player, const AnimationGraph& graph,
              const assets::Assets<AnimationClip>& clips, TargetId target, const Pose& base);

// Advances every active clip of the player by `dt` (clips not yet loaded keep their time).
void advance(AnimationPlayer& player, const AnimationGraph& graph, const assets::Assets<AnimationClip>& clips,
             float dt);
// advance, then resolve_playing, walking the player's clips once.
void advance_and_resolve(AnimationPlayer& player, const AnimationGraph& graph,
                         const assets::Assets<AnimationClip>& clips, float dt, std::vector<PlayingClip>& out);

}  // namespace engine::animation
