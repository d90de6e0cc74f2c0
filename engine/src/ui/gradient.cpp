/*
 * Turns gradient stops into colours along a line from 0 to 1, and works out where that line or
 * ellipse lies in a box. Stops are resolved first: their colours move into the interpolation space
 * and their positions become fractions in rising order. Sampling then blends neighbouring stops
 * there and converts the result back to linear colour with straight alpha. Single samples and
 * baked ramps share this path. The cache keeps baked ramps by row number, which holds only until
 * the cache starts over.
 */
#include "ui/gradient.hpp"

#include <algorithm>
#include <cmath>

namespace engine::ui {
namespace {

struct ResolvedStop {
  glm::vec4 color;  // in the interpolation space, premultiplied by alpha
  float position;
  // Where the blend towards the next stop reaches half, as a fraction of the span between them;
  // the last stop's hint is not read.
  float hint;
};

glm::vec4 to_space(const Color& c, InterpolationSpace space) {
  glm::vec3 rgb{c.r, c.g, c.b};
  switch (space) {
    case InterpolationSpace::Oklab: rgb = linear_to_oklab(rgb); break;
    case InterpolationSpace::Srgb:
      rgb = {render::linear_to_srgb(c.r), render::linear_to_srgb(c.g), render::linear_to_srgb(c.b)};
      break;
    case InterpolationSpace::LinearRgb: break;
  }
  // Premultiplied, so a fade to transparent keeps its hue instead of darkening.
  return {rgb * c.a, c.a};
}

glm::vec4 from_space(glm::vec4 v, InterpolationSpace space) {
  // Without alpha there is no colour to recover, and the division below would be by zero.
  if (v.a <= 0) return {0, 0, 0, 0};
  glm::vec3 rgb = glm::vec3(v) / v.a;
  switch (space) {
    case InterpolationSpace::Oklab: rgb = oklab_to_linear(rgb); break;
    case InterpolationSpace::Srgb:
      rgb = {render::srgb_to_linear(rgb.r), render::srgb_to_linear(rgb.g), render::srgb_to_linear(rgb.b)};
      break;
    case InterpolationSpace::LinearRgb: break;
  }
  // Oklab blends can leave the RGB gamut and give negative channels; values above 1 are kept.
  return {glm::max(rgb, glm::vec3(0)), std::clamp(v.a, 0.0f, 1.0f)};
}

std::vector<ResolvedStop> resolve(std::span<const ColorStop> stops, InterpolationSpace space) {
  std::vector<ResolvedStop> out;
  out.reserve(stops.size());
  for (const ColorStop& s : stops) {
    // Anything but a percentage, pixels included, counts as automatic; NaN marks it until the
    // passes below fill it in.
    const float p = s.position.kind == Val::Kind::Percent ? s.position.value / 100.0f : NAN;
    // The exponent in sample_resolved divides by ln(hint), which is infinite at 0 and zero at 1.
    out.push_back({to_space(s.color, space), p, std::clamp(s.hint, 0.001f, 0.999f)});
  }
  if (out.empty()) return out;
  // Both ends must be placed before the passes below: the search for the next placed stop relies
  // on the last one to end.
  if (std::isnan(out.front().position)) out.front().position = 0;
  if (std::isnan(out.back().position)) out.back().position = 1;
  // A stop never lies before the one ahead of it.
  float last = out.front().position;
  // Positions of 0, 60%, 40% and 100% become 0, 0.6, 0.6 and 1, which leaves a hard edge at 0.6.
  for (ResolvedStop& s : out) {
    if (!std::isnan(s.position)) last = s.position = std::max(s.position, last);
  }
  // Automatic stops share the room between their placed neighbours evenly.
  for (std::size_t i = 1; i < out.size();) {
    if (!std::isnan(out[i].position)) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (std::isnan(out[j].position)) ++j;
    const float from = out[i - 1].position, to = out[j].position;
    // For two automatic stops between 0 and 0.9, i is 1 and j is 3, so they land on thirds: 0.3
    // and 0.6.
    for (std::size_t k = i; k < j; ++k) {
      out[k].position = from + (to - from) * static_cast<float>(k - i + 1) / static_cast<float>(j - i + 1);
    }
    i = j;
  }
  return out;
}

// Needs at least one stop and rising positions; callers handle the empty list themselves.
glm::vec4 sample_resolved(const std::vector<ResolvedStop>& stops, float t) {
  if (t <= stops.front().position) return stops.front().color;
  for (std::size_t i = 0; i + 1 < stops.size(); ++i) {
    const ResolvedStop& a = stops[i];
    const ResolvedStop& b = stops[i + 1];
    // Exactly at a position shared by two stops the earlier colour wins; just past it the
    // zero-length pair is skipped.
    if (t > b.position) continue;
    const float span = b.position - a.position;
    if (span <= 0) return b.color;
    // With a hint of 0.25 the exponent below is 0.5, so f = 0.25 becomes 0.5, the even mix.
    float f = (t - a.position) / span;
    // The hint moves the half-way point: f^(ln 0.5 / ln hint).
    if (std::abs(a.hint - 0.5f) > 1e-4f) f = std::pow(f, std::log(0.5f) / std::log(a.hint));
    return a.color + (b.color - a.color) * f;
  }
  return stops.back().color;
}

}  // namespace

glm::vec4 sample_stops(std::span<const ColorStop> stops, InterpolationSpace space, float t) {
  const auto resolved = resolve(stops, space);
  if (resolved.empty()) return {0, 0, 0, 0};
  return from_space(sample_resolved(resolved, t), space);
}

void bake_ramp(std::span<const ColorStop> stops, InterpolationSpace space, Ramp& out) {
  const auto resolved = resolve(stops, space);
  for (int i = 0; i < ramp_width; ++i) {
    // Dividing by 255 puts the first entry at 0 and the last at 1.
    const float t = static_cast<float>(i) / static_cast<float>(ramp_width - 1);
    out[static_cast<std::size_t>(i)] =
        resolved.empty() ? glm::vec4(0) : from_space(sample_resolved(resolved, t), space);
  }
}

int RampCache::row(std::span<const ColorStop> stops, InterpolationSpace space) {
  constexpr std::size_t max_rows = 2048;
  std::string key(1, static_cast<char>(space));
  for (const ColorStop& s : stops) {
    const float values[] = {
        s.color.r,        s.color.g, s.color.b, s.color.a, static_cast<float>(s.position.kind),
        s.position.value, s.hint};
    key.append(reinterpret_cast<const char*>(values), sizeof(values));
  }
  if (auto found = index_.find(key); found != index_.end()) return found->second;
  // Must run before the new row is added, so that row becomes row 0 of the emptied cache. A full
  // cache holds 2048 rows of 4 KiB, 8 MiB in all.
  if (rows_.size() >= max_rows) clear();  // gradients animated without end: start over
  bake_ramp(stops, space, rows_.emplace_back());
  ++epoch_;
  const int row = static_cast<int>(rows_.size() - 1);
  index_.emplace(std::move(key), row);
  return row;
}

void RampCache::clear() {
  index_.clear();
  rows_.clear();
  epoch_ = 0;
  ++resets_;
}

glm::vec4 linear_geometry(float angle, glm::vec2 size) {
  // Angle 0 points up, as y grows downwards; a quarter turn points right.
  const glm::vec2 direction{std::sin(angle), -std::cos(angle)};
  // The gradient line spans the box so that its ends touch the far corners, as in CSS.
  const float length = std::abs(size.x * direction.x) + std::abs(size.y * direction.y);
  // A 200 by 100 box at 45 degrees gives about 212; the floor keeps an empty box from giving zero.
  return {direction, std::max(length, 1e-3f), 0};
}

glm::vec4 radial_geometry(const RadialGradient& g, glm::vec2 size) {
  const auto at = [](Val v, float extent) {
    if (v.kind == Val::Kind::Percent) return extent * v.value / 100.0f;
    if (v.kind == Val::Kind::Px) return v.value;
    return extent * 0.5f;
  };
  const glm::vec2 c{at(g.center_x, size.x), at(g.center_y, size.y)};
  // A centre outside the box makes this negative, which the floor on the returned radii catches.
  const glm::vec2 near{std::min(c.x, size.x - c.x), std::min(c.y, size.y - c.y)};
  const glm::vec2 far{std::max(c.x, size.x - c.x), std::max(c.y, size.y - c.y)};
  glm::vec2 r;
  if (g.shape == RadialShape::Circle) {
    r = glm::vec2(g.size == RadialSize::ClosestSide ? std::min(near.x, near.y) : std::hypot(far.x, far.y));
  } else {
    // An ellipse through the farthest corner keeps the proportions of the farthest sides.
    r = g.size == RadialSize::ClosestSide ? near : far * std::sqrt(2.0f);
  }
  return {c, glm::max(r, glm::vec2(1e-3f))};
}

}  // namespace engine::ui
