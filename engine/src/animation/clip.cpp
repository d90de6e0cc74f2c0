/*
 * Samples keyframe curves at a time, hashes target names into ids and gathers curves into clips. A
 * sample clamps t to the first and last key, else finds the span that holds it, trying the
 * caller's hint before a binary search, and stores that span in the hint for next time. Linear
 * rotations can also keep the span's slerp terms with the caller, copied from a table that
 * slerp_spans made ahead when one is given. Sampling relies on what valid() tests: at least one
 * key, sorted times and a full value array.
 */
#include "engine/animation/clip.hpp"

#include <algorithm>
#include <type_traits>

namespace engine::animation {
namespace {

// glm::slerp's steps, split into those of the two keys and those of the time: the same
// operations on the same values, so the same bits.
SlerpSpan slerp_terms(const glm::quat& x, const glm::quat& y) {
  SlerpSpan s;
  float cos_theta = glm::dot(x, y);
  // A quaternion and its negation are the same rotation, so a negative dot means the shorter arc
  // runs to -y.
  if (cos_theta < 0.0f) {
    s.flip = true;
    cos_theta = -cos_theta;
  }
  // Nearly equal keys have a sine near zero, which slerp_with would divide by, so they are mixed
  // linearly instead.
  s.linear = cos_theta > 1.0f - glm::epsilon<float>();
  if (!s.linear) {
    s.angle = glm::acos(cos_theta);
    s.sin_angle = glm::sin(s.angle);
  }
  return s;
}

[[gnu::always_inline]] inline glm::quat slerp_with(const SlerpSpan& s, const glm::quat& x, const glm::quat& y, float a) {
  const glm::quat z = s.flip ? -y : y;
  if (s.linear)
    return glm::quat(glm::mix(x.w, z.w, a), glm::mix(x.x, z.x, a), glm::mix(x.y, z.y, a), glm::mix(x.z, z.z, a));
  // With an angle of 90 degrees and a = 0.5, both keys weigh sin 45 / sin 90, about 0.707, which
  // keeps unit length.
  return (glm::sin((1.0f - a) * s.angle) * x + glm::sin(a * s.angle) * z) / s.sin_angle;
}

glm::vec3 finish(const glm::vec3& v) { return v; }
glm::quat finish(const glm::quat& q) {
  const float len = glm::length(q);
  // A zero quaternion has no direction to normalise, so it becomes the identity rather than NaN.
  return len > 0.0f ? q / len : glm::quat(1, 0, 0, 0);
}

// The first key after t, as a search finds it: a span holding t names it just as well, and a
// clip played forward mostly stays in its span or moves to the next.
[[gnu::always_inline]] inline std::size_t key_after(const std::vector<float>& times, float t, std::uint32_t hint) {
  const std::size_t h = hint;
  // The half-open test agrees with upper_bound on duplicate times: for keys 0, 1, 1, 2 and t = 1,
  // a matching hint and the search both give key 3.
  if (h + 1 < times.size() && times[h] <= t && t < times[h + 1]) return h + 1;
  if (h + 2 < times.size() && times[h + 1] <= t && t < times[h + 2]) return h + 2;
  return static_cast<std::size_t>(std::upper_bound(times.begin(), times.end(), t) - times.begin());
}

// Samples the curve; a linear rotation takes its span's slerp terms from `kept` when it holds
// them, else works them out and, given `kept`, leaves them there.
template <typename V>
[[gnu::always_inline]] inline V sample_curve(const Curve<V>& c, float t, std::uint32_t& hint, SlerpSpan* kept,
                                             const SlerpSpan* spans = nullptr) {
  const bool cubic = c.interpolation == Interpolation::CubicSpline;
  // Cubic keys are stored as in-tangent, value, out-tangent, so the value of key 2 is at 2 * 3 + 1
  // = 7.
  auto value_at = [&](std::size_t key) -> const V& { return c.values[cubic ? key * 3 + 1 : key]; };
  const std::vector<float>& times = c.times;
  // These clamps leave t strictly between the ends, so k1 below is at least 1 and inside the
  // array. They return without touching the hint.
  if (times.size() == 1 || t <= times.front()) return value_at(0);
  if (t >= times.back()) return value_at(times.size() - 1);
  const std::size_t k1 = key_after(times, t, hint);
  const std::size_t k0 = k1 - 1;
  hint = static_cast<std::uint32_t>(k0);
  const float t0 = times[k0], t1 = times[k1];
  const float span = t1 - t0;
  const float u = span > 0.0f ? (t - t0) / span : 0.0f;
  switch (c.interpolation) {
    case Interpolation::Step: return value_at(k0);
    case Interpolation::Linear:
      if constexpr (std::is_same_v<V, glm::quat>) {
        const V& a = value_at(k0);
        const V& b = value_at(k1);
        if (!kept) return slerp_with(slerp_terms(a, b), a, b, u);
        // Kept terms are recognised by the curve's address and span index alone, so a curve
        // changed in place needs them reset by their owner.
        if (kept->curve != &c || kept->span != k0) {
          *kept = spans ? spans[k0] : slerp_terms(a, b);
          kept->curve = &c;
          kept->span = static_cast<std::uint32_t>(k0);
        }
        return slerp_with(*kept, a, b, u);
      } else {
        return value_at(k0) + (value_at(k1) - value_at(k0)) * u;
      }
    case Interpolation::CubicSpline: {
      // Hermite with the glTF tangents scaled by the key span.
      const V& p0 = c.values[k0 * 3 + 1];
      const V& m0 = c.values[k0 * 3 + 2];
      const V& m1 = c.values[k1 * 3 + 0];
      const V& p1 = c.values[k1 * 3 + 1];
      const float u2 = u * u, u3 = u2 * u;
      // Halfway through a span, u = 0.5 weighs both values 0.5 and the tangents span * 0.125 and
      // span * -0.125.
      const V r = p0 * (2 * u3 - 3 * u2 + 1) + m0 * (span * (u3 - 2 * u2 + u)) + p1 * (-2 * u3 + 3 * u2) +
                  m1 * (span * (u3 - u2));
      return finish(r);
    }
  }
  return value_at(k0);
}

}  // namespace

template <typename V>
bool Curve<V>::valid() const {
  if (times.empty()) return false;
  if (!std::is_sorted(times.begin(), times.end())) return false;
  const std::size_t per_key = interpolation == Interpolation::CubicSpline ? 3 : 1;
  return values.size() == times.size() * per_key;
}

template <typename V>
V Curve<V>::sample(float t) const {
  std::uint32_t no_hint = 0xffffffffu;  // names no span, so the keys are searched
  return sample(t, no_hint);
}

template <typename V>
V Curve<V>::sample(float t, std::uint32_t& hint) const {
  return sample_curve(*this, t, hint, nullptr);
}

glm::quat sample_rotation(const Curve<glm::quat>& curve, float t, std::uint32_t& hint, SlerpSpan& kept) {
  return sample_curve(curve, t, hint, &kept);
}

glm::quat sample_rotation(const Curve<glm::quat>& curve, float t, std::uint32_t& hint, SlerpSpan& kept,
                          const SlerpSpan* spans) {
  return sample_curve(curve, t, hint, &kept, spans);
}

// Element k covers keys k to k + 1, the index sample_curve looks up. The result is empty for other
// interpolations, fewer than two keys or an invalid curve, and its entries refer to the curve by
// address.
std::vector<SlerpSpan> slerp_spans(const Curve<glm::quat>& curve) {
  std::vector<SlerpSpan> out;
  if (curve.interpolation != Interpolation::Linear || curve.times.size() < 2 || !curve.valid()) return out;
  out.reserve(curve.times.size() - 1);
  for (std::size_t k = 0; k + 1 < curve.times.size(); ++k) {
    out.push_back(slerp_terms(curve.values[k], curve.values[k + 1]));
    out.back().curve = &curve;
    out.back().span = static_cast<std::uint32_t>(k);
  }
  return out;
}

template struct Curve<glm::vec3>;
template struct Curve<glm::quat>;

// Continues the parent's hash, so the child "b" of target_id("a") equals target_id("a/b"). The
// root adds no separator, as a path does not start with one.
TargetId child_target_id(TargetId parent, std::string_view name) {
  TargetId h = parent;
  if (parent != root_target_id) {
    h ^= static_cast<unsigned char>('/');
    h *= 1099511628211ull;
  }
  for (unsigned char c : name) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

TargetId target_id(std::string_view name_path) {
  TargetId h = root_target_id;
  for (unsigned char c : name_path) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

void AnimationClip::add(TargetId target, TargetCurves c) {
  // Durations are read before the curves are moved out. The clip's duration only grows here:
  // replacing a curve with a shorter one leaves it as it was.
  if (c.translation) duration = std::max(duration, c.translation->end_time());
  if (c.rotation) duration = std::max(duration, c.rotation->end_time());
  if (c.scale) duration = std::max(duration, c.scale->end_time());
  TargetCurves& into = curves[target];
  if (c.translation) into.translation = std::move(c.translation);
  if (c.rotation) into.rotation = std::move(c.rotation);
  if (c.scale) into.scale = std::move(c.scale);
}

}  // namespace engine::animation
