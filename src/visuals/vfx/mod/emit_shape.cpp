/*
 * Picks the direction in which a burst particle leaves. The cone is sampled around +Z and then
 * turned onto the given axis; the other shapes ignore the axis, with the hemisphere and the ring
 * fixed to world up. Shapes take different numbers of draws from the generator.
 */
#include "visuals/vfx/mod/emit_shape.hpp"

#include "visuals/meshgen/mesh_builder.hpp"
#include "visuals/vfx/mod/rng.hpp"

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace kestrune::visuals::vfx {

glm::vec3 normalize_or_up(glm::vec3 v) { return meshgen::normalize_or_up(v); }

glm::vec3 turn_z_onto(glm::vec3 axis, glm::vec3 v) {
  const float cos_angle = axis.z;
  if (cos_angle >= 1.0f - 1e-6f) return v;
  // Here 1 + cos is nearly 0, so the quaternion below would have almost no length to normalise.
  if (cos_angle <= -1.0f + 1e-6f) return {v.x, -v.y, -v.z};
  // cross(+Z, axis); the half-angle quaternion (1 + cos, sin x unit axis) normalised.
  const glm::quat turn = glm::normalize(glm::quat(1.0f + cos_angle, -axis.y, axis.x, 0.0f));
  return turn * v;
}

namespace {

glm::vec3 cone_direction(float cone_angle, glm::vec3 axis, std::uint64_t& rng) {
  const float u1 = next_random(rng);
  const float u2 = next_random(rng);
  // An even draw of the cosine covers the cap evenly. The angle runs from axis to rim: at 60
  // degrees, u1 = 0.5 gives c = 0.75.
  const float c = 1.0f - u1 * (1.0f - std::cos(cone_angle));
  // Rounding can take c * c just above 1, and the root of a negative number is not a number.
  const float s = std::sqrt(std::max(1.0f - c * c, 0.0f));
  const float angle = glm::two_pi<float>() * u2;
  return turn_z_onto(axis, {s * std::cos(angle), s * std::sin(angle), c});
}

}  // namespace

glm::vec3 shape_direction(EmitShape shape, float cone_angle, glm::vec3 axis, std::uint64_t& rng) {
  switch (shape) {
    case EmitShape::Hemisphere: {
      glm::vec3 d = random_direction(rng);
      d.y = std::abs(d.y);
      return d;
    }
    case EmitShape::Cone: return cone_direction(cone_angle, axis, rng);
    case EmitShape::Ring: {
      const float angle = glm::two_pi<float>() * next_random(rng);
      return {std::cos(angle), 0.0f, std::sin(angle)};
    }
    case EmitShape::Sphere: break;
  }
  return random_direction(rng);
}

}  // namespace kestrune::visuals::vfx
