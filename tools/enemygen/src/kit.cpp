/*
 * Assembles a model in memory: joints and solids are added, clips are sampled, and take() hands
 * the result over. Callers give positions in world rest space; joint() turns them into
 * parent-relative offsets, while vertices stay in world space. The solids append to the vertex and
 * index lists of one surface, so their indices count from where the list stood when they began,
 * and their triangles wind counter-clockwise seen from outside. A clip holds poses for the joints
 * present when it is sampled, so the joint tree must be complete before the first clip.
 */
#include "kit.hpp"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace enemygen {

glm::vec4 color(std::uint32_t hex) {
  auto lin = [](std::uint32_t byte) {
    const float c = static_cast<float>(byte) / 255.0f;
    // Bytes up to 10 take the straight part of the curve (10 / 255 is about 0.039), larger ones
    // the power part; 255 gives 1.
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
  };
  return {lin((hex >> 16) & 0xff), lin((hex >> 8) & 0xff), lin(hex & 0xff), 1.0f};
}

glm::quat rot_x(float a) { return glm::angleAxis(a, glm::vec3(1, 0, 0)); }
glm::quat rot_y(float a) { return glm::angleAxis(a, glm::vec3(0, 1, 0)); }
glm::quat rot_z(float a) { return glm::angleAxis(a, glm::vec3(0, 0, 1)); }

