#pragma once
// The geometry of one effect mesh for one frame, and the atlas quad every effect is made of.
#include "engine/render/mesh.hpp"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace kestrune::visuals::vfx {

inline constexpr glm::vec3 effect_normal{0.0f, 1.0f, 0.0f};

// Writes the two triangles (a, b, c), (a, c, d) to out[0..5].
inline void write_triangle_pair(std::uint32_t* out, std::uint32_t a, std::uint32_t b, std::uint32_t c,
                                std::uint32_t d) {
  out[0] = a;
  out[1] = b;
  out[2] = c;
  out[3] = a;
  out[4] = c;
  out[5] = d;
}

struct VfxMeshBuffers {
  // World space.
  std::vector<glm::vec3> positions;
  // Always (0, 1, 0): effects are unlit.
  std::vector<glm::vec3> normals;
  std::vector<glm::vec2> uvs;
  // Linear RGBA, over-bright allowed.
  std::vector<glm::vec4> colors;
  // Triangle list.
  std::vector<std::uint32_t> indices;

  // Empties the lists, keeping their storage.
  void clear();
  std::uint32_t vertex_count() const { return static_cast<std::uint32_t>(positions.size()); }
  // Appends one effect vertex and returns its index. Inline: thousands are written a frame.
  std::uint32_t vertex(glm::vec3 position, glm::vec2 uv, glm::vec4 color) {
    const std::uint32_t index = vertex_count();
    positions.push_back(position);
    normals.push_back(effect_normal);
    uvs.push_back(uv);
    colors.push_back(color);
    return index;
  }
  // Appends four vertices of one colour and the quad's two triangles (0, 1, 2), (0, 2, 3).
  void quad(const std::array<glm::vec3, 4>& corners, const std::array<glm::vec2, 4>& corner_uvs, glm::vec4 color);
  // Appends the two triangles (i, i+1, i+2), (i, i+2, i+3).
  void quad_indices(std::uint32_t i) { triangle_pair(i, i + 1, i + 2, i + 3); }
  // Appends the two triangles (a, b, c), (a, c, d).
  void triangle_pair(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    // Written through a pointer: a list insert per quad costs more than the quad itself.
    const std::size_t at = indices.size();
    indices.resize(at + 6);
    write_triangle_pair(indices.data() + at, a, b, c, d);
  }
};

// Writes vertices and indices at given places of buffers already sized for them, with the
// interface of VfxMeshBuffers: ranges of one frame's geometry, written on several threads, land
// where one thread's appends would have put them. Writes nothing outside what its caller sized,
// and no normals: the caller sizes the normals holding effect_normal.
struct VfxMeshSlice {
  glm::vec3* positions = nullptr;
  glm::vec2* uvs = nullptr;
  glm::vec4* colors = nullptr;
  std::uint32_t* indices = nullptr;
  // The next vertex and the next index written.
  std::uint32_t next_vertex = 0;
  std::size_t next_index = 0;

  // A slice of `buffers` whose next vertex is `vertex` and next index `index`.
  static VfxMeshSlice at(VfxMeshBuffers& buffers, std::uint32_t vertex, std::size_t index) {
    return {buffers.positions.data(), buffers.uvs.data(), buffers.colors.data(), buffers.indices.data(), vertex,
            index};
  }
  std::uint32_t vertex_count() const { return next_vertex; }
  std::uint32_t vertex(glm::vec3 position, glm::vec2 uv, glm::vec4 color) {
    const std::uint32_t index = next_vertex++;
    positions[index] = position;
    uvs[index] = uv;
    colors[index] = color;
    return index;
  }
  void quad(const std::array<glm::vec3, 4>& corners, const std::array<glm::vec2, 4>& corner_uvs, glm::vec4 color) {
    const std::uint32_t i = next_vertex;
    // The corners and their texture points lie packed as in the lists: one block copy each
    // instead of a store per coordinate.
    static_assert(sizeof(corners) == 4 * sizeof(glm::vec3) && sizeof(corner_uvs) == 4 * sizeof(glm::vec2));
    std::memcpy(positions + i, corners.data(), sizeof(corners));
    std::memcpy(uvs + i, corner_uvs.data(), sizeof(corner_uvs));
    for (int k = 0; k < 4; ++k) colors[i + k] = color;
    next_vertex = i + 4;
    quad_indices(i);
  }
  void quad_indices(std::uint32_t i) { triangle_pair(i, i + 1, i + 2, i + 3); }
  void triangle_pair(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    write_triangle_pair(indices + next_index, a, b, c, d);
    next_index += 6;
  }
};

// The UV rectangle of an atlas cell, half a texel inside its border.
struct CellRect {
  float left;
  float top;
  float right;
  float bottom;
};
inline CellRect atlas_cell_rect(std::uint8_t cell) {
  constexpr float cell_span = 0.2f;
  constexpr float half_texel = 1.0f / 2560.0f;
  constexpr float cell_far_edge = 0.19960938f;
  const float column = static_cast<float>(cell % 5);
  const float row = static_cast<float>(cell / 5);
  return {cell_span * column + half_texel, cell_span * row + half_texel, cell_span * column + cell_far_edge,
          cell_span * row + cell_far_edge};
}

// The vertical centre line of the strip cell that beams and trails sample across their width.
inline constexpr float strip_u = 0.1f;
inline constexpr float strip_v_top = 0.6003907f;
inline constexpr float strip_v_bottom = 0.7996094f;

// The cell's texture points for a quad's corners, in order: (left, top), (right, top),
// (right, bottom), (left, bottom).
inline std::array<glm::vec2, 4> atlas_cell_corners(std::uint8_t cell) {
  const CellRect r = atlas_cell_rect(cell);
  return {glm::vec2{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}};
}

// One quad whose corners take the cell's corners.
void push_atlas_quad(VfxMeshBuffers& buffers, const std::array<glm::vec3, 4>& corners, std::uint8_t cell,
                     glm::vec4 color);
// Inline: most of a frame's effects are one such quad.
inline void push_atlas_quad(VfxMeshSlice& slice, const std::array<glm::vec3, 4>& corners, std::uint8_t cell,
                            glm::vec4 color) {
  slice.quad(corners, atlas_cell_corners(cell), color);
}

// Hands the buffers' geometry to `mesh` by swapping storage: `buffers` gets the mesh's previous
// lists back, so a frame's rebuild reuses the memory of the one before. Without indices the
// placeholder is written instead.
void vfx_mesh(VfxMeshBuffers& buffers, engine::render::Mesh& mesh);

// The placeholder effect mesh: one invisible triangle at the origin.
engine::render::Mesh vfx_mesh_attributes();

}  // namespace kestrune::visuals::vfx
