/*
 * Sweeps a ring of vertices along a polyline and joins neighbouring rings into a tube, with
 * optional ribs and a cone over the end. A normal is carried from ring to ring by the smallest
 * rotation between successive tangents, so the tube follows bends without sudden twists. The
 * colour callback runs once per vertex, and the second overload supplies one with fixed shading.
 */
#include "visuals/flora/tube.hpp"

#include "visuals/meshgen/expect.hpp"
#include "visuals/meshgen/mesh_builder.hpp"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kestrune::visuals::flora {
namespace {

using meshgen::normalize_or_up;

// A unit vector perpendicular to the unit vector t, without a branch on its direction.
glm::vec3 perpendicular(glm::vec3 t) {
  // Sigma takes the sign of t.z, so the divisor below has a magnitude of at least 1 and cannot
  // reach zero. signbit also gives negative zero a side.
  const float sigma = std::signbit(t.z) ? -1.0f : 1.0f;
  const float a = -1.0f / (sigma + t.z);
  const float b = t.x * t.y * a;
  return {b, sigma + t.y * t.y * a, -t.y};
}

// The shortest turn from `from` to `to` (both unit).
glm::quat shortest_arc(glm::vec3 from, glm::vec3 to) {
  const float d = glm::dot(from, to);
  if (d > 0.99999976f) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
  // For opposite vectors the cross product vanishes and gives no axis, so this makes a half turn
  // around any perpendicular.
  if (d < -0.99999976f) {
    const glm::vec3 axis = perpendicular(from);
    return glm::quat(0.0f, axis.x, axis.y, axis.z);
  }
  const glm::vec3 c = glm::cross(from, to);
  // Normalising (1 + cos, cross) yields the half angle without trigonometry: at 90 degrees it is
  // (1, axis) / sqrt(2), whose w is the cosine of 45 degrees.
  return glm::normalize(glm::quat(1.0f + d, c.x, c.y, c.z));
}

}  // namespace

void tube_mesh(FloraMesh& mesh, std::span<const glm::vec3> points, std::span<const float> radii,
               std::uint32_t segments, std::uint32_t ribs, float rib_depth, const TubeColor& color) {
  if (points.size() < 2) return;
  expect(radii.size() >= points.size(), "a tube radius per point");
  expect(segments >= 1, "tube segments");
  const std::size_t n = points.size() - 1;
  glm::vec3 previous = normalize_or_up(points[1] - points[0]);
  glm::vec3 normal = perpendicular(previous);
  std::vector<std::uint32_t> ring_start(points.size());
  for (std::size_t i = 0; i <= n; ++i) {
    // Inner points use the direction between both neighbours; the two ends use their single
    // adjoining segment.
    const glm::vec3 tangent = normalize_or_up(points[std::min(i + 1, n)] - points[i == 0 ? 0 : i - 1]);
    normal = normalize_or_up(shortest_arc(previous, tangent) * normal);
    previous = tangent;
    const glm::vec3 binormal = normalize_or_up(glm::cross(tangent, normal));
    ring_start[i] = mesh.vertex_count();
    const float along = static_cast<float>(i) / static_cast<float>(n);
    // The extra vertex repeats the position at angle 0, so the quads below can use j + 1 without
    // wrapping.
    for (std::uint32_t j = 0; j <= segments; ++j) {
      const float theta = 2.0f * std::numbers::pi_v<float> * static_cast<float>(j) / static_cast<float>(segments);
      // With 5 ribs this is 0 at angle 0 and 1 at 36 degrees; with 0 ribs the cosine stays 1 and
      // the tube is round.
      const float groove = 0.5f - 0.5f * std::cos(static_cast<float>(ribs) * theta);
      const float radius = radii[i] * (1.0f - rib_depth * groove);
      const glm::vec3 d = std::cos(theta) * normal + std::sin(theta) * binormal;
      mesh.vertex(points[i] + d * radius, d, color(along, groove));
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t a = ring_start[i];
    const std::uint32_t b = ring_start[i + 1];
    for (std::uint32_t j = 0; j < segments; ++j) {
      const glm::vec3 hint = mesh.normals[a + j];
      mesh.triangle_facing(a + j, a + j + 1, b + j + 1, hint);
      mesh.triangle_facing(a + j, b + j + 1, b + j, hint);
    }
  }
  const float last = radii[n];
  if (last > 0.001f) {
    const glm::vec3 e = normalize_or_up(points[n] - points[n - 1]);
    // The tip stands 0.6 of the last radius beyond the end, so a radius of 0.03 gives a cone 0.018
    // high.
    const std::uint32_t tip = mesh.vertex(points[n] + e * last * 0.6f, e, color(1.0f, 0.0f));
    const std::uint32_t ring = ring_start[n];
    for (std::uint32_t j = 0; j < segments; ++j) mesh.triangle_facing(ring + j, ring + j + 1, tip, e);
  }
}

void tube_mesh(FloraMesh& mesh, std::span<const glm::vec3> points, std::span<const float> radii,
               std::uint32_t segments, std::uint32_t ribs, glm::vec3 color) {
  tube_mesh(mesh, points, radii, segments, ribs, 0.14f, [color](float along, float groove) {
    return color * (0.55f + 0.35f * (1.0f - groove)) * (0.85f + 0.25f * along);
  });
}

}  // namespace kestrune::visuals::flora
