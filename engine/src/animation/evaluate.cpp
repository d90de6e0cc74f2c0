/*
 * Turns the playing animations into a pose per target. An AnimationPlayer is first resolved
 * against its graph and the clip store into a list of clips with weights and times, and advance
 * moves the clocks, either apart or in the same walk. The evaluate overloads then sum each
 * target's curves over that list and fall back to the base pose for channels that no clip
 * animates. They differ in who finds the curves and whether key hints survive between calls.
 */
#include "engine/animation/evaluate.hpp"

#include "one_clip.hpp"

#include <optional>

namespace engine::animation {

void resolve_playing(const AnimationPlayer& player, const AnimationGraph& graph,
                     const assets::Assets<AnimationClip>& clips, std::vector<PlayingClip>& out) {
  out.clear();
  for (const auto& [node, active] : player.playing()) {
    const auto* handle = graph.clip(node);
    const AnimationClip* clip = handle ? clips.get(*handle) : nullptr;
    // A node without a clip, or whose clip is not in the store, is left out, so the other clips
    // share the blend.
    if (!clip) continue;
    const float w = active.weight() * graph.effective_weight(node);
    if (w <= 0.0f) continue;
    out.push_back({clip, w, active.seek_time()});
  }
}

namespace {

// The weighted sums of the clips that animate one target, in their playing order.
class Blend {
 public:
  void add(const TargetCurves& c, float w, float at) {
    KeyHints none;
    add(c, w, at, none);
  }
  // Translation, scale and rotation keep separate weight totals, so a clip that lacks one channel
  // does not dilute the others' result for it.
  void add(const TargetCurves& c, float w, float at, KeyHints& hints) {
    if (c.translation) {
      t_sum_ += c.translation->sample(at, hints.translation) * w;
      t_w_ += w;
    }
    if (c.scale) {
      s_sum_ += c.scale->sample(at, hints.scale) * w;
      s_w_ += w;
    }
    if (c.rotation) {
      glm::quat q = sample_rotation(*c.rotation, at, hints.rotation, hints.rotation_span, hints.rotation_spans);
      if (!r_first_) r_first_ = q;
      if (glm::dot(q, *r_first_) < 0.0f) q = -q;  // same hemisphere, or the blend takes the long way
      r_sum_ = r_sum_ + q * w;
      r_w_ += w;
    }
  }
  Pose pose(const Pose& base) const {
    Pose out = base;
    // Dividing by the total makes weights relative: 2 at weight 1 and 6 at weight 3 give (2 + 18)
    // / 4 = 5. A lone clip at weight 0.5 therefore shows in full, not half mixed with the base.
    if (t_w_ > 0.0f) out.translation = t_sum_ / t_w_;
    if (s_w_ > 0.0f) out.scale = s_sum_ / s_w_;
    if (r_w_ > 0.0f) out.rotation = glm::normalize(r_sum_);
    return out;
  }

 private:
  glm::vec3 t_sum_{0.0f}, s_sum_{0.0f};
  // Starts at zero rather than the identity, which would pull the blend towards no rotation.
  glm::quat r_sum_{0.0f, 0.0f, 0.0f, 0.0f};
  std::optional<glm::quat> r_first_;
  float t_w_ = 0.0f, r_w_ = 0.0f, s_w_ = 0.0f;
};

}  // namespace

const TargetCurves* find_curves(const AnimationClip& clip, TargetId target) {
  const auto it = clip.curves.find(target);
  return it == clip.curves.end() ? nullptr : &it->second;
}

Pose evaluate(std::span<const PlayingClip> playing, TargetId target, const Pose& base) {
  Blend blend;
  for (const PlayingClip& p : playing)
    if (const TargetCurves* c = find_curves(*p.clip, target)) blend.add(*c, p.weight, p.seek_time);
  return blend.pose(base);
}

// The two spans run in parallel: curves[i] belongs to playing[i], and is null where that clip does
// not animate the target. Entries past the shorter span are ignored.
Pose evaluate(std::span<const PlayingClip> playing, std::span<const TargetCurves* const> curves,
              const Pose& base) {
  Blend blend;
  for (std::size_t i = 0; i < playing.size() && i < curves.size(); ++i)
    if (curves[i]) blend.add(*curves[i], playing[i].weight, playing[i].seek_time);
  return blend.pose(base);
}

Pose evaluate(std::span<const PlayingClip> playing, std::span<const TargetCurves* const> curves,
              std::span<KeyHints> hints, const Pose& base) {
  // The one-clip path needs curves[0] and hints[0] to exist; otherwise the general loop below
  // copes with short spans.
  if (playing.size() == 1 && !curves.empty() && !hints.empty())
    return curves[0] ? detail::one_clip(*curves[0], playing[0].weight, playing[0].seek_time, hints[0], base) : base;
  Blend blend;
  for (std::size_t i = 0; i < playing.size() && i < curves.size(); ++i) {
    if (!curves[i]) continue;
    // Clips past the end of the hints are sampled with fresh ones, so they search their keys on
    // each call.
    if (i < hints.size())
      blend.add(*curves[i], playing[i].weight, playing[i].seek_time, hints[i]);
    else
      blend.add(*curves[i], playing[i].weight, playing[i].seek_time);
  }
  return blend.pose(base);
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
    // Without its clip there is no duration to wrap or finish at, so the clock stands still until
    // the clip can be found.
    if (clip) active.advance(dt, clip->duration);
  }
}

void advance_and_resolve(AnimationPlayer& player, const AnimationGraph& graph,
                         const assets::Assets<AnimationClip>& clips, float dt, std::vector<PlayingClip>& out) {
  // A clip's advance touches only its own clock, so each is resolved straight after it.
  out.clear();
  for (auto& [node, active] : player.playing_mut()) {
    const auto* handle = graph.clip(node);
    const AnimationClip* clip = handle ? clips.get(*handle) : nullptr;
    if (!clip) continue;
    // Advancing comes before the weight test, so a clip at zero weight keeps time and is at the
    // right moment when its weight rises.
    active.advance(dt, clip->duration);
    const float w = active.weight() * graph.effective_weight(node);
    if (w <= 0.0f) continue;
    out.push_back({clip, w, active.seek_time()});
  }
}

}  // namespace engine::animation
