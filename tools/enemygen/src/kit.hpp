#pragma once
// Building blocks of the models: a joint tree with world-space rest positions, simple solids
// bound to one joint each, and clips sampled from a pose function.
#include "model.hpp"

#include <functional>

namespace enemygen {

// sRGB hex (0xRRGGBB) to linear RGBA.
glm::vec4 color(std::uint32_t hex);

class Rig {
 public:
  explicit Rig(std::string name);

  // A joint at the world rest position `at` (joints are never rotated at rest); returns its index.
  int joint(const std::string& name, int parent, glm::vec3 at);
  glm::vec3 rest(int joint) const { return world_[joint]; }
  int find(const std::string& name) const;

  // Solids in world rest space, bound to `joint`. `rotation` turns the solid's local axes.
  void ellipsoid(int joint, Surface s, glm::vec4 c, glm::vec3 centre, glm::vec3 radii,
                 glm::quat rotation = glm::quat(1, 0, 0, 0), int slices = 10, int stacks = 7);
  void box(int joint, Surface s, glm::vec4 c, glm::vec3 centre, glm::vec3 half,
           glm::quat rotation = glm::quat(1, 0, 0, 0));
  // A tapered tube from `a` to `b` with end radii, capped, `sides` around.
  void tube(int joint, Surface s, glm::vec4 c, glm::vec3 a, glm::vec3 b, float ra, float rb, int sides = 8);
  // A cone from the base centre `a` to the tip `b`.
  void cone(int joint, Surface s, glm::vec4 c, glm::vec3 a, glm::vec3 b, float r, int sides = 8);

  void set_glow(glm::vec3 linear) { model_.glow = linear; }

  // Samples `pose` (time in seconds, local offsets per joint written into the rest pose) at
  // `keys` evenly spaced times over `duration`.
  using PoseFn = std::function<void(float t, std::vector<JointPose>& pose)>;
  void clip(const std::string& name, float duration, int keys, const PoseFn& pose);

  // The rest pose in local terms (what a pose function starts from).
  std::vector<JointPose> rest_pose() const;

  Model take() &&;

 private:
  void triangle_fan_cap(Primitive& p, std::uint32_t centre, std::uint32_t first, int sides, bool flip);
  Model model_;
  std::vector<glm::vec3> world_;
};

// Helpers for pose functions.
glm::quat rot_x(float radians);
glm::quat rot_y(float radians);
glm::quat rot_z(float radians);
float smooth(float t);  // smoothstep on [0, 1], clamped
inline constexpr float pi = 3.14159265358979f;

}  // namespace enemygen
