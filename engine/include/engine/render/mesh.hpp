#pragma once
// CPU-side triangle meshes. Each attribute is optional except positions; the GPU layout
// follows what a mesh has, so meshes may differ in layout.
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <glm/gtc/type_precision.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine::render {

struct Aabb {
  glm::vec3 min{0.0f};
  glm::vec3 max{0.0f};
};

struct Mesh {
  std::vector<glm::vec3> positions;
  std::vector<glm::vec3> normals;
  std::vector<glm::vec2> uv0;
  // Linear RGBA, values above 1 allowed. Empty means white.
  std::vector<glm::vec4> colors;
  // xyz tangent, w handedness (+1 or -1). Optional.
  std::vector<glm::vec4> tangents;
  std::vector<glm::u16vec4> joints;
  std::vector<glm::vec4> weights;
  // Triangle list. Empty means non-indexed (every three positions make a triangle).
  std::vector<std::uint32_t> indices;

  std::size_t vertex_count() const { return positions.size(); }
  // A message naming the first inconsistency (attribute length, index out of range), or none.
  std::optional<std::string> validate() const;
  // Fills `tangents` from positions, normals and uv0; needs all three. Returns false without them.
  bool generate_tangents();
  Aabb bounds() const;
};

}  // namespace engine::render
