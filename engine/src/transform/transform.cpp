/*
 * Builds, aims and composes transforms made of a translation, a rotation and a scale.
 */
#include "engine/transform/transform.hpp"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/matrix_decompose.hpp>

#include <cmath>

namespace engine::transform {

Transform Transform::from_matrix(const glm::mat4& m) {
  Transform t;
  glm::vec3 skew;
  glm::vec4 perspective;
  // Skew and perspective are computed and dropped, so a sheared matrix does not survive the round
  // trip.
  glm::decompose(m, t.scale, t.rotation, t.translation, skew, perspective);
  return t;
}

Transform Transform::looking_at(glm::vec3 target, glm::vec3 up_dir) const {
  const glm::vec3 dir = target - translation;
  // A target closer than about 1e-6 gives no direction to normalize, so the transform stays as it
  // is.
  if (glm::dot(dir, dir) < 1e-12f) return *this;
  const glm::vec3 back = -glm::normalize(dir);
  glm::vec3 r = glm::cross(up_dir, back);
  // Looking straight along `up`: pick any right axis.
  if (glm::dot(r, r) < 1e-12f)
    r = glm::cross(std::abs(back.x) < 0.9f ? glm::vec3(1, 0, 0) : glm::vec3(0, 0, 1), back);
  r = glm::normalize(r);
  const glm::vec3 u = glm::cross(back, r);
  Transform out = *this;
  // The columns are right, up and back, so local -Z faces the target.
  out.rotation = glm::normalize(glm::quat_cast(glm::mat3(r, u, back)));
  return out;
}

Transform Transform::mul_transform(const Transform& child) const {
  // Scales multiply by component, so the shear of a rotated child under an uneven scale is not
  // represented.
  return Transform{transform_point(child.translation), rotation * child.rotation, scale * child.scale};
}

void GlobalTransform::to_scale_rotation_translation(glm::vec3& s, glm::quat& r, glm::vec3& t) const {
  const Transform tr = Transform::from_matrix(matrix);
  s = tr.scale;
  r = tr.rotation;
  t = tr.translation;
}

}  // namespace engine::transform
