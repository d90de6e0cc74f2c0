#include "engine/animation/clip.hpp"

#include <algorithm>

namespace engine::animation {
namespace {

glm::vec3 mix_values(const glm::vec3& a, const glm::vec3& b, float t) { return a + (b - a) * t; }
glm::quat mix_values(const glm::quat& a, const glm::quat& b, float t) { return glm::slerp(a, b, t); }
glm::vec3 finish(const glm::vec3& v) { return v; }
glm::quat finish(const glm::quat& q) {
  const float len = glm::length(q);
  return len > 0.0f ? q / len : glm::quat(1, 0, 0, 0);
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
  const bool cubic = interpolation == Interpolation::CubicSpline;
  auto value_at = [&](std::size_t key) -> const V& { return values[cubic ? key * 3 + 1 : key]; };
  if (times.size() == 1 || t <= times.front()) return value_at(0);
  if (t >= times.back()) return value_at(times.size() - 1);
  // The first key after t, as the search finds it: a span holding t names it just as well, and
  // a clip played forward mostly stays in its span or moves to the next.
  const std::size_t h = hint;
  std::size_t k1 = 0;
  if (h + 1 < times.size() && times[h] <= t && t < times[h + 1]) {
    k1 = h + 1;
  } else if (h + 2 < times.size() && times[h + 1] <= t && t < times[h + 2]) {
    k1 = h + 2;
  } else {
    k1 = static_cast<std::size_t>(std::upper_bound(times.begin(), times.end(), t) - times.begin());
  }
  const std::size_t k0 = k1 - 1;
  hint = static_cast<std::uint32_t>(k0);
  const float t0 = times[k0], t1 = times[k1];
  const float span = t1 - t0;
  const float u = span > 0.0f ? (t - t0) / span : 0.0f;
  switch (interpolation) {
    case Interpolation::Step: return value_at(k0);
    case Interpolation::Linear: return mix_values(value_at(k0), value_at(k1), u);
    case Interpolation::CubicSpline: {
      // Hermite with the glTF tangents scaled by the key span.
      const V& p0 = values[k0 * 3 + 1];
      const V& m0 = values[k0 * 3 + 2];
      const V& m1 = values[k1 * 3 + 0];
      const V& p1 = values[k1 * 3 + 1];
      const float u2 = u * u, u3 = u2 * u;
      const V r = p0 * (2 * u3 - 3 * u2 + 1) + m0 * (span * (u3 - 2 * u2 + u)) + p1 * (-2 * u3 + 3 * u2) +
                  m1 * (span * (u3 - u2));
      return finish(r);
    }
  }
  return value_at(k0);
}

template struct Curve<glm::vec3>;
template struct Curve<glm::quat>;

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
  if (c.translation) duration = std::max(duration, c.translation->end_time());
  if (c.rotation) duration = std::max(duration, c.rotation->end_time());
  if (c.scale) duration = std::max(duration, c.scale->end_time());
  TargetCurves& into = curves[target];
  if (c.translation) into.translation = std::move(c.translation);
  if (c.rotation) into.rotation = std::move(c.rotation);
  if (c.scale) into.scale = std::move(c.scale);
}

}  // namespace engine::animation
