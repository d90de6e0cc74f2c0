/*
 * Builds the camera-facing strips for beams and trails. A beam becomes one flat quad; a trail is
 * walked from its oldest point to its newest, and each pair of neighbouring points becomes a quad
 * whose shared edge is computed once and carried over. The public overloads only choose the
 * output, a growing buffer or a preset slice, so both get the same geometry.
 */
#include "visuals/meshgen/mesh_builder.hpp"
#include "visuals/vfx/mod/particle_quad.hpp"

#include <glm/geometric.hpp>

#include <algorithm>

namespace kestrune::visuals::vfx {

namespace {

using meshgen::normalize_or;

// Both edges share one u, so the texture varies across a strip and not along it.
constexpr glm::vec2 strip_top{strip_u, strip_v_top};
constexpr glm::vec2 strip_bottom{strip_u, strip_v_bottom};

struct RibbonPoint {
  glm::vec3 position;
  glm::vec3 offset;
  glm::vec4 color;
};

// Point k of n, with the points before and after it (itself at either end).
RibbonPoint ribbon_point(const Trail& trail, std::size_t k, std::size_t n, const TrailPoint& before,
                         const TrailPoint& point, const TrailPoint& after, glm::vec3 camera) {
  const glm::vec3 p = point.position;
  // The neighbours on both sides give a tangent that bends smoothly through the point; at an end
  // the point stands in for its missing neighbour, which leaves the direction of the one segment
  // there.
  const glm::vec3 tangent = normalize_or(after.position - before.position, {1.0f, 0.0f, 0.0f});
  const glm::vec3 view = normalize_or(camera - p, {0.0f, 1.0f, 0.0f});
  const glm::vec3 side = normalize_or(glm::cross(tangent, view), {0.0f, 1.0f, 0.0f});
  // 0 at the oldest point, 1 at the newest. The division needs n of at least 2, which trail_ribbon
  // checks.
  const float head = static_cast<float>(k) / static_cast<float>(n - 1);
  const float life = 1.0f - std::clamp(point.age / trail.lifetime, 0.0f, 1.0f);
  // A fresh newest point has the full width; an oldest point at half its lifetime has 0.7 x 0.25 =
  // 0.175 of it.
  const float width = (0.6f * life + 0.4f) * (0.75f * head + 0.25f) * trail.width;
  const float m = head * head * (3.0f - 2.0f * head);
  glm::vec4 color = m * trail.head_color + (1.0f - m) * trail.tail_color;
  // Squared, so at half its lifetime a point keeps a quarter of its alpha.
  color.a *= life * life;
  return {p, side * (width / 2.0f), color};
}

template <class Out>
void beam_quad(Out& b, const VfxBeam& beam, glm::vec3 camera) {
  const glm::vec3 d = normalize_or(beam.end - beam.start, {1.0f, 0.0f, 0.0f});
  // One view direction, taken at the midpoint, serves both ends and keeps the quad flat.
  const glm::vec3 view = normalize_or(camera - (beam.start + beam.end) / 2.0f, {0.0f, 1.0f, 0.0f});
  const glm::vec3 e = normalize_or(glm::cross(d, view), {0.0f, 1.0f, 0.0f}) * (beam.width / 2.0f);
  b.quad({beam.start - e, beam.start + e, beam.end + e, beam.end - e},
         {strip_bottom, strip_top, strip_top, strip_bottom}, beam.color);
}

template <class Out>
void trail_ribbon(Out& b, const Trail& trail, glm::vec3 camera) {
  const std::size_t n = trail.points.size();
  if (n < 2) return;
  // Walked with an iterator that runs one point ahead: indexing a deque costs a division's
  // worth of arithmetic, three times a point.
  auto ahead = trail.points.begin();
  const TrailPoint* before = &*ahead;
  const TrailPoint* point = before;
  const TrailPoint* after = &*++ahead;
  RibbonPoint previous = ribbon_point(trail, 0, n, *before, *point, *after, camera);
  for (std::size_t k = 1; k < n; ++k) {
    before = point;
    point = after;
    // At the last point `after` stays equal to `point`, and the iterator never reaches end().
    if (k + 1 < n) after = &*++ahead;
    const RibbonPoint here = ribbon_point(trail, k, n, *before, *point, *after, camera);
    const std::uint32_t i = b.vertex(previous.position - previous.offset, strip_bottom, previous.color);
    b.vertex(previous.position + previous.offset, strip_top, previous.color);
    b.vertex(here.position + here.offset, strip_top, here.color);
    b.vertex(here.position - here.offset, strip_bottom, here.color);
    b.quad_indices(i);
    previous = here;
  }
}

}  // namespace

void push_beam_quad(VfxMeshBuffers& b, const VfxBeam& beam, glm::vec3 camera) { beam_quad(b, beam, camera); }
void push_beam_quad(VfxMeshSlice& b, const VfxBeam& beam, glm::vec3 camera) { beam_quad(b, beam, camera); }

void push_trail_ribbon(VfxMeshBuffers& b, const Trail& trail, glm::vec3 camera) {
  trail_ribbon(b, trail, camera);
}
void push_trail_ribbon(VfxMeshSlice& b, const Trail& trail, glm::vec3 camera) {
  trail_ribbon(b, trail, camera);
}

}  // namespace kestrune::visuals::vfx
