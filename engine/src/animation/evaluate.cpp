#include "engine/animation/evaluate.hpp"

namespace engine::animation {

void resolve_playing(const AnimationPlayer& player, const AnimationGraph& graph,
                     const assets::Assets<AnimationClip>& clips, std::vector<PlayingClip>& out) {
  out.clear();
  for (const auto& [node, active] : player.playing()) {
    const auto* handle = graph.clip(node);
    const AnimationClip* clip = handle ? clips.get(*handle) : nullptr;
    if (!clip) continue;
    const float w = active.weight() * graph.effective_weight(node);
    if (w <= 0.0f) continue;
    out.push_back({clip, w, active.seek_time()});
  }
}

Pose evaluate(std::span<const PlayingClip> playing, TargetId target, const Pose& base) {
  glm::vec3 t_sum{0.0f}, s_sum{0.0f};
  glm::quat r_sum{0.0f, 0.0f, 0.0f, 0.0f};
  std::optional<glm::quat> r_first;
  float t_w = 0.0f, r_w = 0.0f, s_w = 0.0f;
  for (const PlayingClip& p : playing) {
    auto it = p.clip->curves.find(target);
    if (it == p.clip->curves.end()) continue;
    const float w = p.weight;
    const float at = p.seek_time;
    const TargetCurves& c = it->second;
    if (c.translation) {
      t_sum += c.translation->sample(at) * w;
      t_w += w;
    }
    if (c.scale) {
      s_sum += c.scale->sample(at) * w;
      s_w += w;
    }
    if (c.rotation) {
      glm::quat q = c.rotation->sample(at);
      if (!r_first) r_first = q;
      if (glm::dot(q, *r_first) < 0.0f) q = -q;  // same hemisphere, or the blend takes the long way
      r_sum = r_sum + q * w;
      r_w += w;
    }
  }
  Pose out = base;
  if (t_w > 0.0f) out.translation = t_sum / t_w;
  if (s_w > 0.0f) out.scale = s_sum / s_w;
  if (r_w > 0.0f) out.rotation = glm::normalize(r_sum);
  return out;
}

Pose evaluate(const AnimationPlayer& player, const AnimationGraph& graph,
              const assets::Assets<AnimationClip>& clips, TargetId target, const Pose& base) {
  std::vector<PlayingClip> playing;
  resolve_playing(player, graph, clips, playing);
  return evaluate(playing, target, base);
}

void advance(AnimationPlayer& player, const AnimationGraph& graph, const assets::Assets<AnimationClip>& clips,
             float dt) {
  for (auto& [node, active] : player.playing_mut()) {
    const auto* handle = graph.clip(node);
    const AnimationClip* clip = handle ? clips.get(*handle) : nullptr;
    if (clip) active.advance(dt, clip->duration);
  }
}

}  // namespace engine::animation
