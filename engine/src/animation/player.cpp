/*
 * Keeps the clocks of playing animations and fades old ones out when another takes over.
 * AnimationTransitions::play starts the new main animation and hands the old one to a fading list,
 * which update drains by lowering weights in the player until it stops them. Fading animations
 * stay in the player, so their clocks still run.
 */
#include "engine/animation/player.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine::animation {

void ActiveAnimation::advance(float dt, float duration) {
  if (paused_ || finished_) return;
  seek_time_ += dt * speed_;
  if (duration <= 0.0f) {
    // A clip of no length would divide by zero below; it completes at once, or rests at 0 forever
    // when repeating.
    seek_time_ = 0.0f;
    if (repeat_ == RepeatAnimation::Never) {
      finished_ = true;
      ++completions_;
    }
    return;
  }
  const bool past_end = speed_ >= 0.0f ? seek_time_ >= duration : seek_time_ <= 0.0f;
  if (!past_end) return;
  if (repeat_ == RepeatAnimation::Forever) {
    // With duration 2, a time of 5 adds 2 completions and wraps to 1; played backwards, -0.5 adds
    // 1 and wraps to 1.5.
    completions_ +=
        static_cast<std::uint32_t>(std::floor(std::abs(seek_time_) / duration)) + (seek_time_ < 0.0f ? 1 : 0);
    seek_time_ = std::fmod(seek_time_, duration);
    if (seek_time_ < 0.0f) seek_time_ += duration;
  } else {
    seek_time_ = speed_ >= 0.0f ? duration : 0.0f;
    finished_ = true;
    ++completions_;
  }
}

ActiveAnimation& AnimationPlayer::start(AnimationNodeIndex node) {
  ActiveAnimation& a = active_[node];
  a = ActiveAnimation{};
  return a;
}

// Unlike start, this leaves an animation that is already there as it is, and creates one if
// missing.
ActiveAnimation& AnimationPlayer::play(AnimationNodeIndex node) { return active_[node]; }

const ActiveAnimation* AnimationPlayer::animation(AnimationNodeIndex node) const {
  auto it = active_.find(node);
  return it == active_.end() ? nullptr : &it->second;
}

ActiveAnimation* AnimationPlayer::animation_mut(AnimationNodeIndex node) {
  auto it = active_.find(node);
  return it == active_.end() ? nullptr : &it->second;
}

bool AnimationPlayer::all_finished() const {
  return std::all_of(active_.begin(), active_.end(), [](const auto& kv) { return kv.second.is_finished(); });
}

ActiveAnimation& AnimationTransitions::play(AnimationPlayer& player, AnimationNodeIndex node,
                                            float blend_seconds) {
  // A node played again must leave the fading list, or update would lower its weight and stop it.
  fading_.erase(
      std::remove_if(fading_.begin(), fading_.end(), [&](const Fading& f) { return f.node == node; }),
      fading_.end());
  if (main_ && *main_ != node) {
    if (const ActiveAnimation* old = player.animation(*main_); old && blend_seconds > 0.0f) {
      // The rate assumes a full weight of 1: from 0.5 with a 0.25 s blend it falls 4 a second and
      // is gone in 0.125 s.
      fading_.push_back(Fading{*main_, old->weight(), 1.0f / blend_seconds});
    } else {
      player.stop(*main_);
    }
  }
  main_ = node;
  return player.start(node);
}

void AnimationTransitions::update(AnimationPlayer& player, float dt) {
  for (auto it = fading_.begin(); it != fading_.end();) {
    it->weight -= it->decline_per_second * dt;
    ActiveAnimation* a = player.animation_mut(it->node);
    if (!a || it->weight <= 0.0f) {
      if (a) player.stop(it->node);
      it = fading_.erase(it);
    } else {
      a->set_weight(it->weight);
      ++it;
    }
  }
}

}  // namespace engine::animation
