#pragma once
// The animation player (the clips of a graph that play on one skeleton, each with its own
// time, speed, weight and repeat mode) and the transitions that blend from one clip to the next.
#include "engine/animation/graph.hpp"

#include <map>
#include <optional>
#include <vector>

namespace engine::animation {

enum class RepeatAnimation : std::uint8_t { Never, Forever };

class ActiveAnimation {
 public:
  ActiveAnimation& repeat() { return set_repeat(RepeatAnimation::Forever); }
  ActiveAnimation& set_repeat(RepeatAnimation mode) {
    repeat_ = mode;
    return *this;
  }
  ActiveAnimation& set_speed(float speed) {
    speed_ = speed;
    return *this;
  }
  ActiveAnimation& set_weight(float weight) {
    weight_ = weight;
    return *this;
  }
  ActiveAnimation& seek_to(float seconds) {
    seek_time_ = seconds;
    finished_ = false;
    return *this;
  }
  ActiveAnimation& pause() {
    paused_ = true;
    return *this;
  }
  ActiveAnimation& resume() {
    paused_ = false;
    return *this;
  }

  RepeatAnimation repeat_mode() const { return repeat_; }
  float speed() const { return speed_; }
  float weight() const { return weight_; }
  // Seconds into the clip, where it is sampled.
  float seek_time() const { return seek_time_; }
  bool is_paused() const { return paused_; }
  // Played once to its end.
  bool is_finished() const { return finished_; }
  std::uint32_t completions() const { return completions_; }

  // Moves the clock by `dt` at the speed; wraps when repeating, stops at an end otherwise.
  void advance(float dt, float clip_duration);

 private:
  float speed_ = 1.0f;
  float weight_ = 1.0f;
  float seek_time_ = 0.0f;
  RepeatAnimation repeat_ = RepeatAnimation::Never;
  bool paused_ = false;
  bool finished_ = false;
  std::uint32_t completions_ = 0;
};

class AnimationPlayer {
 public:
  // Plays a node from its start, restarting it when it already plays.
  ActiveAnimation& start(AnimationNodeIndex node);
  // Plays a node, keeping its time when it already plays.
  ActiveAnimation& play(AnimationNodeIndex node);
  void stop(AnimationNodeIndex node) { active_.erase(node); }
  void stop_all() { active_.clear(); }

  bool is_playing_animation(AnimationNodeIndex node) const { return active_.count(node) != 0; }
  const ActiveAnimation* animation(AnimationNodeIndex node) const;
  ActiveAnimation* animation_mut(AnimationNodeIndex node);
  const std::map<AnimationNodeIndex, ActiveAnimation>& playing() const { return active_; }
  std::map<AnimationNodeIndex, ActiveAnimation>& playing_mut() { return active_; }
  bool all_finished() const;

 private:
  std::map<AnimationNodeIndex, ActiveAnimation> active_;
};

// Blends from the current clip to a new one: the new clip plays at full weight while the old
// one's weight falls linearly to zero over the blend time, then it stops.
class AnimationTransitions {
 public:
  ActiveAnimation& play(AnimationPlayer& player, AnimationNodeIndex node, float blend_seconds);
  std::optional<AnimationNodeIndex> main_animation() const { return main_; }
  // Lowers the weights of fading clips; call once per frame before the clips are advanced.
  void update(AnimationPlayer& player, float dt);
  bool is_blending() const { return !fading_.empty(); }

 private:
  struct Fading {
    AnimationNodeIndex node;
    float weight;
    float decline_per_second;
  };
  std::optional<AnimationNodeIndex> main_;
  std::vector<Fading> fading_;
};

}  // namespace engine::animation
