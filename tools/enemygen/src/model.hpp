#pragma once
// A rigged model as plain data: a joint tree in its rest pose, vertex-coloured triangles bound
// rigidly to joints (one list per material) and the clips, in file order.
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace enemygen {

enum class Surface : std::uint8_t { Cloth = 0, Metal = 1, Glow = 2 };
inline constexpr std::size_t surface_count = 3;

struct Joint {
  std::string name;
  int parent = -1;  // index of an earlier joint, or -1 for the skeleton's root
  glm::vec3 translation{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

struct Vertex {
  glm::vec3 position;
  glm::vec3 normal;
  glm::vec4 color;  // linear RGBA
  std::uint16_t joint;
};

struct Primitive {
  std::vector<Vertex> vertices;
  std::vector<std::uint32_t> indices;
};

// A joint's local pose at one key.
struct JointPose {
  glm::vec3 translation;
  glm::quat rotation;
  glm::vec3 scale{1.0f};
};

struct Clip {
  std::string name;
  float duration = 1.0f;
  // keys[k][j]: joint j at time k x duration / (keys - 1).
  std::vector<std::vector<JointPose>> keys;
};

struct Model {
  std::string name;
  std::vector<Joint> joints;
  std::array<Primitive, surface_count> surfaces;
  // Emissive colour of the glow surface, linear.
  glm::vec3 glow{0.0f};
  std::vector<Clip> clips;
};

}  // namespace enemygen
