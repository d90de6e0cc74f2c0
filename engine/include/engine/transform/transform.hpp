#pragma once
// Local and global transforms, and visibility inherited down the hierarchy. Both are
// propagated in PostUpdate by TransformPlugin.
#include "engine/ecs/entity.hpp"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <tuple>

namespace engine::transform {

// The world-space placement, written by propagation; read it, do not write it.
struct GlobalTransform {
  glm::mat4 matrix{1.0f};

  glm::vec3 translation() const { return glm::vec3(matrix[3]); }
  // Decomposes into translation, rotation and scale (no shear expected).
  void to_scale_rotation_translation(glm::vec3& scale, glm::quat& rotation, glm::vec3& translation) const;
  glm::vec3 transform_point(glm::vec3 p) const { return glm::vec3(matrix * glm::vec4(p, 1.0f)); }
  glm::vec3 forward() const { return glm::normalize(-glm::vec3(matrix[2])); }
  bool operator==(const GlobalTransform&) const = default;
};

// Placement relative to the parent (or the world for a root). -Z is forward, +Y up.
struct Transform {
  glm::vec3 translation{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 scale{1.0f};

  using required_components = std::tuple<GlobalTransform>;

  static Transform from_xyz(float x, float y, float z) { return from_translation({x, y, z}); }
  static Transform from_translation(glm::vec3 t) { return Transform{t, {1, 0, 0, 0}, {1, 1, 1}}; }
  static Transform from_rotation(glm::quat r) { return Transform{{0, 0, 0}, r, {1, 1, 1}}; }
  static Transform from_scale(glm::vec3 s) { return Transform{{0, 0, 0}, {1, 0, 0, 0}, s}; }
  static Transform from_matrix(const glm::mat4& m);

  Transform with_translation(glm::vec3 t) const { return Transform{t, rotation, scale}; }
  Transform with_rotation(glm::quat r) const { return Transform{translation, r, scale}; }
  Transform with_scale(glm::vec3 s) const { return Transform{translation, rotation, s}; }
  // Turns so that forward points at `target`; unchanged when target is at the translation.
  Transform looking_at(glm::vec3 target, glm::vec3 up = {0, 1, 0}) const;
  void look_at(glm::vec3 target, glm::vec3 up = {0, 1, 0}) { *this = looking_at(target, up); }

  // Inline: propagation composes thousands of these a frame.
  glm::mat4 compute_matrix() const {
    glm::mat4 m = glm::mat4_cast(rotation);
    m[0] *= scale.x;
    m[1] *= scale.y;
    m[2] *= scale.z;
    m[3] = glm::vec4(translation, 1.0f);
    return m;
  }
  glm::vec3 forward() const { return rotation * glm::vec3(0, 0, -1); }
  glm::vec3 right() const { return rotation * glm::vec3(1, 0, 0); }
  glm::vec3 up() const { return rotation * glm::vec3(0, 1, 0); }

  void rotate(glm::quat r) { rotation = r * rotation; }
  void rotate_x(float radians) { rotate(glm::angleAxis(radians, glm::vec3(1, 0, 0))); }
  void rotate_y(float radians) { rotate(glm::angleAxis(radians, glm::vec3(0, 1, 0))); }
  void rotate_z(float radians) { rotate(glm::angleAxis(radians, glm::vec3(0, 0, 1))); }
  glm::vec3 transform_point(glm::vec3 p) const { return translation + rotation * (scale * p); }
  // This transform applied after `child`: the child's placement in this one's space.
  Transform mul_transform(const Transform& child) const;

  bool operator==(const Transform&) const = default;
};

// Whether an entity is drawn: hidden, visible, or as its parent (a root counts as visible).
// Visible overrides a hidden parent.
enum class Visibility : unsigned char { inherited, hidden, visible };

// The resolved visibility, written by propagation.
struct InheritedVisibility {
  bool visible = true;
  bool get() const { return visible; }
  bool operator==(const InheritedVisibility&) const = default;
};

}  // namespace engine::transform
