/*
 * Builds a tree of weighted clip and blend nodes in one vector, where a node's index is its
 * identity and parents come before children. Players name nodes by index; clip and
 * effective_weight answer for them.
 */
#include "engine/animation/graph.hpp"

namespace engine::animation {

AnimationNodeIndex AnimationGraph::add_clip(assets::Handle<AnimationClip> c, float weight,
                                            AnimationNodeIndex parent) {
  nodes.push_back(Node{std::move(c), weight, parent});
  return static_cast<AnimationNodeIndex>(nodes.size() - 1);
}

AnimationNodeIndex AnimationGraph::add_blend(float weight, AnimationNodeIndex parent) {
  nodes.push_back(Node{std::nullopt, weight, parent});
  return static_cast<AnimationNodeIndex>(nodes.size() - 1);
}

float AnimationGraph::effective_weight(AnimationNodeIndex node) const {
  float w = 1.0f;
  // A parent link can only point at an earlier node, so the walk ends.
  for (std::optional<AnimationNodeIndex> at = node; at; at = nodes[*at].parent) {
    // An unknown index, given or met as a parent, yields zero, which drops the clip from playback.
    // Otherwise weights multiply: 0.5 under a 0.5 blend under a root of 1 gives 0.25.
    if (*at >= nodes.size()) return 0.0f;
    w *= nodes[*at].weight;
    if (nodes[*at].parent && *nodes[*at].parent >= *at) return 0.0f;
  }
  return w;
}

// The pointer reaches into the node vector, so adding a node can invalidate it.
const assets::Handle<AnimationClip>* AnimationGraph::clip(AnimationNodeIndex node) const {
  if (node >= nodes.size() || !nodes[node].clip) return nullptr;
  return &*nodes[node].clip;
}

AnimationGraph AnimationGraph::from_clips(std::span<const assets::Handle<AnimationClip>> clips, float weight,
                                          std::vector<AnimationNodeIndex>* nodes_out) {
  AnimationGraph g;
  for (const auto& c : clips) {
    const auto n = g.add_clip(c, weight, root);
    if (nodes_out) nodes_out->push_back(n);
  }
  return g;
}

}  // namespace engine::animation
