/*
 * Collects effect quads in growing lists and hands them over to a render mesh. Positions, normals,
 * texture points and colours run in parallel, one entry per vertex, and the indices point into
 * them. After a handover by swap the buffers hold the mesh's former geometry, so they must be
 * cleared or resized before the next fill.
 */
#include "visuals/vfx/mod/mesh_buffers.hpp"

#include <utility>

namespace kestrune::visuals::vfx {

void VfxMeshBuffers::clear() {
  positions.clear();
  normals.clear();
  uvs.clear();
  colors.clear();
  indices.clear();
}

void VfxMeshBuffers::quad(const std::array<glm::vec3, 4>& corners, const std::array<glm::vec2, 4>& corner_uvs,
                          glm::vec4 color) {
  // Taken before the appends, since the count follows the positions; read later it would be four
  // too high.
  const std::uint32_t i = vertex_count();
  // Element by element: a range insert of four calls memmove.
  for (const glm::vec3& p : corners) positions.push_back(p);
  for (int k = 0; k < 4; ++k) normals.push_back(effect_normal);
  for (const glm::vec2& uv : corner_uvs) uvs.push_back(uv);
  for (int k = 0; k < 4; ++k) colors.push_back(color);
  quad_indices(i);
}

void push_atlas_quad(VfxMeshBuffers& buffers, const std::array<glm::vec3, 4>& corners, std::uint8_t cell,
                     glm::vec4 color) {
  buffers.quad(corners, atlas_cell_corners(cell), color);
}

engine::render::Mesh vfx_mesh_attributes() {
  engine::render::Mesh mesh;
  // Three equal corners span no area, and the zero colour has no alpha either.
  mesh.positions.assign(3, glm::vec3(0.0f));
  mesh.normals.assign(3, effect_normal);
  mesh.uv0.assign(3, glm::vec2(0.0f));
  mesh.colors.assign(3, glm::vec4(0.0f));
  mesh.indices = {0, 1, 2};
  return mesh;
}

void vfx_mesh(VfxMeshBuffers& buffers, engine::render::Mesh& mesh) {
  // Effects do not fill these lists, and leftovers would not match the new vertex count.
  mesh.tangents.clear();
  mesh.joints.clear();
  mesh.weights.clear();
  if (buffers.indices.empty()) {
    static const engine::render::Mesh placeholder = vfx_mesh_attributes();
    // Copied rather than swapped, so the shared placeholder stays intact and the mesh's lists keep
    // their storage.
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
