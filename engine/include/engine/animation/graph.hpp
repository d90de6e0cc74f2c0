#pragma once
// An animation graph: a tree of nodes, each a clip or a blend of its children, with weights.
// Node 0 is the root.
#include "engine/animation/clip.hpp"
#include "engine/assets/handle.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace engine::animation {

using AnimationNodeIndex = std::uint32_t;

struct AnimationGraph {
  struct Node {
    std::optional<assets::Handle<AnimationClip>> clip;  // none for the root and blend nodes
    float weight = 1.0f;
    std::optional<AnimationNodeIndex> parent;
  };
  std::vector<Node> nodes{Node{}};

  static constexpr AnimationNodeIndex root = 0;

  AnimationNodeIndex add_clip(assets::Handle<AnimationClip> clip, float weight,
                              AnimationNodeIndex parent = root);
  AnimationNodeIndex add_blend(float weight, AnimationNodeIndex parent = root);
  // The product of the weights from the node up to the root; 0 for an unknown node.
  float effective_weight(AnimationNodeIndex node) const;
  const assets::Handle<AnimationClip>* clip(AnimationNodeIndex node) const;

  // One clip node per clip under the root, in order; the nodes come back in the same order.
  static AnimationGraph from_clips(std::span<const assets::Handle<AnimationClip>> clips, float weight,
                                   std::vector<AnimationNodeIndex>* nodes_out);
};

}  // namespace engine::animation
