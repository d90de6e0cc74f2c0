#include "visuals/vfx/mod/mesh_buffers.hpp"

#include <utility>

namespace kestrune::visuals::vfx {

namespace {

constexpr glm::vec3 effect_normal{0.0f, 1.0f, 0.0f};
constexpr float cell_span = 0.2f;
constexpr float half_texel = 1.0f / 2560.0f;
constexpr float cell_far_edge = 0.19960938f;

}  // namespace

void VfxMeshBuffers::clear() {
  positions.clear();
  normals.clear();
  uvs.clear();
  colors.clear();
  indices.clear();
}

std::uint32_t VfxMeshBuffers::vertex(glm::vec3 position, glm::vec2 uv, glm::vec4 color) {
  const std::uint32_t index = vertex_count();
  positions.push_back(position);
  normals.push_back(effect_normal);
  uvs.push_back(uv);
  colors.push_back(color);
  return index;
}

void VfxMeshBuffers::quad_indices(std::uint32_t i) { triangle_pair(i, i + 1, i + 2, i + 3); }

void VfxMeshBuffers::triangle_pair(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
  // Written through a pointer: a list insert per quad costs more than the quad itself.
  const std::size_t at = indices.size();
  indices.resize(at + 6);
  std::uint32_t* out = indices.data() + at;
  out[0] = a;
  out[1] = b;
  out[2] = c;
  out[3] = a;
  out[4] = c;
  out[5] = d;
}

CellRect atlas_cell_rect(std::uint8_t cell) {
  const float column = static_cast<float>(cell % 5);
  const float row = static_cast<float>(cell / 5);
  return {cell_span * column + half_texel, cell_span * row + half_texel, cell_span * column + cell_far_edge,
          cell_span * row + cell_far_edge};
}

void push_atlas_quad(VfxMeshBuffers& buffers, const std::array<glm::vec3, 4>& corners, std::uint8_t cell,
                     glm::vec4 color) {
  const CellRect r = atlas_cell_rect(cell);
  const std::uint32_t i = buffers.vertex(corners[0], {r.left, r.top}, color);
  buffers.vertex(corners[1], {r.right, r.top}, color);
  buffers.vertex(corners[2], {r.right, r.bottom}, color);
  buffers.vertex(corners[3], {r.left, r.bottom}, color);
  buffers.quad_indices(i);
}

engine::render::Mesh vfx_mesh_attributes() {
  engine::render::Mesh mesh;
  mesh.positions.assign(3, glm::vec3(0.0f));
  mesh.normals.assign(3, effect_normal);
  mesh.uv0.assign(3, glm::vec2(0.0f));
  mesh.colors.assign(3, glm::vec4(0.0f));
  mesh.indices = {0, 1, 2};
  return mesh;
}

void vfx_mesh(VfxMeshBuffers& buffers, engine::render::Mesh& mesh) {
  mesh.tangents.clear();
  mesh.joints.clear();
  mesh.weights.clear();
  if (buffers.indices.empty()) {
    static const engine::render::Mesh placeholder = vfx_mesh_attributes();
    mesh.positions.assign(placeholder.positions.begin(), placeholder.positions.end());
    mesh.normals.assign(placeholder.normals.begin(), placeholder.normals.end());
    mesh.uv0.assign(placeholder.uv0.begin(), placeholder.uv0.end());
    mesh.colors.assign(placeholder.colors.begin(), placeholder.colors.end());
    mesh.indices.assign(placeholder.indices.begin(), placeholder.indices.end());
    return;
  }
  std::swap(mesh.positions, buffers.positions);
  std::swap(mesh.normals, buffers.normals);
  std::swap(mesh.uv0, buffers.uvs);
  std::swap(mesh.colors, buffers.colors);
  std::swap(mesh.indices, buffers.indices);
}

}  // namespace kestrune::visuals::vfx
