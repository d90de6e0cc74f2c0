#pragma once
// Animation clips: translation, rotation and scale curves per target, sampled at a time.
// A target is named by the path of node names from the scene's top (see `target_id`).
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine::animation {

enum class Interpolation : std::uint8_t { Linear, Step, CubicSpline };

template <typename V>
struct Curve {
  Interpolation interpolation = Interpolation::Linear;
  std::vector<float> times;  // ascending
  // One value per key; cubic spline keeps three per key: in-tangent, value, out-tangent.
  std::vector<V> values;

  // Holds the first value before the first key and the last value after the last one.
  V sample(float t) const;
  // The same, trying the key span `hint` before searching; leaves in it the span it used.
  V sample(float t, std::uint32_t& hint) const;
  float end_time() const { return times.empty() ? 0.0f : times.back(); }
  bool valid() const;
};

extern template struct Curve<glm::vec3>;
extern template struct Curve<glm::quat>;

// The terms of a rotation span's slerp that hold for every time inside it (the angle between
// its keys and its sine), kept beside a key hint so a clip played forward works them out once
// per span instead of once per sample. They belong to the curve they were taken from, as it
// was: whoever keeps them drops them when the curve may have changed.
struct SlerpSpan {
  const Curve<glm::quat>* curve = nullptr;  // none yet
  std::uint32_t span = 0;
  bool flip = false;    // the second key is negated, so the turn takes the short way
  bool linear = false;  // keys so close that the slerp mixes them component by component
  float angle = 0.0f, sin_angle = 0.0f;
};

// `curve.sample(t, hint)`, bit for bit, taking the span's slerp terms from `kept` when they are
// the span's and leaving there the terms of the span it used.
glm::quat sample_rotation(const Curve<glm::quat>& curve, float t, std::uint32_t& hint, SlerpSpan& kept);
// The slerp terms of each of the curve's key spans (span k from key k to k + 1), as a sample
// works them out; empty unless the curve is linear with two keys or more.
std::vector<SlerpSpan> slerp_spans(const Curve<glm::quat>& curve);
// The same sample, with a span missing from `kept` taken from `spans` (the curve's slerp_spans,
// made since it last changed) instead of worked out; null `spans` works it out.
glm::quat sample_rotation(const Curve<glm::quat>& curve, float t, std::uint32_t& hint, SlerpSpan& kept,
                          const SlerpSpan* spans);

struct TargetCurves {
  std::optional<Curve<glm::vec3>> translation{};
  std::optional<Curve<glm::quat>> rotation{};
  std::optional<Curve<glm::vec3>> scale{};
};

using TargetId = std::uint64_t;

// FNV-1a over the names from the top node down, joined by '/'.
TargetId target_id(std::string_view name_path);
// The id of a child, given its parent's id (the empty path's id for a top node).
TargetId child_target_id(TargetId parent, std::string_view name);
inline constexpr TargetId root_target_id = 14695981039346656037ull;

struct AnimationClip {
  std::unordered_map<TargetId, TargetCurves> curves;
  float duration = 0.0f;  // the latest key of any curve

  // Adds curves for a target and extends the duration.
  void add(TargetId target, TargetCurves curves);
};

}  // namespace engine::animation