// The slope is zero at both ends, so motion driven by it starts and stops gently; 0.25 gives
// 0.0625 * 2.5 = 0.15625.
float smooth(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

Rig::Rig(std::string name) { model_.name = std::move(name); }

// A negative parent makes a root. model_.joints and world_ grow together, so one index serves
// both.
int Rig::joint(const std::string& name, int parent, glm::vec3 at) {
  if (parent >= static_cast<int>(model_.joints.size())) throw std::logic_error("joint parent after child");
  Joint j;
  j.name = name;
  j.parent = parent;
  // Subtraction is enough because no joint is rotated at rest: a parent at height 0.6 and a child
  // at 0.76 give a local offset of 0.16.
  j.translation = parent < 0 ? at : at - world_[parent];
  model_.joints.push_back(j);
  world_.push_back(at);
  return static_cast<int>(model_.joints.size() - 1);
}

// With duplicate names the joint added first wins; an unknown name throws.
int Rig::find(const std::string& name) const {
  for (std::size_t i = 0; i < model_.joints.size(); ++i)
    if (model_.joints[i].name == name) return static_cast<int>(i);
  throw std::logic_error("no joint " + name);
}

// Lays rings of vertices from the top pole to the bottom one. Each ring repeats its first vertex
// at the end, so the default 10 slices and 7 stacks give 11 * 8 = 88 vertices.
void Rig::ellipsoid(int joint, Surface s, glm::vec4 c, glm::vec3 centre, glm::vec3 radii, glm::quat rotation,
                    int slices, int stacks) {
  Primitive& p = model_.surfaces[static_cast<std::size_t>(s)];
  const auto base = static_cast<std::uint32_t>(p.vertices.size());
  for (int i = 0; i <= stacks; ++i) {
    const float v = pi * static_cast<float>(i) / static_cast<float>(stacks);
    for (int k = 0; k <= slices; ++k) {
      const float u = 2.0f * pi * static_cast<float>(k) / static_cast<float>(slices);
      const glm::vec3 unit{std::sin(v) * std::cos(u), std::cos(v), std::sin(v) * std::sin(u)};
      const glm::vec3 pos = centre + rotation * (unit * radii);
      // Dividing by the radii, where the position multiplies by them, keeps the normal
      // perpendicular to a stretched surface. No radius may be zero.
      const glm::vec3 n = glm::normalize(rotation * (unit / radii));
      p.vertices.push_back({pos, n, c, static_cast<std::uint16_t>(joint)});
    }
  }
  const auto row = static_cast<std::uint32_t>(slices + 1);
  for (int i = 0; i < stacks; ++i)
    for (int k = 0; k < slices; ++k) {
      const std::uint32_t a = base + static_cast<std::uint32_t>(i) * row + static_cast<std::uint32_t>(k);
      const std::uint32_t b = a + row;
      // b lies one ring below a. At each pole one triangle of the quad has zero area, because that
      // whole ring sits on a single point.
      p.indices.insert(p.indices.end(), {a, a + 1, b, a + 1, b + 1, b});
    }
}

// Each face has its own four corners, 24 vertices in all, so normals stay flat and edges look
// sharp.
void Rig::box(int joint, Surface s, glm::vec4 c, glm::vec3 centre, glm::vec3 half, glm::quat rotation) {
  Primitive& p = model_.surfaces[static_cast<std::size_t>(s)];
  static const glm::vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (const glm::vec3& n : normals) {
    // Two axes across the face, ordered so the quad winds counter-clockwise seen from outside.
    const glm::vec3 u = std::abs(n.y) > 0.5f ? glm::vec3(0, 0, n.y) : glm::vec3(-n.z, 0, n.x);
    const glm::vec3 v = glm::cross(n, u);
    const auto base = static_cast<std::uint32_t>(p.vertices.size());
    const float su[4] = {-1, 1, 1, -1}, sv[4] = {-1, -1, 1, 1};
    for (int k = 0; k < 4; ++k) {
      // n, u and v lie along the axes, so scaling their sum puts each corner at plus or minus
      // `half` before the rotation.
      const glm::vec3 local = (n + u * su[k] + v * sv[k]) * half;
      p.vertices.push_back({centre + rotation * local, rotation * n, c, static_cast<std::uint16_t>(joint)});
    }
    p.indices.insert(p.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
}

// Adds indices only: the centre and a ring of `sides` consecutive vertices must already be in `p`.
// The modulo closes the ring, and `flip` reverses the winding for a cap that faces against the
// ring's axis.
void Rig::triangle_fan_cap(Primitive& p, std::uint32_t centre, std::uint32_t first, int sides, bool flip) {
  for (int k = 0; k < sides; ++k) {
    const std::uint32_t a = first + static_cast<std::uint32_t>(k);
    const std::uint32_t b = first + static_cast<std::uint32_t>((k + 1) % sides);
    if (flip)
      p.indices.insert(p.indices.end(), {centre, b, a});
    else
      p.indices.insert(p.indices.end(), {centre, a, b});
  }
}

namespace {

// Two unit vectors across the axis `d`.
void across(glm::vec3 d, glm::vec3& u, glm::vec3& v) {
  // A reference nearly parallel to `d` would make the cross product vanish, so a steep axis uses X
  // instead of Y. `d` must be unit length; then u x v = d, which the winding of tubes and cones
  // relies on.
  const glm::vec3 ref = std::abs(d.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
  u = glm::normalize(glm::cross(ref, d));
  v = glm::cross(d, u);
}

}  // namespace

// The ends must be apart, since both the axis and the slope divide by their distance.
void Rig::tube(int joint, Surface s, glm::vec4 c, glm::vec3 a, glm::vec3 b, float ra, float rb, int sides) {
  Primitive& p = model_.surfaces[static_cast<std::size_t>(s)];
  const glm::vec3 d = glm::normalize(b - a);
  glm::vec3 u, v;
  across(d, u, v);
  const auto j = static_cast<std::uint16_t>(joint);
  // Tilts side normals towards the narrower end: radii 0.2 and 0.1 over a length of 1 give a slope
  // of 0.1, and equal radii give none.
  const float slope = (ra - rb) / glm::length(b - a);
  const auto side = static_cast<std::uint32_t>(p.vertices.size());
  for (int k = 0; k < sides; ++k) {
    const float ang = 2.0f * pi * static_cast<float>(k) / static_cast<float>(sides);
    const glm::vec3 r = u * std::cos(ang) + v * std::sin(ang);
    const glm::vec3 n = glm::normalize(r + d * slope);
    p.vertices.push_back({a + r * ra, n, c, j});
    p.vertices.push_back({b + r * rb, n, c, j});
  }
  for (int k = 0; k < sides; ++k) {
    // Side vertices are stored in pairs, the `a` end first, so the step is 2 and the last quad
    // wraps to the first pair.
    const std::uint32_t a0 = side + 2u * static_cast<std::uint32_t>(k);
    const std::uint32_t a1 = side + 2u * static_cast<std::uint32_t>((k + 1) % sides);
    p.indices.insert(p.indices.end(), {a0, a1, a0 + 1, a1, a1 + 1, a0 + 1});
  }
  // Caps with their own flat normals.
  for (int end = 0; end < 2; ++end) {
    const glm::vec3 centre = end == 0 ? a : b;
    const float radius = end == 0 ? ra : rb;
    const glm::vec3 n = end == 0 ? -d : d;
    const auto mid = static_cast<std::uint32_t>(p.vertices.size());
    p.vertices.push_back({centre, n, c, j});
    for (int k = 0; k < sides; ++k) {
      const float ang = 2.0f * pi * static_cast<float>(k) / static_cast<float>(sides);
      p.vertices.push_back({centre + (u * std::cos(ang) + v * std::sin(ang)) * radius, n, c, j});
    }
    // The ring runs counter-clockwise seen from `b`, so only the cap at `a` is flipped.
    triangle_fan_cap(p, mid, mid + 1, sides, end == 0);
  }
}

void Rig::cone(int joint, Surface s, glm::vec4 c, glm::vec3 a, glm::vec3 b, float r, int sides) {
  Primitive& p = model_.surfaces[static_cast<std::size_t>(s)];
  const glm::vec3 d = glm::normalize(b - a);
  glm::vec3 u, v;
  across(d, u, v);
  const auto j = static_cast<std::uint16_t>(joint);
  const float slope = r / glm::length(b - a);
  // Each side has its own three vertices, because a tip shared by all sides could hold just one
  // normal.
  for (int k = 0; k < sides; ++k) {
    const float a0 = 2.0f * pi * static_cast<float>(k) / static_cast<float>(sides);
    const float a1 = 2.0f * pi * static_cast<float>(k + 1) / static_cast<float>(sides);
    const glm::vec3 r0 = u * std::cos(a0) + v * std::sin(a0);
    const glm::vec3 r1 = u * std::cos(a1) + v * std::sin(a1);
    const auto base = static_cast<std::uint32_t>(p.vertices.size());
    p.vertices.push_back({a + r0 * r, glm::normalize(r0 + d * slope), c, j});
    p.vertices.push_back({a + r1 * r, glm::normalize(r1 + d * slope), c, j});
    // The tip normal is the mean direction of the two rim normals, hence twice the slope.
    p.vertices.push_back({b, glm::normalize(r0 + r1 + d * (2.0f * slope)), c, j});
    p.indices.insert(p.indices.end(), {base, base + 1, base + 2});
  }
  const auto mid = static_cast<std::uint32_t>(p.vertices.size());
  p.vertices.push_back({a, -d, c, j});
  for (int k = 0; k < sides; ++k) {
    const float ang = 2.0f * pi * static_cast<float>(k) / static_cast<float>(sides);
    p.vertices.push_back({a + (u * std::cos(ang) + v * std::sin(ang)) * r, -d, c, j});
  }
  triangle_fan_cap(p, mid, mid + 1, sides, true);
}

std::vector<JointPose> Rig::rest_pose() const {
  std::vector<JointPose> pose;
  pose.reserve(model_.joints.size());
  for (const Joint& j : model_.joints) pose.push_back({j.translation, j.rotation, glm::vec3(1.0f)});
  return pose;
}

void Rig::clip(const std::string& name, float duration, int keys, const PoseFn& pose) {
  Clip c;
  c.name = name;
  c.duration = duration;
  for (int k = 0; k < keys; ++k) {
    // Both ends are sampled, so `keys` must be at least 2: 17 keys over 2 seconds lie 0.125 apart.
    const float t = duration * static_cast<float>(k) / static_cast<float>(keys - 1);
    // Starting from a fresh rest pose means `pose` sets just the joints that move, and nothing
    // carries over from the previous key.
    std::vector<JointPose> p = rest_pose();
    pose(t, p);
    // Products of several turns gather rounding error; stored rotations are brought back to unit
    // length.
    for (JointPose& jp : p) jp.rotation = glm::normalize(jp.rotation);
    c.keys.push_back(std::move(p));
  }
  model_.clips.push_back(std::move(c));
}

// Callable only on an rvalue, as in std::move(rig).take(). The rig gives up its model and must not
// be built on afterwards.
Model Rig::take() && { return std::move(model_); }

}  // namespace enemygen
